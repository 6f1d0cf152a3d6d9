/*
 * Puts a small, forgiving reader on top of rapidjson. A document parses text into a privately held
 * rapidjson tree, and root() hands out a light handle that points into it. Each lookup returns
 * another handle, or an invalid one when nothing is found, and the accessors turn an invalid
 * handle into the caller's default. Number accessors share two helpers: one decides what counts as
 * a number, the other truncates and clamps.
 */
#include "engine/data/Json.h"

#include "engine/data/RapidJsonParse.h"

#include <climits>
#include <cmath>

#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

using RValue = rapidjson::Value;

// Handles store a void pointer, so it must always have been made from an RValue pointer for this
// cast to hold.
const RValue* rv(const void* p) { return static_cast<const RValue*>(p); }

bool keyEquals(const RValue& name, std::string_view key) {
    // Equal lengths are required first, so the loop can index both texts, and keys containing zero
    // bytes compare correctly.
    if (name.GetStringLength() != key.size()) return false;
    const char* s = name.GetString();
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(s[i]);
        unsigned char b = static_cast<unsigned char>(key[i]);
        // Only A to Z are folded; bytes of non-ASCII characters must match exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The number a value stands for, when it stands for one.
bool numberOf(const RValue& v, double& out) {
    if (v.IsNumber()) {
        // Integers beyond 2^53 may be rounded here, which is why the integer accessors read
        // integer values directly before trying this.
        out = v.GetDouble();
        return true;
    }
    if (v.IsBool()) {
        out = v.GetBool() ? 1.0 : 0.0;
        return true;
    }
    return false;
}

template <typename Int>
Int truncateClamped(double d, Int lo, Int hi) {
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    // Compared as doubles before the cast, since casting an out-of-range double is undefined.
    // INT64_MAX rounds up to 2^63 as a double, and the inclusive test catches that value as well.
    if (d <= static_cast<double>(lo)) return lo;
    if (d >= static_cast<double>(hi)) return hi;
    return static_cast<Int>(d);
}

} // namespace

// ---- JsonValue ----

JsonValue::Type JsonValue::type() const {
    if (!_v) return Type::Invalid;
    switch (rv(_v)->GetType()) {
    case rapidjson::kNullType: return Type::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return Type::Bool;
    case rapidjson::kObjectType: return Type::Object;
    case rapidjson::kArrayType: return Type::Array;
    case rapidjson::kStringType: return Type::String;
    case rapidjson::kNumberType: return Type::Number;
    }
    return Type::Invalid;
}

JsonValue JsonValue::member(std::string_view key) const {
    if (!_v || !rv(_v)->IsObject()) return {};
    // A linear scan that stops at the first match, so each lookup costs time in proportion to the
    // members passed.
    for (auto it = rv(_v)->MemberBegin(); it != rv(_v)->MemberEnd(); ++it)
        if (keyEquals(it->name, key)) return JsonValue(&it->value);
    return {};
}

size_t JsonValue::size() const {
    if (!_v) return 0;
    const RValue& v = *rv(_v);
    if (v.IsArray()) return v.Size();
    if (v.IsObject()) return v.MemberCount();
    return 0;
}

JsonValue JsonValue::at(size_t index) const {
    if (!_v) return {};
    const RValue& v = *rv(_v);
    // The bounds test uses the full size_t, so narrowing to rapidjson's index type cannot wrap a
    // huge index onto a real element.
    if (v.IsArray()) return index < v.Size() ? JsonValue(&v[static_cast<rapidjson::SizeType>(index)]) : JsonValue();
    if (v.IsObject())
        return index < v.MemberCount() ? JsonValue(&(v.MemberBegin() + static_cast<ptrdiff_t>(index))->value)
                                       : JsonValue();
    return {};
}

std::string_view JsonValue::keyAt(size_t index) const {
    if (!_v || !rv(_v)->IsObject() || index >= rv(_v)->MemberCount()) return {};
    const RValue& name = (rv(_v)->MemberBegin() + static_cast<ptrdiff_t>(index))->name;
    return {name.GetString(), name.GetStringLength()};
}

