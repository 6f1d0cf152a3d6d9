#pragma once
// The engine's small JSON reader.
//
//   eng::JsonDocument doc;
//   if (!doc.parse(text)) { log(doc.errorText(), doc.errorOffset()); return; }
//   eng::JsonValue root = doc.root();
//   eng::JsonValue tree = root["widgetTree"];          // same as root.member("widgettree")
//   int w = tree["options"].getInt("width", 0);
//   for (eng::JsonValue child : tree["children"].elements()) { ... }
//   for (eng::JsonMember m : root.members()) { m.key; m.value; }
//
// Rules the layout and skeleton readers rely on:
// - Member lookup by key is case-insensitive (ASCII letters only) and finds the
//   FIRST member with that key in file order, even when later members repeat it.
// - A lookup that finds nothing, or is made on something that is not an object,
//   gives an invalid JsonValue (isValid() false). Every accessor works on an
//   invalid value and gives the caller's default, so lookups chain safely:
//   root["a"]["b"].getInt("c", 7) is 7 when any step is missing.
// - Numbers: asInt/getInt give the number truncated toward zero (3.9 -> 3,
//   -3.9 -> -3), clamped to the int range; asFloat/getFloat give the number.
//   The literals true and false read as the numbers 1 and 0. Anything else
//   (string, null, object, array) gives the default.
// - Strings: asString/getString give the text of a string; anything else gives the default.
// - Bools: asBool/getBool give true only for the literal true; any other present
//   value (false, a number, a string, null) reads as false; a missing value gives the default.
//
// Parsing accepts standard JSON plus a UTF-8 byte-order mark, comments and
// trailing commas. A failed parse leaves an invalid root and keeps the reason
// (errorText) and the byte offset in the given text where it was found (errorOffset).
//
// Lifetimes: a JsonValue points into its JsonDocument and is valid while that
// document lives and is not parsed again. Texts returned as const char* or
// std::string_view point into the document too.
//
// Threads: no shared state. A document may be parsed and read on any thread;
// concurrent reads of one document are safe, a parse must not race with reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

class JsonElementRange;
class JsonMemberRange;

class JsonValue {
public:
    enum class Type { Invalid, Null, Bool, Number, String, Array, Object };

    JsonValue() = default;

    Type type() const;
    bool isValid() const { return _v != nullptr; }
    explicit operator bool() const { return isValid(); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // ---- objects ----
    JsonValue member(std::string_view key) const;
    JsonValue operator[](std::string_view key) const { return member(key); }
    JsonValue operator[](const char* key) const { return member(key ? std::string_view(key) : std::string_view()); }
    bool hasMember(std::string_view key) const { return member(key).isValid(); }

    // ---- arrays and objects ----
    // Number of elements of an array or members of an object; 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    // Element i of an array, or the value of member i of an object (file order); invalid past the end.
    JsonValue at(size_t index) const;
    // Any integer type indexes; a negative index gives an invalid value.
    template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
    JsonValue operator[](I index) const {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0) return {};
        }
        return at(static_cast<size_t>(index));
    }
    // Name of member i of an object; empty past the end or for a non-object.
    std::string_view keyAt(size_t index) const;

    // ---- this value ----
    int asInt(int defaultValue = 0) const;
    int64_t asInt64(int64_t defaultValue = 0) const;
    float asFloat(float defaultValue = 0.0f) const;
    double asDouble(double defaultValue = 0.0) const;
    bool asBool(bool defaultValue = false) const;
    std::string asString(const std::string& defaultValue = "") const;
    // The text of a string value, or defaultValue (which may be null).
    const char* asCString(const char* defaultValue = nullptr) const;
    std::string_view asStringView(std::string_view defaultValue = {}) const;

    // ---- a member of this object (shortcuts for member(key).asX(default)) ----
    int getInt(std::string_view key, int defaultValue = 0) const { return member(key).asInt(defaultValue); }
    int64_t getInt64(std::string_view key, int64_t defaultValue = 0) const { return member(key).asInt64(defaultValue); }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const { return member(key).asFloat(defaultValue); }
    double getDouble(std::string_view key, double defaultValue = 0.0) const { return member(key).asDouble(defaultValue); }
    bool getBool(std::string_view key, bool defaultValue = false) const { return member(key).asBool(defaultValue); }
    std::string getString(std::string_view key, const std::string& defaultValue = "") const {
        return member(key).asString(defaultValue);
    }
    const char* getCString(std::string_view key, const char* defaultValue = nullptr) const {
        return member(key).asCString(defaultValue);
    }

    // ---- iteration (see JsonElementRange and JsonMemberRange below) ----
    // Array elements (or object member values) in order.
    JsonElementRange elements() const;
    // Object members in file order, duplicates included; empty for a non-object.
    JsonMemberRange members() const;

    // Same underlying value of the same document.
    bool operator==(const JsonValue& o) const { return _v == o._v; }
    bool operator!=(const JsonValue& o) const { return _v != o._v; }

