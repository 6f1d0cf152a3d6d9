/*
 * Implements a tagged value that owns its contents and converts between types on request. The type
 * tag decides which storage counts: the union for numbers and bools, the string, or one of three
 * heap containers. At most one container pointer is set, and the Value holding it deletes it in
 * reset(). Copies are deep, while moves hand over the pointer and leave the source as NONE. Most
 * numeric conversions funnel through asDouble() or asInt(), so a change there reaches the others.
 */
#include "engine/base/Value.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace eng {

const Value Value::Null;

Value::Value(ValueVector v) : _type(Type::VECTOR), _vec(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}
Value::Value(ValueMapIntKey v) : _type(Type::INT_KEY_MAP), _imap(new ValueMapIntKey(std::move(v))) {}

Value::Value(const Value& o) { copyFrom(o); }

Value::Value(Value&& o) noexcept
    : _type(o._type), _u(o._u), _str(std::move(o._str)), _vec(o._vec), _map(o._map), _imap(o._imap) {
    // The source must forget its pointers, or both destructors would delete the same container.
    o._type = Type::NONE;
    o._vec = nullptr;
    o._map = nullptr;
    o._imap = nullptr;
}

Value::~Value() { reset(); }

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is finished before the old contents go, so assigning a Value from an element of
        // its own container works: the element is still alive while it is copied.
        Value tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        reset();
        _type = o._type;
        _u = o._u;
        _str = std::move(o._str);
        _vec = o._vec;
        _map = o._map;
        _imap = o._imap;
        o._type = Type::NONE;
        o._vec = nullptr;
        o._map = nullptr;
        o._imap = nullptr;
    }
    return *this;
}

void Value::reset() {
    // Deleting null does nothing, so no switch on the type is needed. The pointers are nulled
    // afterwards because the object may go on living, as in move assignment.
    delete _vec;
    delete _map;
    delete _imap;
    _vec = nullptr;
    _map = nullptr;
    _imap = nullptr;
    _str.clear();
    _type = Type::NONE;
}

// Overwrites the pointers without freeing them, so it may only run on a Value that owns no
// container, as in the copy constructor. Copying a container copies its elements through this same
// path, so the whole tree is duplicated.
void Value::copyFrom(const Value& o) {
    _type = o._type;
    _u = o._u;
    _str = o._str;
    if (o._vec) _vec = new ValueVector(*o._vec);
    if (o._map) _map = new ValueMap(*o._map);
    if (o._imap) _imap = new ValueMapIntKey(*o._imap);
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place here: an INTEGER 1 and a DOUBLE 1.0 are unequal.
    if (_type != o._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _u.byteVal == o._u.byteVal;
    case Type::INTEGER: return _u.intVal == o._u.intVal;
    case Type::UNSIGNED: return _u.unsignedVal == o._u.unsignedVal;
    case Type::FLOAT: return _u.floatVal == o._u.floatVal;
    case Type::DOUBLE: return _u.doubleVal == o._u.doubleVal;
    case Type::BOOLEAN: return _u.boolVal == o._u.boolVal;
    case Type::STRING: return _str == o._str;
    // The tag guarantees that the matching pointer is set on both sides, and nested values compare
    // recursively.
    case Type::VECTOR: return *_vec == *o._vec;
    case Type::MAP: return *_map == *o._map;
    case Type::INT_KEY_MAP: return *_imap == *o._imap;
    }
    return false;
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE: return _u.byteVal;
    case Type::INTEGER: return _u.intVal;
    case Type::UNSIGNED: return _u.unsignedVal;
    case Type::FLOAT: return _u.floatVal;
    case Type::DOUBLE: return _u.doubleVal;
    case Type::BOOLEAN: return _u.boolVal ? 1.0 : 0.0;
    // Reads the longest numeric prefix: "12px" gives 12, and text with no leading number gives 0.
    case Type::STRING: return std::strtod(_str.c_str(), nullptr);
    default: return 0.0;
    }
}

