// String, path and file-name helpers of YKUtils, and its text parsers and angles.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "nodes/YKUtils.h"

namespace {

using Pieces = std::vector<std::string>;

// The delimiters are a set of single characters, not one string to match whole: "a b;c" by " ;" is
// cut at the blank and again at the semicolon.
struct SplitCase {
    const char* text;
    const char* delimiters;
    Pieces expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as SplitCase. Without it a failing row would be reported as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << "\" by \"" << c.delimiters << '"'; }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Each row goes through both overloads, first as a std::string and then as a plain C string, so
// the two can't drift apart. Each call gets its own empty vector because split appends.
TEST_P(SplitTest, RunsOfSeparatorsCountOnceAndTrailingOnesAddNothing) {
    const SplitCase& c = GetParam();
    Pieces out;
    YKUtils::split(std::string(c.text), c.delimiters, out);
    EXPECT_EQ(out, c.expected);
    Pieces outC;
    YKUtils::split(c.text, c.delimiters, outC);
    EXPECT_EQ(outC, c.expected);
}

// In "a,,b," the two commas act as one cut and the last comma opens no new piece, which leaves "a"
// and "b". A separator at the very start does count: ",a" gives an empty piece and then "a". Text
// with nothing between separators, "" or ",,,", still gives one empty piece, so a caller can't
// take a non-empty result as proof of content.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTest,
                         ::testing::Values(SplitCase{"a,,b,", ",", {"a", "b"}},
                                           SplitCase{",a", ",", {"", "a"}},
                                           SplitCase{"", ",", {""}},
                                           SplitCase{"a b;c", " ;", {"a", "b", "c"}},
                                           SplitCase{"a; ;b", " ;", {"a", "b"}},
                                           SplitCase{"abc", ",", {"abc"}},
                                           SplitCase{",,,", ",", {""}}));

// The vector starts with "x" and must still have it in front afterwards. A caller that reuses a
// vector has to clear it first.
TEST(YKUtilsSplit, AppendsWithoutClearing) {
    Pieces out{"x"};
    YKUtils::split("a,b", ",", out);
    EXPECT_EQ(out, (Pieces{"x", "a", "b"}));
}

struct IntListCase {
    const char* text;
    std::vector<int> expected;
};
void PrintTo(const IntListCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntStringTest : public ::testing::TestWithParam<IntListCase> {};

// Fields are read as numbers leniently: leading blanks and a minus sign are accepted, and a field
// that is no number, such as "x", gives 0 instead of being dropped. The position of later values
// in the list is therefore kept.
TEST_P(ParseIntStringTest, EveryFieldHasAtLeastOneCharacter) {
    std::vector<int> out;
    YKUtils::parseIntString(GetParam().text, out);
    EXPECT_EQ(out, GetParam().expected);
}

// In "1,,2" the field after the first comma starts at the second comma. The search skips that
// character and finds no further comma, so the field is ",2", which reads as 0, and the 2 is lost.
// A trailing comma adds no field, and empty text gives an empty list, unlike split, which gives
// one empty piece.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntStringTest,
                         ::testing::Values(IntListCase{"1,2,30", {1, 2, 30}},
                                           IntListCase{"7", {7}},
                                           IntListCase{"1,2,3,", {1, 2, 3}},
                                           IntListCase{"", {}},
                                           // a leading comma is part of the first field
                                           IntListCase{",5", {0}},
                                           // the search for the next comma skips the first character
                                           IntListCase{"1,,2", {1, 0}},
                                           IntListCase{" -4,x,9", {-4, 0, 9}}));

// The 42 put in beforehand shows that neither call clears the list: the null call leaves it alone
// and the second call appends 5 behind it.
TEST(YKUtilsParseIntString, NullAddsNothingAndOutIsNotCleared) {
    std::vector<int> out{42};
    YKUtils::parseIntString(nullptr, out);
    YKUtils::parseIntString("5", out);
    EXPECT_EQ(out, (std::vector<int>{42, 5}));
}

