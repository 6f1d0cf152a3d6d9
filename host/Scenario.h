#pragma once
// A scenario: what a person does to the game over time, one step a line.
//
//   # comment
//   <seconds> down <id> <x> <y>      finger <id> touches at world point (x, y)
//   <seconds> move <id> <x> <y>
//   <seconds> up <id> <x> <y>
//   <seconds> cancel <id> <x> <y>
//   <seconds> key back|menu|<code>   a key press and release
//   <seconds> screenshot <file.png>  the current frame as a PNG
//   <seconds> background             the app goes to the background
//   <seconds> foreground             and comes back
//   <seconds> hearts <n>             the player earns n hearts (pays, when negative)
//   <seconds> list <key> <index> <n> entry <index> of the stored list <key> grows by n
//   <seconds> language <n>           the language setting becomes n
//
// The last three write the game progress the way the scenes do, for runs
// that exercise the store (the kill tests) or start with some progress (the
// town tour's hearts).
//
// Steps run in time order (lines with equal times in file order) on the frame
// whose clock first reaches their time.
#include <string>
#include <vector>

namespace host {

struct Step {
    enum class Kind { Down, Move, Up, Cancel, Key, Screenshot, Background, Foreground, Hearts, List, Language };
    double time = 0;
    Kind kind = Kind::Down;
    int id = 0;          // finger id, key code, hearts, list amount or language
    int index = 0;       // list entry
    float x = 0, y = 0;
    std::string file;    // screenshot target, or the stored list's key
    int line = 0;
};

struct Scenario {
    std::vector<Step> steps;
    // Parses scenario text; a bad line is reported in `error` (with its number)
    // and parsing stops, returning false.
    [[nodiscard]] bool parse(const std::string& text, std::string* error);
    [[nodiscard]] bool load(const std::string& path, std::string* error);
};

} // namespace host
