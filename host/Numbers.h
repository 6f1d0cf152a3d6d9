#pragma once
// Numbers as the host reads them from its command line and from scenarios:
// the whole text, in decimal, and finite. "2", "-0.5", ".5", "1e3" are numbers;
// "", " 2", "3abc", "0x10", "nan", "inf", "1e400" and text with a NUL byte are not.
#include <string>

namespace host {

// A finite decimal number: an optional sign, digits with an optional point,
// an optional exponent.
bool parseDecimal(const std::string& text, double* out);
// A whole decimal number (an optional minus sign and digits) in [lo, hi].
bool parseWhole(const std::string& text, long lo, long hi, long* out);

} // namespace host