TEST(YKUtilsText, StartAndEndWith) {
    EXPECT_TRUE(YKUtils::startWith("abc", ""));
    EXPECT_TRUE(YKUtils::endWith("abc", ""));
    EXPECT_TRUE(YKUtils::endWith("abcbc", "bc"));
    EXPECT_TRUE(YKUtils::startWith(std::string("abcab"), "ab"));
    EXPECT_FALSE(YKUtils::startWith("xab", "ab"));
    EXPECT_FALSE(YKUtils::endWith("bcx", "bc"));
    // The suffix is longer than the text here. The answer must be a plain false, without comparing
    // characters that lie before the start of the text.
    EXPECT_FALSE(YKUtils::endWith("c", "bc"));
    EXPECT_TRUE(YKUtils::equals(std::string("a"), "a"));
    EXPECT_FALSE(YKUtils::equals("a", "A"));
    EXPECT_FALSE(YKUtils::equals("a", nullptr));
}

// One rule for every text helper: a null text reads as the empty text. Each
// helper is called with null in each of its text arguments and with "" there
// instead; the answers must agree.
TEST(YKUtilsText, NullTextReadsAsEmptyInEveryHelper) {
    // A std::string variable is needed to reach the overloads that take one; a literal would
    // choose the C string form.
    const std::string abc = "abc";
    // These lines pin the actual answers. The table further down only compares null with "", so it
    // would also pass if both gave the same wrong answer.
    EXPECT_TRUE(YKUtils::equals("", nullptr));
    EXPECT_TRUE(YKUtils::equals(nullptr, ""));
    EXPECT_TRUE(YKUtils::equals(nullptr, nullptr));
    EXPECT_TRUE(YKUtils::equals(std::string(), nullptr));
    EXPECT_TRUE(YKUtils::startWith("abc", nullptr));
    EXPECT_TRUE(YKUtils::endWith("abc", nullptr));
    EXPECT_TRUE(YKUtils::startWith(abc, nullptr));
    EXPECT_TRUE(YKUtils::endWith(abc, nullptr));
    EXPECT_TRUE(YKUtils::startWith(nullptr, nullptr));
    EXPECT_TRUE(YKUtils::endWith(nullptr, ""));

    // The helpers differ in signature and result type, so each is wrapped in a function from one
    // text to one string. That lets a single loop compare them all.
    struct Case {
        const char* what;
        std::function<std::string(const char*)> call;  // the helper with the argument under test
    };
    auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
    // The lambdas hold abc and yes by reference, so the table can only be used while those locals
    // are alive. A new helper with a text argument needs one row for each such argument.
    const Case cases[] = {
        {"equals(string, b)", [&](const char* t) { return yes(YKUtils::equals(abc, t)); }},
        {"equals(a, b) first", [&](const char* t) { return yes(YKUtils::equals(t, "abc")); }},
        {"equals(a, b) second", [&](const char* t) { return yes(YKUtils::equals("", t)); }},
        {"startWith(s, p) text", [&](const char* t) { return yes(YKUtils::startWith(t, "a")); }},
        {"startWith(s, p) empty prefix", [&](const char* t) { return yes(YKUtils::startWith(t, "")); }},
        {"startWith(s, p) prefix", [&](const char* t) { return yes(YKUtils::startWith("abc", t)); }},
        {"endWith(s, p) text", [&](const char* t) { return yes(YKUtils::endWith(t, "c")); }},
        {"endWith(s, p) suffix", [&](const char* t) { return yes(YKUtils::endWith("abc", t)); }},
        {"split text",
         [&](const char* t) {
             std::vector<std::string> out;
             YKUtils::split(t, ",", out);
             // The piece count is part of the answer, so no pieces and one empty piece come out
             // differently, as "0" and "1". The empty check keeps out[0] from being read on an
             // empty vector.
             return std::to_string(out.size()) + (out.empty() ? "" : out[0]);
         }},
        {"split delimiters",
         [&](const char* t) {
             std::vector<std::string> out;
             YKUtils::split("a,b", t, out);
             // The first piece is read without a check, so this row relies on split giving at
             // least one piece even when there are no delimiters.
             return std::to_string(out.size()) + out[0];
         }},
        {"parseIntString",
         [&](const char* t) {
             std::vector<int> out;
             YKUtils::parseIntString(t, out);
             return std::to_string(out.size());
         }},
        {"replace from",
         [&](const char* t) {
             std::string s = "abc";
             // Both the returned flag and the text go into the answer. The concatenation takes s
             // by reference and reads it after replace has returned, so the edited text is what
             // gets appended.
             return yes(YKUtils::replace(s, t, "x")) + s;
         }},
        {"replace to",
         [&](const char* t) {
             std::string s = "abc";
             return yes(YKUtils::replace(s, "b", t)) + s;
         }},
        {"replace copy text", [&](const char* t) { return YKUtils::replace(t, "b", "x"); }},
        {"replaceAll from", [&](const char* t) { return YKUtils::replaceAll("abab", t, "x"); }},
        {"replaceAll to", [&](const char* t) { return YKUtils::replaceAll("abab", "b", t); }},
        {"replaceAll text", [&](const char* t) { return YKUtils::replaceAll(t, "b", "x"); }},
        {"stringAddInt", [&](const char* t) { return YKUtils::stringAddInt(t, 5, 2); }},
        {"removeFileSuffix path", [&](const char* t) { return YKUtils::removeFileSuffix(t, "_"); }},
        {"removeFileSuffix separator", [&](const char* t) { return YKUtils::removeFileSuffix("a_b.png", t); }},
        {"addFileSuffix path", [&](const char* t) { return YKUtils::addFileSuffix(t, "_", "x"); }},
        {"addFileSuffix separator", [&](const char* t) { return YKUtils::addFileSuffix("a_b.png", t, "x"); }},
        {"addFileSuffix suffix", [&](const char* t) { return YKUtils::addFileSuffix("a_b.png", "_", t); }},
        {"addFileSuffix number", [&](const char* t) { return YKUtils::addFileSuffix(t, "_", 3); }},
        {"getFilePath", [&](const char* t) { return YKUtils::getFilePath(t); }},
        {"getFileName", [&](const char* t) { return YKUtils::getFileName(t); }},
        {"getFileNameNo", [&](const char* t) { return std::to_string(YKUtils::getFileNameNo(t)); }},
        {"createFileName prefix", [&](const char* t) { return YKUtils::createFileName(t, 7, 2, ".jpg"); }},
        {"createFileNameSuffix", [&](const char* t) { return YKUtils::createFileNameSuffix(t, 1, 2, 2); }},
        {"createFileList",
         [&](const char* t) {
             const char** list = YKUtils::createFileList(t, 1, 4, 2);
             // The name is copied into a std::string before the list is deleted, because the
             // pointer into the list is no longer valid after that.
             std::string first = list[0];
             YKUtils::deleteFileList(list, 1);
             return first;
         }},
        {"parsePositionCString",
         [&](const char* t) {
             // The start values are not zero, so leaving them unchanged and setting them to 0 give
             // different answers.
             float x = 1, y = 2;
             YKUtils::parsePositionCString(t, x, y);
             return std::to_string(x) + "," + std::to_string(y);
         }},
    };
    // EXPECT lets the loop go on after a mismatch, and the row's label tells which helper and
    // argument disagreed.
    for (const Case& c : cases) EXPECT_EQ(c.call(nullptr), c.call("")) << c.what;
}

