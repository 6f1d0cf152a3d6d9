/*
 * Turns property list XML into a tree of Values and back. Reading starts in parse, which has
 * tinyxml2 build the element tree, finds the top value element and hands it to readElement;
 * containers recurse through readDict and readArray, one depth higher per level. On this path the
 * error string is also a signal: left empty, an element was merely skipped; filled, the whole
 * parse ends. Writing runs from toXml through document to writeValue, which appends to a single
 * growing string and recurses over maps and vectors.
 */
#include "engine/data/Plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/Codec.h"
#include "engine/data/XmlText.h"

namespace eng::plist {
namespace {

constexpr const char* kTag = "Plist";

// A view into text without the whitespace at either end. tinyxml2 gives a null text for an empty
// element, which becomes an empty view here, as does text of spaces alone.
std::string_view trimmed(const char* text) {
    if (!text) return {};
    std::string_view s(text);
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

Value readInteger(const char* text) {
    // The copy gives strtoll and strtod a terminated string. Trimming matters too: in "5\n" the
    // end check below would meet the line feed and turn the int into a double.
    std::string s(trimmed(text));
    if (s.empty()) return Value(0);
    // strtoll sets errno on overflow but does not clear it on success, so an old value would send
    // a good number down the double path.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // 42 becomes an int. 3000000000 exceeds INT_MAX and "2.5" stops strtoll at the dot, so both
    // are read again as doubles.
    if (errno == 0 && end && *end == '\0' && v >= INT_MIN && v <= INT_MAX) return Value(static_cast<int>(v));
    // Too large for an int, or written with a fraction: keep the number as a double.
    return Value(std::strtod(s.c_str(), nullptr));
}

Value readReal(const char* text) {
    std::string s(trimmed(text));
    if (s.empty()) return Value(0.0);
    return Value(std::strtod(s.c_str(), nullptr));
}

bool readElement(const tinyxml2::XMLElement* el, Value& out, int depth, std::string* error);

// Walks the children in pairs, a key and the element after it, and sets out only once the whole
// dict is read. On a hard failure the entries read so far go away with the local map.
bool readDict(const tinyxml2::XMLElement* el, Value& out, int depth, std::string* error) {
    ValueMap map;
    const tinyxml2::XMLElement* child = el->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) {
            logPrint(LOG_WARN, kTag, "dict entry <%s> without a key skipped (line %d)", child->Name(),
                     child->GetLineNum());
            child = child->NextSiblingElement();
            continue;
        }
        const char* keyText = child->GetText();
        std::string key = keyText ? keyText : "";
        const tinyxml2::XMLElement* valueEl = child->NextSiblingElement();
        if (!valueEl || std::strcmp(valueEl->Name(), "key") == 0) {
            logPrint(LOG_WARN, kTag, "key \"%s\" has no value (line %d)", key.c_str(), child->GetLineNum());
            // The following key is taken up as a key of its own, not as a value: key a, key b,
            // integer 1 gives only b = 1. After a last lone key valueEl is null and the loop ends.
            child = valueEl;
            continue;
        }
        Value v;
        // A value of an unknown kind takes its key with it: no entry is made, not even a null one.
        if (readElement(valueEl, v, depth + 1, error)) {
            map[key] = std::move(v);
        } else if (error && !error->empty()) {
            return false;
        }
        child = valueEl->NextSiblingElement();
    }
    out = Value(std::move(map));
    return true;
}

bool readArray(const tinyxml2::XMLElement* el, Value& out, int depth, std::string* error) {
    ValueVector vec;
    for (const tinyxml2::XMLElement* child = el->FirstChildElement(); child; child = child->NextSiblingElement()) {
        Value v;
        // A skipped element leaves no gap: when the second of three is unknown, the third lands at
        // index 1.
        if (readElement(child, v, depth + 1, error)) {
            vec.push_back(std::move(v));
        } else if (error && !error->empty()) {
            return false;
        }
    }
    out = Value(std::move(vec));
    return true;
}

// Reads one value element. Returns false for an element that gives no value:
// an unknown kind (logged and skipped, error left empty) or a hard failure
// (error set, which stops the whole parse).
bool readElement(const tinyxml2::XMLElement* el, Value& out, int depth, std::string* error) {
    // The top element has depth 0, so 256 is the deepest level read. Both container readers
    // recurse through here, which bounds the stack they use.
    if (depth > 256) {
        if (error) *error = "plist nested too deeply";
        return false;
    }
    const char* name = el->Name();
    if (std::strcmp(name, "dict") == 0) return readDict(el, out, depth, error);
    if (std::strcmp(name, "array") == 0) return readArray(el, out, depth, error);
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        const char* t = el->GetText();
        out = Value(std::string(t ? t : ""));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        out = readInteger(el->GetText());
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        out = readReal(el->GetText());
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        out = Value(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = Value(false);
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        const char* t = el->GetText();
        // The bytes go into an ordinary string, so the tree does not remember that they came from
        // a data element; writeValue later picks the element by content.
        out = Value(eng::base64Decode(t ? t : ""));
        return true;
    }
    logPrint(LOG_WARN, kTag, "unknown element <%s> skipped (line %d)", name, el->GetLineNum());
    return false;
}

// ---- writing ----

// Element text: valid UTF-8 whose only control characters are tab, line feed
// and carriage return can stand in the document as it is.
bool isXmlSafe(std::string_view s) { return isUtf8WithoutControls(s, "\t\n\r"); }

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

void writeValue(std::string& out, const Value& v, int depth);

// Writes both kinds of map. The entries point into the map being written, which must stay
// unchanged meanwhile. Keys sort as text, so the int key 10 comes before 2.
void writeKeyed(std::string& out, std::vector<std::pair<std::string, const Value*>>& entries, int depth) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    indent(out, depth);
    out += "<dict>\n";
    for (auto& [key, value] : entries) {
        // Skipped before the key is written: writeValue appends nothing for a null, and the key
        // would stand without a value.
        if (value->isNull()) continue;
        indent(out, depth + 1);
        out += "<key>";
        appendXmlEscaped(out, key, false);
        out += "</key>\n";
        writeValue(out, *value, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

void writeValue(std::string& out, const Value& v, int depth) {
    switch (v.getType()) {
    case Value::Type::NONE: return;
    case Value::Type::MAP: {
        std::vector<std::pair<std::string, const Value*>> entries;
        for (auto& [k, val] : v.asValueMap()) entries.emplace_back(k, &val);
        writeKeyed(out, entries, depth);
        return;
    }
    case Value::Type::INT_KEY_MAP: {
        std::vector<std::pair<std::string, const Value*>> entries;
        for (auto& [k, val] : v.asIntKeyMap()) entries.emplace_back(std::to_string(k), &val);
        writeKeyed(out, entries, depth);
        return;
    }
    case Value::Type::VECTOR:
        indent(out, depth);
        out += "<array>\n";
        // A null item appends nothing, so later items move up: 1, null, 3 reads back as 1, 3.
        for (const Value& item : v.asValueVector()) writeValue(out, item, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        return;
    case Value::Type::BOOLEAN:
        indent(out, depth);
        out += v.asBool() ? "<true/>\n" : "<false/>\n";
        return;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::UNSIGNED:
        indent(out, depth);
        out += "<integer>" + v.asString() + "</integer>\n";
        return;
    case Value::Type::FLOAT:
        indent(out, depth);
        // Kept apart from DOUBLE for the float overload: widened first, 0.1f would come out as
        // 0.10000000149011612.
        out += "<real>" + shortestNumberText(v.asFloat()) + "</real>\n";
        return;
    case Value::Type::DOUBLE:
        indent(out, depth);
        out += "<real>" + shortestNumberText(v.asDouble()) + "</real>\n";
        return;
    case Value::Type::STRING: {
        const std::string s = v.asString();
        indent(out, depth);
        if (isXmlSafe(s)) {
            out += "<string>";
            appendXmlEscaped(out, s, false);
            out += "</string>\n";
        } else {
            out += "<data>" + eng::base64Encode(s) + "</data>\n";
        }
        return;
    }
    }
}

// A null root leaves the plist element empty, and parse rejects such a document.
std::string document(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

} // namespace

bool parse(std::string_view xml, Value& root, std::string* error) {
    root = Value();
    std::string localError;
    // The readers tell a skipped element from a hard failure by this string, so they need one even
    // when the caller gave none; with null, an element nested too deeply would be passed over like
    // an unknown one.
    std::string* err = error ? error : &localError;
    err->clear();
    if (xml.size() >= 8 && xml.substr(0, 6) == "bplist") {
        *err = "binary property lists are not supported";
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        *err = std::string("XML error: ") + (doc.ErrorStr() ? doc.ErrorStr() : "unknown");
        return false;
    }
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top) {
        *err = "no root element";
        return false;
    }
    const tinyxml2::XMLElement* valueEl = top;
    // The plist wrapper is optional: a bare dict is accepted as the top element. Inside the
    // wrapper only the first child element is read.
    if (std::strcmp(top->Name(), "plist") == 0) {
        valueEl = top->FirstChildElement();
        if (!valueEl) {
            *err = "empty <plist> element";
            return false;
        }
    }
    Value v;
    if (!readElement(valueEl, v, 0, err)) {
        // An unknown top element leaves err empty, yet there is no value to return, so the failure
        // gets its text here.
        if (err->empty()) *err = std::string("top element <") + valueEl->Name() + "> holds no value";
        return false;
    }
    root = std::move(v);
    return true;
}

ValueMap parseDict(std::string_view xml, const char* sourceName) {
    Value root;
    std::string error;
    if (!parse(xml, root, &error)) {
        logPrint(LOG_ERROR, kTag, "cannot read property list %s: %s", sourceName ? sourceName : "", error.c_str());
        return {};
    }
    if (root.getType() != Value::Type::MAP) {
        logPrint(LOG_ERROR, kTag, "property list %s does not hold a dict", sourceName ? sourceName : "");
        return {};
    }
    return std::move(root.asValueMap());
}

ValueVector parseArray(std::string_view xml, const char* sourceName) {
    Value root;
    std::string error;
    if (!parse(xml, root, &error)) {
        logPrint(LOG_ERROR, kTag, "cannot read property list %s: %s", sourceName ? sourceName : "", error.c_str());
        return {};
    }
    if (root.getType() != Value::Type::VECTOR) {
        logPrint(LOG_ERROR, kTag, "property list %s does not hold an array", sourceName ? sourceName : "");
        return {};
    }
    return std::move(root.asValueVector());
}

std::string toXml(const Value& root) { return document(root); }
std::string toXml(const ValueMap& root) { return document(Value(root)); }
std::string toXml(const ValueVector& root) { return document(Value(root)); }

std::string base64Decode(std::string_view text) { return eng::base64Decode(text); }
std::string base64Encode(std::string_view bytes) { return eng::base64Encode(bytes); }

} // namespace eng::plist
