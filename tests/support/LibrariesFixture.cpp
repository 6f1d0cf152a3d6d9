#include "support/LibrariesFixture.h"

#include "engine/base/ProcessReset.h"

namespace testsupport {

void LibrariesTest::SetUp() {
    // A clean start also after a test that used no fixture; then the layers
    // register, so that the seams they fill stay filled for the test (a reset
    // puts a seam back to its lower layer's default).
    eng::resetProcessState();
    registerLibraries();
}

void LibrariesTest::TearDown() { eng::resetProcessState(); }

} // namespace testsupport
