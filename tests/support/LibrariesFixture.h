#pragma once
// The base of every fixture: each test starts with every layer registered
// (hooks installed, resets listed) and ends with one reset of all
// process-wide state, so that whatever a test leaves behind cannot reach the
// next one.
#include <gtest/gtest.h>

namespace testsupport {

// Registers the layers the test executable stands on, lowest first: the
// register function of the executable's own layer (which registers the layers
// below it). Each test executable defines it in tests/support/suite/.
void registerLibraries();

class LibrariesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace testsupport
