/*
 * Loads one JSON file and hands out its members with defaults, counting each reported problem so
 * that a caller can go on reading and judge the file by errors() at the end. load has to come
 * first, since the path in messages and the seed come from what it stores. The typed readers share
 * one check, while lists and objects are returned as pointers into the parsed document and live
 * only as long as it does. Colour parsing, text hashing and a repeatable random source stand
 * beside the class.
 */
#include "DataFile.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <rapidjson/error/en.h>

namespace assetgen {

bool DataFile::load(const std::filesystem::path& path, const std::string& family) {
    // Stored before anything can fail, because error() prints the path.
    _path = path;
    _family = family;
    _name = path.stem().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error("cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // Parse copies the strings into the document, so the local text may go away afterwards.
    _doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(s.c_str(), s.size());
    if (_doc.HasParseError()) {
        error("is no JSON: %s at byte %zu", rapidjson::GetParseError_En(_doc.GetParseError()), _doc.GetErrorOffset());
        return false;
    }
    if (!_doc.IsObject()) {
        error("is no JSON object");
        return false;
    }
    return true;
}

// Folder and extension play no part: family "scenes" and name "farm" hash as "scenes/farm".
// Renaming a file therefore changes its random numbers.
uint32_t DataFile::seed() const { return hashText(_family + "/" + _name); }

// Const so that the reading methods can report too; the counter is mutable for that reason. The
// arguments follow printf rules.
void DataFile::error(const char* format, ...) const {
    ++_errors;
    std::fprintf(stderr, "assetgen: %s: ", _path.c_str());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

namespace {
// Null for an absent key and also when v is no object, as FindMember may only be called on
// objects.
const JsonValue* member(const JsonValue& v, const char* key) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(key);
    return it == v.MemberEnd() ? nullptr : &it->value;
}


// The member's value when it is of its type, else def (an error when present
// but of another type).
template <typename T, typename Is, typename Get>
T typed(const DataFile& file, const JsonValue& v, const char* key, T def, Is is, Get get, const char* what) {
    const JsonValue* m = member(v, key);
    if (!m) return def;
    // A member written as null is present but of another type, so it is reported and not treated
    // as absent.
    if (!is(*m)) {
        file.error("\"%s\" is %s", key, what);
        return def;
    }
    return get(*m);
}

} // namespace

std::string DataFile::str(const JsonValue& v, const char* key, const std::string& def) const {
    return typed(
        *this, v, key, def, [](const JsonValue& m) { return m.IsString(); },
        [](const JsonValue& m) { return std::string(m.GetString(), m.GetStringLength()); }, "no text");
}

// Whole numbers are accepted too: 1 is read as 1.0.
double DataFile::num(const JsonValue& v, const char* key, double def) const {
    return typed(
        *this, v, key, def, [](const JsonValue& m) { return m.IsNumber(); },
        [](const JsonValue& m) { return m.GetDouble(); }, "no number");
}

// Strict about the spelling: 3.0 is rejected, as is a value beyond the range of int.
int DataFile::integer(const JsonValue& v, const char* key, int def) const {
    return typed(
        *this, v, key, def, [](const JsonValue& m) { return m.IsInt(); }, [](const JsonValue& m) { return m.GetInt(); },
        "no whole number");
}

bool DataFile::flag(const JsonValue& v, const char* key, bool def) const {
    return typed(
        *this, v, key, def, [](const JsonValue& m) { return m.IsBool(); }, [](const JsonValue& m) { return m.GetBool(); },
        "not true or false");
}

// Null stands for absent as well as for the wrong type; only the latter raises the error count.
const JsonValue* DataFile::array(const JsonValue& v, const char* key) const {
    const JsonValue* m = member(v, key);
    if (m && !m->IsArray()) {
        error("\"%s\" is no list", key);
        return nullptr;
    }
    return m;
}

const JsonValue* DataFile::object(const JsonValue& v, const char* key) const {
    const JsonValue* m = member(v, key);
    if (m && !m->IsObject()) {
        error("\"%s\" is no object", key);
        return nullptr;
    }
    return m;
}

// One bad element discards the whole list in favour of def. The length is left to the caller, and
// an empty list gives an empty result, not def.
std::vector<double> DataFile::numbers(const JsonValue& v, const char* key, std::vector<double> def) const {
    const JsonValue* a = array(v, key);
    if (!a) return def;
    std::vector<double> out;
    for (const JsonValue& e : a->GetArray()) {
        if (!e.IsNumber()) {
            error("\"%s\" holds something other than numbers", key);
            return def;
        }
        out.push_back(e.GetDouble());
    }
    return out;
}

std::vector<std::string> DataFile::strings(const JsonValue& v, const char* key) const {
    std::vector<std::string> out;
    const JsonValue* a = array(v, key);
    if (!a) return out;
    for (const JsonValue& e : a->GetArray()) {
        if (!e.IsString()) {
            error("\"%s\" holds something other than texts", key);
            return {};
        }
        out.emplace_back(e.GetString(), e.GetStringLength());
    }
    return out;
}

// Reads two hex digits per channel and leaves out untouched unless the whole text is valid.
// "#ff8000" skips the sign, has 6 digits and gives 255, 128, 0 with the preset alpha of 255; 8
// digits replace the alpha as well.
bool parseColour(const std::string& text, Rgba& out) {
    const size_t start = !text.empty() && text[0] == '#' ? 1 : 0;
    const size_t digits = text.size() - start;
    if (digits != 6 && digits != 8) return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < digits; i += 2) {
        unsigned v = 0;
        for (size_t k = start + i; k < start + i + 2; ++k) {
            const char c = text[k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        bytes[i / 2] = static_cast<uint8_t>(v);
    }
    out = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

// An absent or empty text gives def without an error; a text that is no colour gives def and is
// counted.
Rgba colourOf(const DataFile& file, const JsonValue& v, const char* key, Rgba def) {
    const std::string text = file.str(v, key);
    if (text.empty()) return def;
    Rgba c;
    if (!parseColour(text, c)) {
        file.error("\"%s\" is no colour #rrggbb[aa]: %s", key, text.c_str());
        return def;
    }
    return c;
}

uint32_t hashText(const std::string& text) {
    uint32_t h = 2166136261u;
    // Unsigned, so bytes above 127 are not sign-extended, which would make the hash depend on the
    // platform's char.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A state of 0 would stay 0 for good, which is why the constructor replaces a seed of 0. Shifts
// and their order fix the sequence; altering them changes all generated output that draws from it.
uint32_t Random::next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return _state;
}

// Dividing by 2^32 keeps the share below 1: a draw of 2147483648 with lo 10 and hi 20 gives 15.
double Random::uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

// A result from 0 to n - 1. With n of 0 or less the answer is 0 and no number is drawn, so the
// sequence does not advance.
int Random::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }

} // namespace assetgen
