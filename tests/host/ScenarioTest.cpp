/*
 * Feeds small scripts to the scenario reader and checks the steps or the error it gives back. A
 * line holds a time, a command and the command's arguments; parse() turns the text into a list of
 * steps sorted by time. When it refuses a text it returns false and fills err with the reason.
 * load() takes a path instead and has its own errors for folders and files it cannot open.
 */
#include <gtest/gtest.h>

#include "Scenario.h"
#include "support/TestFiles.h"

using host::Scenario;
using host::Step;

TEST(Scenario, ParsesStepsInTimeOrderKeepingFileOrderForTies) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(s.parse("# a tap and a drag\n"
                        "1.0 up 1 10 20\n"
                        "0.5 down 1 10 20   # finger one\n"
                        "\n"
                        "1.0 key back\n"
                        "2 screenshot out/a.png\n"
                        "0.5 move 2 -3.5 4\n",
                        &err))
        << err;
    // Seven lines give five steps: the comment line and the blank line add none, and the comment
    // after the down step is dropped.
    ASSERT_EQ(s.steps.size(), 5u);
    EXPECT_EQ(s.steps[0].kind, Step::Kind::Down);
    // The move is written last but shares time 0.5 with the down, so it sorts right after it and
    // ahead of both 1.0 steps.
    EXPECT_EQ(s.steps[1].kind, Step::Kind::Move);
    EXPECT_FLOAT_EQ(s.steps[1].x, -3.5f);
    EXPECT_EQ(s.steps[2].kind, Step::Kind::Up);
    EXPECT_EQ(s.steps[3].kind, Step::Kind::Key);
    // A named key is stored as its number: back is 6.
    EXPECT_EQ(s.steps[3].id, 6);
    EXPECT_EQ(s.steps[4].file, "out/a.png");
}

TEST(Scenario, RejectsBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"x down 1 2 3\n", "line 1: bad time"},
        {"1\n", "line 1: missing command"},
        {"\n1 down 1 2\n", "line 2: down needs"},
        {"1 key sideways\n", "line 1: key needs"},
        {"1 jump\n", "line 1: unknown command"},
        {"1 background now\n", "line 1: unexpected"},
        {"-1 up 1 2 3\n", "line 1: bad time"},
        {"nan down 1 2 3\n", "line 1: bad time"},
        {"0.5 key back\ninf key back\n", "line 2: bad time"},
        {"1e999 background\n", "line 1: bad time"},
        {"3abc key back\n", "line 1: bad time"},
        {"0x10 key back\n", "line 1: bad time"},
        {"1,5 key back\n", "line 1: bad time"},
        {"1 down 1x 2 3\n", "line 1: bad finger id"},
        {"1 down 99999999999 2 3\n", "line 1: bad finger id"},
        {"1 down 1 nan 3\n", "line 1: bad x"},
        {"1 move 1 2 1e39\n", "line 1: bad y"},
        {"1 up 1 2 0x3\n", "line 1: bad y"},
        {"1 key 0x10\n", "line 1: key needs"},
        {"1 key 12abc\n", "line 1: key needs"},
        {"1 hearts\n", "line 1: hearts needs"},
        {"1 hearts 2.5\n", "line 1: hearts needs"},
        {"1 language -1\n", "line 1: language needs"},
        {"1 list achievement_list 3\n", "line 1: list needs"},
        {"1 list achievement_list -1 1\n", "line 1: bad list index"},
        {"1 list achievement_list 1 x\n", "line 1: bad list amount"},
        {"1 hearts 3 4\n", "line 1: unexpected"},
    };
    for (const auto& c : cases) {
        Scenario s;
        std::string err;
        EXPECT_FALSE(s.parse(c.text, &err)) << c.text;
        // Only a part of the message is compared, so wording after the expected text may change
        // freely.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(Scenario, ProgressStepsCarryTheirValues) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(s.parse("1 hearts -2\n2 list game_event_complete_list 18 1\n3 language 12\n", &err)) << err;
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].kind, Step::Kind::Hearts);
    EXPECT_EQ(s.steps[0].id, -2);
    EXPECT_EQ(s.steps[1].kind, Step::Kind::List);
    // A list step reuses the general fields: file holds the list's name, index the entry and id
    // the amount.
    EXPECT_EQ(s.steps[1].file, "game_event_complete_list");
    EXPECT_EQ(s.steps[1].index, 18);
    EXPECT_EQ(s.steps[1].id, 1);
    EXPECT_EQ(s.steps[2].kind, Step::Kind::Language);
    EXPECT_EQ(s.steps[2].id, 12);
}

TEST(Scenario, ANulByteAnywhereInALineIsRefused) {
    // Read as C text, "2\0" would be the time 2 and "\0.5" the time 0.
    using namespace std::string_literals;
    // The s suffix keeps each literal's full length; a plain C string would end at its first NUL
    // and hide the rest from parse(). Even a NUL inside a comment is refused.
    const std::string cases[] = {
        "2\0.5 key back\n"s, "\0.5 key back\n"s, "1 screenshot a.png\0../b.png\n"s, "1 key back # \0\n"s,
        "0 key menu\n1 down 1 2\0 3\n"s,
    };
    for (const std::string& text : cases) {
        Scenario s;
        std::string err;
        EXPECT_FALSE(s.parse(text, &err));
        EXPECT_NE(err.find("NUL byte"), std::string::npos) << err;
    }
}

TEST(Scenario, AFolderIsNoScenarioFile) {
    testsupport::TempFolder folder("scenario-folder");
    Scenario s;
    std::string err;
    EXPECT_FALSE(s.load(folder.dir(), &err));
    EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
    EXPECT_FALSE(s.load(folder / "missing.txt", &err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

TEST(Scenario, NumbersAreWholeTextFiniteDecimals) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(s.parse("1e1 key back\n.5 key back\n2. key back\n+3 down -4 -0.5 1e2\n", &err)) << err;
    ASSERT_EQ(s.steps.size(), 4u);
    // Sorted by value, the times .5, 2., +3 and 1e1 become 0.5, 2, 3 and 10, so the line written
    // first ends up last.
    EXPECT_DOUBLE_EQ(s.steps[0].time, 0.5);
    EXPECT_DOUBLE_EQ(s.steps[1].time, 2);
    EXPECT_DOUBLE_EQ(s.steps[2].time, 3);
    EXPECT_EQ(s.steps[2].id, -4);
    EXPECT_FLOAT_EQ(s.steps[2].y, 100);
    EXPECT_DOUBLE_EQ(s.steps[3].time, 10);
}

TEST(Scenario, MenuKeyAndNumericCodes) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(s.parse("0 key menu\n0 key 42\n", &err)) << err;
    EXPECT_EQ(s.steps[0].id, 18);
    EXPECT_EQ(s.steps[1].id, 42);
}
