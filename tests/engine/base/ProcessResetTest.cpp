/*
 * Checks the registry that keeps values by name in order of first registration, and the
 * process-wide list of reset functions, which runs in the reverse of that order. The reset list
 * outlives each test, so the tests register under a "test." prefix and leave harmless functions
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ProcessReset.h"
#include "engine/base/Registry.h"
#include "support/EngineFixture.h"

namespace {

// What the resets below ran, in order (a static: the reset list outlives the test).
std::vector<std::string>& ran() {
    static std::vector<std::string> v;
    return v;
}

// The list is shared by the whole process, so a test compares just the names under its own prefix.
std::vector<std::string> namesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : eng::processResetNames())
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    return out;
}

TEST(RegistryTest, KeepsFirstRegistrationOrderAndReplacesInPlace) {
    eng::Registry<int> r;
    EXPECT_TRUE(r.add("a", 1));
    EXPECT_TRUE(r.add("b", 2));
    EXPECT_FALSE(r.add("a", 3));  // replaced, still first
    EXPECT_EQ(r.names(), (std::vector<std::string>{"a", "b"}));
    // The pointer is dereferenced next, so a missing entry has to end the test here.
    ASSERT_NE(r.find("a"), nullptr);
    EXPECT_EQ(*r.find("a"), 3);
    EXPECT_EQ(r.find("c"), nullptr);
    EXPECT_TRUE(r.remove("a"));
    EXPECT_FALSE(r.contains("a"));
    EXPECT_EQ(r.size(), 1u);
}

class ProcessResetTest : public eng::EngineTest {};

TEST_F(ProcessResetTest, RunsInReverseOrderOfFirstRegistrationAndReplacesByName) {
    ran().clear();
    eng::addProcessReset("test.lower", [] { ran().push_back("lower"); });
    eng::addProcessReset("test.higher", [] { ran().push_back("higher"); });
    // Added again: the new function, in the old place.
    eng::addProcessReset("test.lower", [] { ran().push_back("lower again"); });
    // Names are listed in the order they run: the one first added last comes first.
    EXPECT_EQ(namesStartingWith("test."), (std::vector<std::string>{"test.higher", "test.lower"}));
    eng::resetProcessState();
    EXPECT_EQ(ran(), (std::vector<std::string>{"higher", "lower again"}));
    // Running again runs the same list again.
    eng::resetProcessState();
    // The record is not cleared in between, so two runs of two functions make four entries.
    EXPECT_EQ(ran().size(), 4u);
    // Empty functions take over both names, so later resets in this process no longer write to the
    // record.
    eng::addProcessReset("test.lower", [] {});
    eng::addProcessReset("test.higher", [] {});
}

TEST_F(ProcessResetTest, StateLeftBehindIsGoneAfterTheReset) {
    eng::Director::getInstance()->setAnimationInterval(1.0 / 10.0);
    eng::Clock::advance(5);
    // One call has to undo both changes: the clock goes back to 0 and stays virtual, and the frame
    // interval returns to 1/60.
    eng::resetProcessState();
    EXPECT_DOUBLE_EQ(eng::Clock::now(), 0.0);
    EXPECT_TRUE(eng::Clock::isVirtual());
    EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
}

} // namespace
