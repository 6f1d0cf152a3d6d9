#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/events/Event.h"

namespace host {
namespace {
bool parseKey(const std::string& word, int* code) {
    if (word == "back" || word == "escape") { *code = static_cast<int>(eng::EventKeyboard::KeyCode::KEY_BACK); return true; }
    if (word == "menu") { *code = static_cast<int>(eng::EventKeyboard::KeyCode::KEY_MENU); return true; }
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (end && *end == '\0' && !word.empty() && v >= 0 && v < 100000) { *code = static_cast<int>(v); return true; }
    return false;
}
} // namespace

bool Scenario::parse(const std::string& text, std::string* error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string timeWord, verb;
        if (!(words >> timeWord)) continue;  // blank line
        Step s;
        s.line = number;
        char* end = nullptr;
        s.time = std::strtod(timeWord.c_str(), &end);
        // A time that is not a finite number (nan, inf, 1e999) never comes due, and
        // nan breaks the time order, holding back every step after it.
        if (!end || *end != '\0' || !std::isfinite(s.time) || s.time < 0) return fail("bad time '" + timeWord + "'");
        if (!(words >> verb)) return fail("missing command");
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel") {
            s.kind = verb == "down" ? Step::Kind::Down
                   : verb == "move" ? Step::Kind::Move
                   : verb == "up"   ? Step::Kind::Up
                                    : Step::Kind::Cancel;
            if (!(words >> s.id >> s.x >> s.y)) return fail(verb + " needs <id> <x> <y>");
        } else if (verb == "key") {
            std::string k;
            s.kind = Step::Kind::Key;
            if (!(words >> k) || !parseKey(k, &s.id)) return fail("key needs back, menu or a code");
        } else if (verb == "screenshot") {
            s.kind = Step::Kind::Screenshot;
            if (!(words >> s.file)) return fail("screenshot needs a file");
        } else if (verb == "background") {
            s.kind = Step::Kind::Background;
        } else if (verb == "foreground") {
            s.kind = Step::Kind::Foreground;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "'");
        steps.push_back(s);
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
    return true;
}

bool Scenario::load(const std::string& path, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), error);
}

} // namespace host
