#pragma once
// A dynamically typed value: the currency of property lists and layouts.
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    Value() = default;
    explicit Value(unsigned char v) : _type(Type::BYTE) { _u.byteVal = v; }
    explicit Value(int v) : _type(Type::INTEGER) { _u.intVal = v; }
    explicit Value(unsigned int v) : _type(Type::UNSIGNED) { _u.unsignedVal = v; }
    explicit Value(float v) : _type(Type::FLOAT) { _u.floatVal = v; }
    explicit Value(double v) : _type(Type::DOUBLE) { _u.doubleVal = v; }
    explicit Value(bool v) : _type(Type::BOOLEAN) { _u.boolVal = v; }
    explicit Value(const char* v) : _type(Type::STRING), _str(v ? v : "") {}
    explicit Value(std::string v) : _type(Type::STRING), _str(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);
    Value(const Value& o);
    Value(Value&& o) noexcept;
    ~Value();
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Conversions never fail: a value of another type converts as it best can
    // (a string parses as a number, a number prints as a string, containers give 0;
    // asInt clamps a number outside the int range to the nearest end, and nan gives 0).
    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The container accessors return an empty static container for other types.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    static const Value Null;

private:
    void reset();
    void copyFrom(const Value& o);
    Type _type = Type::NONE;
    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
    } _u{};
    std::string _str;
    ValueVector* _vec = nullptr;
    ValueMap* _map = nullptr;
    ValueMapIntKey* _imap = nullptr;
};

} // namespace eng
