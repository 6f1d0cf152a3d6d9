#pragma once
// Process-wide keyed tables of plain row records.
//
// A row type derives from ConfigDataTemplate<Row> (rows written in the code) or
// ConfigDataTemplateXml<Row> (rows read from an XML file) and supplies a static
// InitData() that calls beginBuild() and, when that says so, inserts its rows
// with addRow(). A table is built on first use and rebuilt on the first use
// after the language name of ConfigLanguageSetting has changed. The row types
// stay plain records: the base is empty and adds no instance data.
//
// Main thread only; nothing is locked.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/ConfigLanguageSetting.h"

// Key text to row pointer, in ascending byte order; owns its rows, so a table
// still standing when the process ends frees them.
template <typename Row>
struct ConfigRowMap : std::map<std::string, Row*> {
    ConfigRowMap() = default;
    ConfigRowMap(const ConfigRowMap&) = delete;
    ConfigRowMap& operator=(const ConfigRowMap&) = delete;
    ~ConfigRowMap() {
        for (auto& entry : *this) delete entry.second;
    }
};

template <typename Row>
class ConfigDataTemplate {
public:
    using RowMap = ConfigRowMap<Row>;

    // The table, keys in ascending byte order; the map owns the rows.
    static RowMap mapdata;
    // The result of the last Lis call; emptied at every rebuild.
    static std::vector<Row*> arr;
    // The language name the table was last built for.
    static std::string lastLoadLanguage;
    // True while the table stands for lastLoadLanguage.
    static bool isInstance;

    // Builds the table when needed, then gives the row under `key` or null.
    // Never adds an entry.
    static Row* getRow(const std::string& key) {
        Row::InitData();
        auto it = index.find(key);
        return it == index.end() ? nullptr : it->second;
    }

    // Builds the table when needed and tells whether it has a row under `key`.
    // The sound-key controller asks this of the sound table before every play.
    static bool hasSoundKey(const std::string& key) {
        Row::InitData();
        return index.find(key) != index.end();
    }

    // Lists the rows whose key lies in the group `prefix` ("Common" and
    // "Common:" both name the group Common; a whole key names that row alone),
    // in ascending key order. The result is the shared list `arr`, which the
    // next call overwrites. Used with the sound table.
    static std::vector<Row*>& Lis(std::string prefix) {
        Row::InitData();
        arr.clear();
        if (prefix.empty() || prefix.back() != ':') prefix.push_back(':');
        for (auto& [key, row] : mapdata) {
            // key + ":" starts with prefix
            if (key.size() + 1 < prefix.size()) continue;
            if (key.compare(0, prefix.size() - 1, prefix, 0, prefix.size() - 1) != 0) continue;
            char next = key.size() >= prefix.size() ? key[prefix.size() - 1] : ':';
            if (next == ':') arr.push_back(row);
        }
        return arr;
    }

    // Number of rows as the table stands now (does not build it).
    static size_t size() { return mapdata.size(); }

    // Frees every row and marks the table not built: the next use builds it.
    static void resetTable() {
        freeRows();
        lastLoadLanguage.clear();
        isInstance = false;
    }

protected:
    // Steps shared by every InitData: compares the current language name with
    // the one the table was built for; when the table stands, returns false.
    // Otherwise frees every row, records the name and returns true: the caller
    // then inserts its rows.
    static bool beginBuild() {
        ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
        const std::string& name = setting->languageNameRef();
        if (isInstance && name == lastLoadLanguage) return false;
        freeRows();
        lastLoadLanguage = name;
        isInstance = true;
        return true;
    }

    // Inserts a row under `key`; a key already present keeps its first row and
    // the new one is freed. Returns whether the row was stored.
    static bool addRow(const std::string& key, Row* row) {
        auto [it, inserted] = mapdata.emplace(key, row);
        if (!inserted) {
            delete row;
            return false;
        }
        index.emplace(std::string_view(it->first), row);
        return true;
    }

    static void freeRows() {
        index.clear();
        for (auto& entry : mapdata) delete entry.second;
        mapdata.clear();
        arr.clear();
    }

private:
    // Hash index over the keys of mapdata (views into its keys), so that a
    // lookup costs one hash and one comparison.
    static std::unordered_map<std::string_view, Row*> index;
};

template <typename Row> typename ConfigDataTemplate<Row>::RowMap ConfigDataTemplate<Row>::mapdata;
template <typename Row> std::vector<Row*> ConfigDataTemplate<Row>::arr;
template <typename Row> std::string ConfigDataTemplate<Row>::lastLoadLanguage;
template <typename Row> bool ConfigDataTemplate<Row>::isInstance = false;
template <typename Row> std::unordered_map<std::string_view, Row*> ConfigDataTemplate<Row>::index;

// The variant whose rows come from an XML file; Release empties the table.
template <typename Row>
class ConfigDataTemplateXml : public ConfigDataTemplate<Row> {
public:
    // Frees every row, empties the table and the list, and marks it not built.
    static void Release() {
        ConfigDataTemplate<Row>::freeRows();
        ConfigDataTemplate<Row>::isInstance = false;
    }
};