// Given a std::string variable, replace edits it and returns whether the pattern was found. Given
// plain C strings it returns the new text instead. Both change just the first match, so "aXbX"
// becomes "aYbX".
TEST(YKUtilsText, ReplaceFirstAndAll) {
    std::string s = "aXbX";
    EXPECT_TRUE(YKUtils::replace(s, "X", "Y"));
    EXPECT_EQ(s, "aYbX");
    EXPECT_EQ(YKUtils::replaceAll("aXbX", "X", "Y"), "aYbY");
    std::string untouched = "abc";
    EXPECT_FALSE(YKUtils::replace(untouched, "Q", "Y"));
    EXPECT_EQ(untouched, "abc");
    EXPECT_EQ(YKUtils::replace("aXbX", "X", "Y"), "aYbX");
    // Replacing from the start again: pieces joined by a replacement match again.
    EXPECT_EQ(YKUtils::replaceAll("aab", "ab", "b"), "b");
}

// Matching inside the replacement would go on forever here, since ".." contains ".". The expected
// text has each original dot doubled exactly once.
TEST(YKUtilsText, ReplaceAllWithReplacementContainingThePatternEnds) {
    std::string s = "a.b.c";
    EXPECT_TRUE(YKUtils::replaceAll(s, ".", ".."));
    EXPECT_EQ(s, "a..b..c");
    std::string t = "abc";
    // An empty pattern would match at every position. The call reports success but leaves the text
    // as it was, so true doesn't prove that something changed.
    EXPECT_TRUE(YKUtils::replaceAll(t, "", "x"));
    EXPECT_EQ(t, "abc");
}

// The width is a minimum for the number alone, sign included, and the text in front doesn't count
// towards it.
struct AddIntCase {
    const char* text;
    int n;
    int width;
    const char* expected;
};

