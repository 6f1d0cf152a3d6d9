/*
 * Loads XML rows into a map from row key to attributes and converts attribute text to numbers or
 * flags on demand. parse fetches the bytes and hands them to parseBytes, which adds to the rows
 * already held, so several files can be merged into one table and the earliest row under a key
 * wins. Lookups return pointers to rows the table owns, so they must not be used after the table
 * is destroyed.
 */
#include "config/XmlTable.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {
const char* const kTag = "XmlTable";
const char* const kRootName = "XML_TABLE";
}  // namespace

std::string XmlTableAttributes::convertToString(std::string name) const {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? std::string() : it->second;
}

int XmlTableAttributes::convertToInt(std::string name) const {
    auto it = _attributes.find(name);
    if (it == _attributes.end() || it->second.empty()) return 0;
    return std::atoi(it->second.c_str());
}

float XmlTableAttributes::convertToFloat(std::string name) const {
    auto it = _attributes.find(name);
    if (it == _attributes.end() || it->second.empty()) return 0.0f;
    return static_cast<float>(std::atof(it->second.c_str()));
}

// The name is moved only into the second lookup, after convertToInt has taken its own copy. "2" is
// true by number, "true" converts to 0 and passes the text test, and "TRUE" or "yes" give false.
bool XmlTableAttributes::convertToBool(std::string name) const {
    if (convertToInt(name) != 0) return true;
    return convertToString(std::move(name)) == "true";
}

XmlTable::~XmlTable() {
    for (auto& entry : _rows) delete entry.second;
    _rows.clear();
}

XmlTableAttributes* XmlTable::queryAttribute(const std::string& key) const {
    auto it = _rows.find(key);
    return it == _rows.end() ? nullptr : it->second;
}

void XmlTable::parse(const std::string& path) {
    eng::Data data = eng::FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull() || data.empty()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "no table rows: cannot read %s", path.c_str());
        return;
    }
    parseBytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), path);
}

void XmlTable::parseBytes(const char* bytes, size_t size, const std::string& path) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        // The parser leaves an empty document behind on a syntax error.
        eng::logPrint(eng::LOG_WARN, kTag, "malformed XML in %s: %s", path.c_str(), doc.ErrorStr());
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement(kRootName);
    if (!root) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "no root \"%s\" in %s", kRootName, path.c_str());
        return;
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const tinyxml2::XMLAttribute* first = e->FirstAttribute();
        if (!first) {
            // A row without attributes has no key: skip it, keep reading.
            eng::logPrint(eng::LOG_DEBUG, kTag, "row <%s> without attributes skipped in %s", e->Name(),
                          path.c_str());
            continue;
        }
        // The first attribute supplies the key and is stored as a column too: a row with id="a"
        // then v="3" lands under "a" with both columns. Reordering attributes in the file
        // therefore changes the key.
        std::string key = first->Value();
        if (_rows.count(key)) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "duplicate row key \"%s\" dropped in %s", key.c_str(),
                          path.c_str());
            continue;
        }
        auto* row = new XmlTableAttributes();
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) row->add(a->Name(), a->Value());
        _rows.emplace(std::move(key), row);
    }
}
