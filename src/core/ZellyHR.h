#pragma once
// The names of the person types: 0 is Zelly, 1 to 7 the townspeople kinds.
// The mini-game scenes with a person take it as their second base.
#include <string>

class ZellyHR {
public:
    // Capitalised for sound-key groups ("ZellyMain", "Vampire", ...), lower
    // case for layout node names ("zellyMain", "vampire", ...); "" for any
    // other type.
    static std::string getZellyName(int type, bool capitalised);
};