void PrintTo(const AddIntCase& c, std::ostream* os) { *os << c.expected; }

class StringAddIntTest : public ::testing::TestWithParam<AddIntCase> {};

// The C string form returns the joined text, while the std::string form appends to its argument.
// The second therefore works on a fresh copy of the row's text.
TEST_P(StringAddIntTest, FormatsWithTheBuiltWidth) {
    const AddIntCase& c = GetParam();
    EXPECT_EQ(YKUtils::stringAddInt(c.text, c.n, c.width), c.expected);
    std::string s = c.text;
    YKUtils::stringAddInt(s, c.n, c.width);
    EXPECT_EQ(s, c.expected);
}

// The sign takes one place of the width: -5 at width 3 is "-05", and -42 at width 10 is the sign
// and nine digits. A number wider than its field is not cut, so 123 at width 2 stays "123".
INSTANTIATE_TEST_SUITE_P(Cases, StringAddIntTest,
                         ::testing::Values(AddIntCase{"x", 5, 3, "x005"},
                                           AddIntCase{"", -5, 3, "-05"},
                                           AddIntCase{"_utilsTimer", 12, 1, "_utilsTimer12"},
                                           AddIntCase{"n", 7, 0, "n7"},
                                           AddIntCase{"n", 123, 2, "n123"},
                                           // wide fields are zero-padded too, never padded with blanks
                                           AddIntCase{"", 5, 12, "000000000005"},
                                           AddIntCase{"f", -42, 10, "f-000000042"}));

// One table covers both adding and removing; a null suffix is the switch between the two and is
// not passed to addFileSuffix.
struct SuffixCase {
    const char* path;
    const char* separator;
    const char* suffix;  // null: remove only
    const char* expected;
};

void PrintTo(const SuffixCase& c, std::ostream* os) { *os << c.path << " -> " << c.expected; }

class FileSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(FileSuffixTest, OnlyTheLastSeparatorInTheFileNameCounts) {
    const SuffixCase& c = GetParam();
    if (c.suffix)
        EXPECT_EQ(YKUtils::addFileSuffix(c.path, c.separator, c.suffix), c.expected);
    else
        EXPECT_EQ(YKUtils::removeFileSuffix(c.path, c.separator), c.expected);
}

// What goes is the stretch from the last separator up to the last dot: "ui/btn_a_b.png" loses "_b"
// and keeps "_a". The underscore in "dir_1/x.png" belongs to the folder and is ignored. Adding
// replaces an old suffix instead of stacking a second one, so "btn_off" with "on" becomes
// "btn_on". A name without a dot comes back unchanged in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSuffixTest,
    ::testing::Values(SuffixCase{"ui/btn_on.png", "_", nullptr, "ui/btn.png"},
                      SuffixCase{"ui/btn_a_b.png", "_", nullptr, "ui/btn_a.png"},
                      SuffixCase{"x.png", "_", nullptr, "x.png"},
                      SuffixCase{"dir_1/x.png", "_", nullptr, "dir_1/x.png"},
                      // separator after the last dot: everything from it is erased
                      SuffixCase{"a.png_2", "_", nullptr, "a.png"},
                      SuffixCase{"noext_1", "_", nullptr, "noext_1"},
                      SuffixCase{"ui/btn.png", "_", "on", "ui/btn_on.png"},
                      SuffixCase{"ui/btn_off.png", "_", "on", "ui/btn_on.png"},
                      SuffixCase{"dir_1/x.png", "_", "hd", "dir_1/x_hd.png"},
                      SuffixCase{"noext", "_", "on", "noext"}));

TEST(YKUtilsFileSuffix, IntFormAndNumberedNames) {
    EXPECT_EQ(YKUtils::addFileSuffix("x.png", "_", 3), "x_3.png");
    EXPECT_EQ(YKUtils::addFileSuffix("x_1.png", "_", -2), "x_-2.png");
    // Both numbers are padded to the same width and joined by a hyphen: 1 and 12 at width 2 give
    // "01-12".
    EXPECT_EQ(YKUtils::createFileNameSuffix("f", 1, 12, 2), "f01-12.png");
    // A null extension selects ".png".
    EXPECT_EQ(YKUtils::createFileName("f", 7, 3, nullptr), "f007.png");
    EXPECT_EQ(YKUtils::createFileName("f", 7, 3, ".jpg"), "f007.jpg");
    EXPECT_EQ(YKUtils::createFileName("f", 7, 10, nullptr), "f0000000007.png");
    EXPECT_EQ(YKUtils::createFileNameSuffix("f", 3, 4, 11), "f00000000003-00000000004.png");
    // The extension is plain text, not a format.
    EXPECT_EQ(YKUtils::createFileName("f", 7, 3, "%s%n"), "f007%s%n");
}

