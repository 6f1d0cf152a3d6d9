/*
 * Turns scenario text into a list of steps sorted by time. load reads a whole file and hands its
 * text to parse, which takes one line at a time: it drops the comment, reads the time and the
 * verb, then the fields that verb needs, and refuses whatever is left over. Number fields are read
 * as words and checked by the strict readers of Numbers.h. A bad line returns at once, leaving in
 * steps the lines before it, still unsorted.
 */
#include "Scenario.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Numbers.h"
#include "engine/events/Event.h"

namespace host {
namespace {
bool parseKey(const std::string& word, int* code) {
    if (word == "back" || word == "escape") { *code = static_cast<int>(eng::EventKeyboard::KeyCode::KEY_BACK); return true; }
    if (word == "menu") { *code = static_cast<int>(eng::EventKeyboard::KeyCode::KEY_MENU); return true; }
    long v = 0;
    if (!parseWhole(word, 0, 99999, &v)) return false;
    *code = static_cast<int>(v);
    return true;
}

// The range is tested while the value is still a double: 1e39 is a valid decimal but exceeds
// FLT_MAX, and converting it to float would be undefined behaviour.
bool parseCoordinate(const std::string& word, float* out) {
    double v = 0;
    if (!parseDecimal(word, &v) || std::fabs(v) > FLT_MAX) return false;
    *out = static_cast<float>(v);
    return true;
}
} // namespace

bool Scenario::parse(const std::string& text, std::string* error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference, so the message names the line being parsed at the time of the
    // call.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // A NUL byte is no part of a text line: it would cut a field short where it stands.
        if (line.find('\0') != std::string::npos) return fail("a NUL byte");
        // The cut is made at the first # anywhere in the line, so a file name or list key cannot
        // hold one: "2 screenshot a#b.png" asks for the file "a".
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string timeWord, verb;
        if (!(words >> timeWord)) continue;  // blank line
        Step s;
        s.line = number;
        // A time that is not a finite number (nan, inf, 1e999) never comes due, and
        // nan breaks the time order, holding back every step after it.
        if (!parseDecimal(timeWord, &s.time) || s.time < 0) return fail("bad time '" + timeWord + "'");
        if (!(words >> verb)) return fail("missing command");
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel") {
            s.kind = verb == "down" ? Step::Kind::Down
                   : verb == "move" ? Step::Kind::Move
                   : verb == "up"   ? Step::Kind::Up
                                    : Step::Kind::Cancel;
            std::string id, x, y;
            long idValue = 0;
            if (!(words >> id >> x >> y)) return fail(verb + " needs <id> <x> <y>");
            // The int limits keep the narrowing cast below lossless where long is wider than int.
            if (!parseWhole(id, INT_MIN, INT_MAX, &idValue)) return fail("bad finger id '" + id + "'");
            s.id = static_cast<int>(idValue);
            if (!parseCoordinate(x, &s.x)) return fail("bad x '" + x + "'");
            if (!parseCoordinate(y, &s.y)) return fail("bad y '" + y + "'");
        } else if (verb == "key") {
            std::string k;
            s.kind = Step::Kind::Key;
            if (!(words >> k) || !parseKey(k, &s.id)) return fail("key needs back, menu or a code");
        } else if (verb == "screenshot") {
            s.kind = Step::Kind::Screenshot;
            // Fields are split at blanks, so a path with a space in it fails further down as an
            // unexpected word.
            if (!(words >> s.file)) return fail("screenshot needs a file");
        } else if (verb == "hearts" || verb == "language") {
            s.kind = verb == "hearts" ? Step::Kind::Hearts : Step::Kind::Language;
            std::string n;
            long value = 0;
            const long lowest = verb == "hearts" ? -1000000 : 0;
            if (!(words >> n) || !parseWhole(n, lowest, 1000000, &value))
                return fail(verb + " needs a whole number");
            s.id = static_cast<int>(value);
        } else if (verb == "list") {
            s.kind = Step::Kind::List;
            std::string index, n;
            long indexValue = 0, value = 0;
            if (!(words >> s.file >> index >> n)) return fail("list needs <key> <index> <n>");
            if (!parseWhole(index, 0, 1000, &indexValue)) return fail("bad list index '" + index + "'");
            if (!parseWhole(n, -1000000, 1000000, &value)) return fail("bad list amount '" + n + "'");
            s.index = static_cast<int>(indexValue);
            s.id = static_cast<int>(value);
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
    // The sort has to be stable: with std::sort, a down and an up both written at time 2 could
    // change places.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
    return true;
}

bool Scenario::load(const std::string& path, std::string* error) {
    std::error_code ec;
    // Opening a folder as a stream succeeds on some platforms, so it is ruled out first. Passing
    // ec keeps the test from throwing; a path that cannot be examined goes on to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = path + " is a folder, not a scenario file";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file only sets failbit on ss, which is not checked, so it loads as a scenario with
    // no steps.
    ss << f.rdbuf();
    if (f.bad()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return parse(ss.str(), error);
}

} // namespace host
