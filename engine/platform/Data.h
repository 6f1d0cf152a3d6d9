#pragma once
// A buffer of bytes read from or written to a file. A default-made Data is
// "null": it stands for a file that could not be read, which differs from an
// empty file (a Data that holds zero bytes but is not null).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Data {
public:
    Data() = default;
    explicit Data(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)), _null(false) {}
    Data(const void* bytes, size_t size)
        : _bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size), _null(false) {}
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    bool isNull() const { return _null; }
    bool empty() const { return _bytes.empty(); }
    size_t getSize() const { return _bytes.size(); }
    const uint8_t* getBytes() const { return _bytes.data(); }
    uint8_t* getBytes() { return _bytes.data(); }
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::vector<uint8_t>& bytes() { return _bytes; }
    std::string_view view() const { return {reinterpret_cast<const char*>(_bytes.data()), _bytes.size()}; }
    std::string toString() const { return std::string(view()); }

    // Takes the bytes; this Data becomes null.
    std::vector<uint8_t> takeBytes() {
        std::vector<uint8_t> out = std::move(_bytes);
        _bytes.clear();
        _null = true;
        return out;
    }
    void clear() {
        _bytes.clear();
        _null = true;
    }

private:
    std::vector<uint8_t> _bytes;
    bool _null = true;
};

} // namespace eng
