/*
 * Looks a type index up in a fixed name table and lowers the first letter on request.
 */
#include "core/ZellyHR.h"

#include <cctype>

namespace {
const char* const kPersonNames[] = {"ZellyMain", "Vampire", "Dragon", "Zombie", "Primitive", "Boy", "Wolf", "Alien"};
constexpr int kPersonCount = static_cast<int>(sizeof(kPersonNames) / sizeof(kPersonNames[0]));
} // namespace

std::string ZellyHR::getZellyName(int type, bool capitalised) {
    if (type < 0 || type >= kPersonCount) return "";
    std::string name = kPersonNames[type];
    // The cast keeps tolower's argument in its valid range where char is signed.
    if (!capitalised) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}
