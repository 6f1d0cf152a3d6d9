#pragma once
// XML property lists, read into and written from engine Values.
//
// Reading maps the plist elements to Values like this:
//   <dict>     -> Value(ValueMap)        (a later duplicate key replaces an earlier one)
//   <array>    -> Value(ValueVector)
//   <string>   -> Value(std::string)     (text kept as written, entities decoded)
//   <integer>  -> Value(int) when it fits an int, otherwise Value(double)
//   <real>     -> Value(double)
//   <true/>    -> Value(true), <false/> -> Value(false)
//   <date>     -> Value(std::string) with the date text as written
//   <data>     -> Value(std::string) holding the decoded bytes of the base64 text
// A document that is not a well-formed XML plist gives the empty result and
// one log line (tag "Plist"); elements of an unknown kind are skipped with a
// log line and the rest of the document is kept.
//
// Writing is the reverse: maps become <dict> with their keys in byte order,
// vectors <array>, strings <string>, ints <integer>, floats and doubles <real>
// (written with the fewest digits that read back to the same number), bools
// <true/>/<false/>, int-keyed maps <dict> with decimal keys. Null values are left out.
// A string holding bytes that XML cannot carry (control characters, invalid
// UTF-8) is written as <data>, so it still reads back as the same string.
//
// All functions are pure (no shared state) and safe to call from any thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace eng::plist {

// Parses a plist document. On success returns true and sets root to the top
// element's value. On failure returns false, sets root to null and, when
// error is given, stores a one-line description there (nothing is logged).
[[nodiscard]] bool parse(std::string_view xml, Value& root, std::string* error = nullptr);

// Parses a plist whose top element must be a <dict> (or an <array>). Anything
// else (bad XML, another top element) gives an empty container and a log line
// naming `sourceName`.
ValueMap parseDict(std::string_view xml, const char* sourceName = "(memory)");
ValueVector parseArray(std::string_view xml, const char* sourceName = "(memory)");

// Writes a complete plist document (XML declaration, DOCTYPE, <plist version="1.0">).
std::string toXml(const Value& root);
std::string toXml(const ValueMap& root);
std::string toXml(const ValueVector& root);

// The base64 codec used for <data> (the same as eng::base64Decode/Encode in Codec.h).
std::string base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);

} // namespace eng::plist