namespace {
// Numbers from files may be anything: out of the int range clamps, nan is 0.
int clampToInt(double d) {
    // Only nan differs from itself. It is caught first because it would fail both range tests and
    // reach the cast, which is undefined for values an int cannot hold.
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}
int clampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
} // namespace

int Value::asInt() const {
    switch (_type) {
    case Type::INTEGER: return _u.intVal;
    // Parses as a decimal integer, not through asDouble(), so "3.9" gives 3 but "1e3" gives 1.
    // Text too large for long long saturates there and is then clamped to the int range.
    case Type::STRING: return clampToInt(std::strtoll(_str.c_str(), nullptr, 10));
    case Type::UNSIGNED: return static_cast<int>(_u.unsignedVal);
    default: return clampToInt(asDouble());
    }
}

unsigned int Value::asUnsignedInt() const {
    if (_type == Type::UNSIGNED) return _u.unsignedVal;
    if (_type == Type::STRING) return static_cast<unsigned int>(std::strtoul(_str.c_str(), nullptr, 10));
    return static_cast<unsigned int>(asInt());
}

// Keeps the low eight bits without clamping: 300 becomes 44.
unsigned char Value::asByte() const { return static_cast<unsigned char>(asInt()); }
float Value::asFloat() const { return _type == Type::FLOAT ? _u.floatVal : static_cast<float>(asDouble()); }

bool Value::asBool() const {
    switch (_type) {
    case Type::BOOLEAN: return _u.boolVal;
    // The match is exact and case-sensitive, so "False" and "0.0" both count as true.
    case Type::STRING: return !(_str == "0" || _str == "false" || _str.empty());
    // Containers and NONE have a numeric value of 0, so even a filled container reads as false.
    default: return asDouble() != 0.0;
    }
}

std::string Value::asString() const {
    char buf[64];
    switch (_type) {
    case Type::STRING: return _str;
    case Type::BYTE: return std::to_string(_u.byteVal);
    case Type::INTEGER: return std::to_string(_u.intVal);
    case Type::UNSIGNED: return std::to_string(_u.unsignedVal);
    // Seven significant digits hide the float's binary rounding, so 0.1f prints as "0.1"; doubles
    // get fifteen.
    case Type::FLOAT: std::snprintf(buf, sizeof buf, "%.7g", _u.floatVal); return buf;
    case Type::DOUBLE: std::snprintf(buf, sizeof buf, "%.15g", _u.doubleVal); return buf;
    case Type::BOOLEAN: return _u.boolVal ? "true" : "false";
    default: return "";
    }
}

namespace {
// One fallback per thread, emptied at each call. Anything written to it never reaches the Value
// that was asked and is wiped by the next fallback on that thread.
ValueVector& emptyVector() { static thread_local ValueVector v; v.clear(); return v; }
ValueMap& emptyMap() { static thread_local ValueMap m; m.clear(); return m; }
ValueMapIntKey& emptyIntMap() { static thread_local ValueMapIntKey m; m.clear(); return m; }
} // namespace

ValueVector& Value::asValueVector() {
    // A null Value becomes an empty container on mutable access, so it can be filled in place.
    // Other types keep their contents and give the fallback. The const overload never changes the
    // type.
    if (_type == Type::NONE) { _type = Type::VECTOR; _vec = new ValueVector(); }
    return _vec ? *_vec : emptyVector();
}
const ValueVector& Value::asValueVector() const { return _vec ? *_vec : emptyVector(); }
ValueMap& Value::asValueMap() {
    if (_type == Type::NONE) { _type = Type::MAP; _map = new ValueMap(); }
    return _map ? *_map : emptyMap();
}
const ValueMap& Value::asValueMap() const { return _map ? *_map : emptyMap(); }
ValueMapIntKey& Value::asIntKeyMap() {
    if (_type == Type::NONE) { _type = Type::INT_KEY_MAP; _imap = new ValueMapIntKey(); }
    return _imap ? *_imap : emptyIntMap();
}
const ValueMapIntKey& Value::asIntKeyMap() const { return _imap ? *_imap : emptyIntMap(); }

} // namespace eng
