#pragma once
// Small helpers for writing text and numbers into XML documents (property
// lists, the user-defaults file). Pure functions, safe on any thread.
#include <string>
#include <string_view>

namespace eng {

// True when `s` is valid UTF-8 (no stray continuation bytes, overlong
// two-byte forms or truncated sequences) whose only control characters are
// among `allowedControls`. DEL (0x7f) is never allowed.
bool isUtf8WithoutControls(std::string_view s, std::string_view allowedControls);

// Appends `s` with '&', '<' and '>' written as entities; for an attribute
// value '"' too.
void appendXmlEscaped(std::string& out, std::string_view s, bool attribute);

// The text with the fewest significant digits that reads back as the same
// number; "nan", "inf" and "-inf" for values that are not finite.
std::string shortestNumberText(double v);
std::string shortestNumberText(float v);

} // namespace eng