private:
    friend class JsonDocument;
    explicit JsonValue(const void* v) : _v(v) {}
    const void* _v = nullptr;  // a rapidjson value inside the owning document
};

// One member of an object.
struct JsonMember {
    std::string_view key;
    JsonValue value;
};

// Iterators and ranges hold a copy of the JsonValue (a pointer), so ranges of
// temporaries such as root["children"].elements() are safe in a for loop.
class JsonElementIterator {
public:
    JsonElementIterator(JsonValue owner, size_t i) : _owner(owner), _i(i) {}
    JsonValue operator*() const { return _owner.at(_i); }
    JsonElementIterator& operator++() { ++_i; return *this; }
    bool operator==(const JsonElementIterator& o) const { return _i == o._i; }
    bool operator!=(const JsonElementIterator& o) const { return _i != o._i; }
private:
    JsonValue _owner;
    size_t _i;
};

class JsonMemberIterator {
public:
    JsonMemberIterator(JsonValue owner, size_t i) : _owner(owner), _i(i) {}
    JsonMember operator*() const { return {_owner.keyAt(_i), _owner.at(_i)}; }
    JsonMemberIterator& operator++() { ++_i; return *this; }
    bool operator==(const JsonMemberIterator& o) const { return _i == o._i; }
    bool operator!=(const JsonMemberIterator& o) const { return _i != o._i; }
private:
    JsonValue _owner;
    size_t _i;
};

class JsonElementRange {
public:
    explicit JsonElementRange(JsonValue owner) : _owner(owner) {}
    JsonElementIterator begin() const { return {_owner, 0}; }
    JsonElementIterator end() const { return {_owner, _owner.size()}; }
private:
    JsonValue _owner;
};

class JsonMemberRange {
public:
    explicit JsonMemberRange(JsonValue owner) : _owner(owner) {}
    JsonMemberIterator begin() const { return {_owner, 0}; }
    JsonMemberIterator end() const { return {_owner, _owner.isObject() ? _owner.size() : 0}; }
private:
    JsonValue _owner;
};

inline JsonElementRange JsonValue::elements() const { return JsonElementRange(*this); }
inline JsonMemberRange JsonValue::members() const { return JsonMemberRange(*this); }

class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Parses text; any earlier content is dropped. True on success.
    [[nodiscard]] bool parse(std::string_view text);
    // Reads the file through FileUtils' lookup and parses it. A missing file
    // fails with errorText() "file not found: <name>".
    [[nodiscard]] bool parseFile(const std::string& filename);

    bool ok() const { return _ok; }
    JsonValue root() const;
    const std::string& errorText() const { return _error; }
    size_t errorOffset() const { return _errorOffset; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _ok = false;
    std::string _error;
    size_t _errorOffset = 0;
};

} // namespace eng
