#pragma once
// The generator's data files: JSON (comments and trailing commas allowed),
// one per scene or object family, under tools/data/<family>/<name>.json.
// A family's generator gets each of its files in name order.
//
// Readers of members take a default for an absent member and report a member
// of the wrong type as an error of the file (the generation then fails, so a
// typo never ends up as a silent default in the pack).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace assetgen {

using JsonValue = rapidjson::Value;

class DataFile {
public:
    // Reads and parses the file; false (with a message) when it cannot.
    bool load(const std::filesystem::path& path, const std::string& family);

    const std::filesystem::path& path() const { return _path; }
    const std::string& family() const { return _family; }
    // The file's name without folder and ".json".
    const std::string& name() const { return _name; }
    const JsonValue& root() const { return _doc; }

    // A seed for the file's own random numbers (from its family and name), so
    // every run draws the same ones and files do not share a sequence.
    uint32_t seed() const;

    // --- reading members (errors are counted on the file) ----------------------
    std::string str(const JsonValue& v, const char* key, const std::string& def = "") const;
    double num(const JsonValue& v, const char* key, double def = 0) const;
    int integer(const JsonValue& v, const char* key, int def = 0) const;
    bool flag(const JsonValue& v, const char* key, bool def = false) const;
    // The member when it is an array (null when absent; an error when another type).
    const JsonValue* array(const JsonValue& v, const char* key) const;
    const JsonValue* object(const JsonValue& v, const char* key) const;
    // Numbers of an array member, e.g. [x, y]; def when absent.
    std::vector<double> numbers(const JsonValue& v, const char* key, std::vector<double> def = {}) const;
    std::vector<std::string> strings(const JsonValue& v, const char* key) const;

    // Reports a problem of this file (printed with its path) and counts it.
    void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    int errors() const { return _errors; }

private:
    std::filesystem::path _path;
    std::string _family;
    std::string _name;
    rapidjson::Document _doc;
    mutable int _errors = 0;
};

// A colour "rrggbb" or "rrggbbaa", with or without a leading "#"; false when
// the text is not one.
struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
bool parseColour(const std::string& text, Rgba& out);
Rgba colourOf(const DataFile& file, const JsonValue& v, const char* key, Rgba def);

// FNV-1a of a text: stable across runs and machines.
uint32_t hashText(const std::string& text);

// A small deterministic random source (xorshift), seeded per file or item.
class Random {
public:
    explicit Random(uint32_t seed) : _state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    // In [lo, hi).
    double uniform(double lo, double hi);
    int below(int n);

private:
    uint32_t _state;
};

} // namespace assetgen
