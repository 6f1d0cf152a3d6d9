#pragma once
// The base of every fixture: each test starts with every layer registered
// (hooks installed, resets listed) and ends with one reset of all
// process-wide state, so that whatever a test leaves behind cannot reach the
// next one.
#include <gtest/gtest.h>

namespace testsupport {

// Registers every layer, lowest first (registerGameLibraries).
void registerLibraries();

class LibrariesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace testsupport