// The arguments after the prefix are the count, the first number and the digit width, so 3, 1, 2
// gives star01 to star03. The list carries no length of its own, so deleteFileList must be told
// the same count that created it.
TEST(YKUtilsFileList, NumberedBuffersOwnedByTheCaller) {
    const char** list = YKUtils::createFileList("star", 3, 1, 2);
    // ASSERT is used because the next lines read through the pointer.
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "star01.png");
    EXPECT_STREQ(list[1], "star02.png");
    EXPECT_STREQ(list[2], "star03.png");
    YKUtils::deleteFileList(list, 3);
    // A name longer than the buffer is cut, never written past it.
    std::string longPrefix(150, 'p');
    // The full name would be 150 letters and "0.png", 155 characters. Only 99 are kept, plus the
    // terminating zero, so the number and the extension are both lost.
    const char** cut = YKUtils::createFileList(longPrefix.c_str(), 1, 0, 1);
    EXPECT_EQ(std::string(cut[0]).size(), 99u);
    YKUtils::deleteFileList(cut, 1);
    // A count of zero gives null instead of an empty list, so there is nothing to delete here.
    EXPECT_EQ(YKUtils::createFileList("x", 0, 0, 1), nullptr);
}

// The folder part keeps its trailing slash, so folder and file name joined give the whole path
// again. The number is read between the last slash and a dot after it, and -1 means one of those
// is absent: "12.png" has no slash, and the dot in "a.d/12" comes before the slash. A name that
// isn't a number gives 0, which can't be told apart from a file numbered 0.
TEST(YKUtilsPaths, FolderNameAndNumber) {
    EXPECT_EQ(YKUtils::getFilePath("name.png"), "");
    EXPECT_EQ(YKUtils::getFilePath("a/b/c.png"), "a/b/");
    EXPECT_EQ(YKUtils::getFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(YKUtils::getFileName("c.png"), "c.png");
    EXPECT_EQ(YKUtils::getFileNameNo("a/b/12.png"), 12);
    EXPECT_EQ(YKUtils::getFileNameNo("game/07.png"), 7);
    EXPECT_EQ(YKUtils::getFileNameNo("12.png"), -1);
    EXPECT_EQ(YKUtils::getFileNameNo("a/12"), -1);
    EXPECT_EQ(YKUtils::getFileNameNo("a/star.png"), 0);
    EXPECT_EQ(YKUtils::getFileNameNo("a.d/12"), -1);
}

TEST(YKUtilsParsers, Positions) {
    // The same two variables run through the whole sequence, and the order matters: the call
    // without a comma is checked by still finding the 2 and 3 left by the call before it.
    float x = -1, y = -1;
    YKUtils::parsePositionString("{12.5,-3}", x, y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.0f);
    // The outer characters are dropped whatever they are, not only when they are braces, so
    // "12,34" is read as "2,3".
    YKUtils::parsePositionString("12,34", x, y);  // first and last characters skipped
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    YKUtils::parsePositionCString("{5}", x, y);  // no comma: unchanged
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    YKUtils::parsePositionCString(",", x, y);  // nothing around the comma reads as 0
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
}

// A channel keeps only its low byte: 300 - 256 = 44. Text without two bars gives black, even where
// some numbers could be read, as in "1|2". With both bars present, an unreadable or empty field
// becomes 0 and the others keep their value, so "a|7|" still has its 7.
TEST(YKUtilsParsers, Colours) {
    EXPECT_EQ(YKUtils::parseColorString("255|128|0"), eng::Color3B(255, 128, 0));
    EXPECT_EQ(YKUtils::parseColorString("300|0|0"), eng::Color3B(44, 0, 0));
    EXPECT_EQ(YKUtils::parseColorString("1,2,3"), eng::Color3B(0, 0, 0));
    EXPECT_EQ(YKUtils::parseColorString("1|2"), eng::Color3B(0, 0, 0));
    EXPECT_EQ(YKUtils::parseColorString("a|7|"), eng::Color3B(0, 7, 0));
}

struct DegreeCase {
    eng::Vec2 a, b;
    float degrees;
};

void PrintTo(const DegreeCase& c, std::ostream* os) { *os << c.degrees << " degrees"; }

class TwoPointDegreeTest : public ::testing::TestWithParam<DegreeCase> {};

// Results run from 0 up to 360 and are not negative: a point straight below is 270, not -90. A
// small tolerance is needed because the angle is computed in floating point.
TEST_P(TwoPointDegreeTest, DirectionFromBToACounterClockwise) {
    const DegreeCase& c = GetParam();
    EXPECT_NEAR(YKUtils::twoPointDegreeNormal(c.a, c.b), c.degrees, 1e-3);
}

// Two equal points have no direction, and 180 is the fixed answer for them. The last row moves
// both points away from the origin to show that only their difference counts.
INSTANTIATE_TEST_SUITE_P(Cases, TwoPointDegreeTest,
                         ::testing::Values(DegreeCase{{-1, 0}, {0, 0}, 180}, DegreeCase{{0, -1}, {0, 0}, 270},
                                           DegreeCase{{1, -1}, {0, 0}, 315}, DegreeCase{{0, 0}, {0, 0}, 180},
                                           DegreeCase{{1, 0}, {0, 0}, 0}, DegreeCase{{0, 1}, {0, 0}, 90},
                                           DegreeCase{{1, 1}, {0, 0}, 45}, DegreeCase{{-1, 1}, {0, 0}, 135},
                                           DegreeCase{{-1, -1}, {0, 0}, 225},
                                           DegreeCase{{5, 5}, {4, 4}, 45}));

// subDegree gives the shorter way round, whichever angle comes first: 350 - 10 = 340 is more than
// half a turn, so the answer is 360 - 340 = 20. The largest possible result is 180.
TEST(YKUtilsAngles, SubDegreeAndConversions) {
    EXPECT_FLOAT_EQ(YKUtils::subDegree(10, 350), 20);
    EXPECT_FLOAT_EQ(YKUtils::subDegree(350, 10), 20);
    EXPECT_FLOAT_EQ(YKUtils::subDegree(90, 30), 60);
    EXPECT_FLOAT_EQ(YKUtils::subDegree(30, 90), 60);
    EXPECT_FLOAT_EQ(YKUtils::subDegree(0, 180), 180);
    EXPECT_FLOAT_EQ(YKUtils::radianToDegree(1), 57.29578f);
    EXPECT_FLOAT_EQ(YKUtils::degreeToRadian(1), 0.017453292f);
    eng::Vec2 a(3, 0), b(3, 2);
    // Here b lies straight above a, so the angle from a to b is a quarter turn, pi / 2.
    EXPECT_FLOAT_EQ(YKUtils::twoPointRadian(&a, &b), 1.5707964f);
}

// The rectangle is changed in place and returned by reference. Its centre (50, 25) stays put:
// doubled to 200 by 100, the corner moves to 50 - 100 = -50 and 25 - 50 = -25. The second call
// starts from that result, so halving brings back the first rectangle.
TEST(YKUtilsRects, ZoomAboutTheCentre) {
    eng::Rect r(0, 0, 100, 50);
    eng::Rect& same = YKUtils::zoomRect(r, 2);
    EXPECT_EQ(&same, &r);
    EXPECT_EQ(r, eng::Rect(-50, -25, 200, 100));
    YKUtils::zoomRect(r, 0.5f);
    EXPECT_EQ(r, eng::Rect(0, 0, 100, 50));
}

TEST(YKUtilsPointArrays, CloneIsDeepAndReleaseFreesEverything) {
    auto* arr = new std::vector<eng::Vec2*>{new eng::Vec2(1, 2), new eng::Vec2(3, 4)};
    auto* copy = YKUtils::cloneCcpArray(arr);
    ASSERT_EQ(copy->size(), 2u);
    // Different pointers with equal values show that the points themselves were copied. This
    // matters because both arrays are released further down, and a shared point would be freed
    // twice.
    EXPECT_NE((*copy)[0], (*arr)[0]);
    EXPECT_EQ(*(*copy)[1], eng::Vec2(3, 4));
    // Clearing empties the vector but leaves the vector object alive, so arr can still be read and
    // must still be released. After releaseCcpArray the pointer may not be used again.
    YKUtils::clearCcpArray(arr);
    EXPECT_TRUE(arr->empty());
    YKUtils::releaseCcpArray(arr);
    YKUtils::releaseCcpArray(copy);
    YKUtils::releaseCcpArray(nullptr);
}

} // namespace