int JsonValue::asInt(int defaultValue) const {
    if (!_v) return defaultValue;
    const RValue& v = *rv(_v);
    if (v.IsInt()) return v.GetInt();
    // Reached only when the integer does not fit an int, so the sign alone picks the end:
    // 3000000000 gives INT_MAX and -3000000000 gives INT_MIN.
    if (v.IsInt64()) return v.GetInt64() < 0 ? INT_MIN : INT_MAX;
    if (v.IsUint64()) return INT_MAX;
    double d;
    if (!numberOf(v, d)) return defaultValue;
    return truncateClamped<int>(d, INT_MIN, INT_MAX);
}

int64_t JsonValue::asInt64(int64_t defaultValue) const {
    if (!_v) return defaultValue;
    const RValue& v = *rv(_v);
    if (v.IsInt64()) return v.GetInt64();
    // An unsigned value that failed the signed test lies above INT64_MAX.
    if (v.IsUint64()) return INT64_MAX;
    double d;
    if (!numberOf(v, d)) return defaultValue;
    return truncateClamped<int64_t>(d, INT64_MIN, INT64_MAX);
}

float JsonValue::asFloat(float defaultValue) const {
    double d;
    if (!_v || !numberOf(*rv(_v), d)) return defaultValue;
    return static_cast<float>(d);
}

double JsonValue::asDouble(double defaultValue) const {
    double d;
    if (!_v || !numberOf(*rv(_v), d)) return defaultValue;
    return d;
}

bool JsonValue::asBool(bool defaultValue) const {
    if (!_v) return defaultValue;
    // The default covers only a missing value: a present null gives false even when the default is
    // true.
    return rv(_v)->IsTrue();
}

std::string JsonValue::asString(const std::string& defaultValue) const {
    if (!_v || !rv(_v)->IsString()) return defaultValue;
    return std::string(rv(_v)->GetString(), rv(_v)->GetStringLength());
}

const char* JsonValue::asCString(const char* defaultValue) const {
    if (!_v || !rv(_v)->IsString()) return defaultValue;
    // The length is lost here, so a string with an embedded zero appears cut short; asStringView()
    // keeps it whole.
    return rv(_v)->GetString();
}

std::string_view JsonValue::asStringView(std::string_view defaultValue) const {
    if (!_v || !rv(_v)->IsString()) return defaultValue;
    return {rv(_v)->GetString(), rv(_v)->GetStringLength()};
}

// ---- JsonDocument ----

struct JsonDocument::Impl {
    rapidjson::Document doc;
};

// These are defaulted here, where Impl is complete, because unique_ptr needs the full type to
// delete it.
JsonDocument::JsonDocument() = default;
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

bool JsonDocument::parse(std::string_view text) {
    // Replacing the tree frees the previous one, so handles taken from an earlier parse dangle
    // even if this parse fails.
    _impl = std::make_unique<Impl>();
    _ok = false;
    _error.clear();
    _errorOffset = 0;

    size_t skipped = 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        skipped = 3;
        text.remove_prefix(3);
    }
    rapidjsonparse::Result r = rapidjsonparse::parse(_impl->doc, text);
    if (!r.ok) {
        _error = r.error;
        // The parser counts from after the byte-order mark, so its three bytes are added back:
        // offset 5 is reported as 8.
        _errorOffset = skipped + r.offset;
        _impl.reset();
        return false;
    }
    _ok = true;
    return true;
}

bool JsonDocument::parseFile(const std::string& filename) {
    Data data = FileUtils::getInstance()->getDataFromFile(filename);
    if (data.isNull()) {
        // parse() is not reached on this path, so the earlier content and status are cleared by
        // hand.
        _impl.reset();
        _ok = false;
        _error = "file not found: " + filename;
        _errorOffset = 0;
        return false;
    }
    return parse(data.view());
}

JsonValue JsonDocument::root() const {
    // A move copies the flag but empties the pointer, so the second test is what gives a
    // moved-from document an invalid root.
    if (!_ok || !_impl) return {};
    // Converts to the base value type before the pointer becomes void, so that rv() casts back to
    // the same type.
    return JsonValue(static_cast<const RValue*>(&_impl->doc));
}

} // namespace eng
