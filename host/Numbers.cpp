/*
 * Checks the shape of a number by hand before the C library converts it, because strtod and strtol
 * on their own accept leading blanks and trailing text, and strtod also takes hex and nan. Both
 * parsers write their result only on success.
 */
#include "Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from `i`; returns how many there were.
size_t skipDigits(const std::string& t, size_t& i) {
    size_t start = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i - start;
}
} // namespace

bool parseDecimal(const std::string& text, double* out) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = skipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits(text, i);
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (skipDigits(text, i) == 0) return false;
    }
    if (i != text.size()) return false;  // anything else, a NUL byte included
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return false;  // past the range of a double
    *out = v;
    return true;
}

bool parseWhole(const std::string& text, long lo, long hi, long* out) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    if (skipDigits(text, i) == 0 || i != text.size()) return false;
    // strtol reports overflow through errno but does not clear it, so an ERANGE left from earlier
    // would reject a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

} // namespace host
