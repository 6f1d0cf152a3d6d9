#include "support/LibrariesFixture.h"

#include "engine/base/ProcessReset.h"

namespace testsupport {

void LibrariesTest::SetUp() {
    registerLibraries();
    // Also a clean start after a test that used no fixture.
    eng::resetProcessState();
}

void LibrariesTest::TearDown() { eng::resetProcessState(); }

} // namespace testsupport
