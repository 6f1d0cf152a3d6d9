#pragma once
// Reader of XML tables: a root element "XML_TABLE" whose child elements are
// rows; a row's columns are its attributes. The row key is the value of the
// row's first attribute.
#include <map>
#include <string>

// One row: attribute name to value.
class XmlTableAttributes {
public:
    using AttributeMap = std::map<std::string, std::string>;

    // Adds an attribute; a name already present keeps its first value.
    void add(const std::string& name, const std::string& value) { _attributes.emplace(name, value); }

    // The attribute's value, "" when the row has none. Never adds an attribute.
    std::string convertToString(std::string name) const;
    // atoi of the value; 0 for a missing or empty value.
    int convertToInt(std::string name) const;
    // atof of the value narrowed to float; 0 for a missing or empty value.
    float convertToFloat(std::string name) const;
    // True when convertToInt is not 0, or the value is exactly "true".
    bool convertToBool(std::string name) const;

    const AttributeMap& attributes() const { return _attributes; }

private:
    AttributeMap _attributes;
};

class XmlTable {
public:
    using RowMap = std::map<std::string, XmlTableAttributes*>;

    XmlTable() = default;
    virtual ~XmlTable();
    XmlTable(const XmlTable&) = delete;
    XmlTable& operator=(const XmlTable&) = delete;

    // Adds the rows of the file (read through the engine's file lookup). A
    // missing or empty file, a malformed document or one without "XML_TABLE"
    // adds nothing; a row whose key is already present is dropped.
    void parse(const std::string& path);

    // The row under `key`, or null. Never adds a row.
    XmlTableAttributes* queryAttribute(const std::string& key) const;
    // Every row by key, in ascending key order.
    const RowMap& queryAttributes() const { return _rows; }

private:
    // Reads the rows of a document held in memory; `path` names it in logs.
    void parseBytes(const char* bytes, size_t size, const std::string& path);

    RowMap _rows;
};
