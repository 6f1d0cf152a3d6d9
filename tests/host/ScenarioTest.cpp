#include <gtest/gtest.h>

#include "Scenario.h"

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
    ASSERT_EQ(s.steps.size(), 5u);
    EXPECT_EQ(s.steps[0].kind, Step::Kind::Down);
    EXPECT_EQ(s.steps[1].kind, Step::Kind::Move);
    EXPECT_FLOAT_EQ(s.steps[1].x, -3.5f);
    EXPECT_EQ(s.steps[2].kind, Step::Kind::Up);
    EXPECT_EQ(s.steps[3].kind, Step::Kind::Key);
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
    };
    for (const auto& c : cases) {
        Scenario s;
        std::string err;
        EXPECT_FALSE(s.parse(c.text, &err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(Scenario, MenuKeyAndNumericCodes) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(s.parse("0 key menu\n0 key 42\n", &err)) << err;
    EXPECT_EQ(s.steps[0].id, 18);
    EXPECT_EQ(s.steps[1].id, 42);
}
