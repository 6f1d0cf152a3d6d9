/*
 * Does the text checks and number formatting needed for writing XML: one scan decides whether
 * bytes can stand as text, another escapes markup characters, and the number functions try growing
 * precisions until the text reads back to the same value.
 */
#include "engine/data/XmlText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

bool isUtf8WithoutControls(std::string_view s, std::string_view allowedControls) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == 0x7f) return false;
            if (c < 0x20 && allowedControls.find(static_cast<char>(c)) == std::string_view::npos) return false;
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow: 0xE2 gives 2, while a stray 0x80
        // fits no pattern and gives -1.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || c == 0xC0 || c == 0xC1 || i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

void appendXmlEscaped(std::string& out, std::string_view s, bool attribute) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += c;
        }
    }
}

std::string shortestNumberText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    // %g drops trailing zeros, so 0.5 is already short at the first try. 17 digits identify any
    // double, so the last try matches.
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string shortestNumberText(float v) {
    if (std::isnan(v) || std::isinf(v)) return shortestNumberText(static_cast<double>(v));
    char buf[64];
    // For a float 9 digits are enough. Reading back with strtof compares at float precision, so
    // 0.1f stops at "0.1".
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

} // namespace eng
