#pragma once
// What the Java side tells the game about where it was installed from and
// what it is: the store name, the distribution channel and the app version,
// each asked once and cached. An answer that is empty or no name at all (an
// unknown method, garbled text) is taken as none, with one log line: the store
// and the channel read "" (no switch applies), the version "unknown". A name
// is 1 to 64 letters, digits, "_", "-" or "."; so no answer can carry the
// separators of the texts the game sends back (",", "|").
// Main thread only.
#include <string>

namespace StoreFacts {

constexpr const char* kUnknownVersion = "unknown";

std::string storeName();
std::string channel();
std::string appVersion();

// True for a text of 1 to 64 letters, digits, "_", "-" or ".".
bool isName(const std::string& text);

// Forgets the cached answers (process reset).
void reset();

} // namespace StoreFacts
