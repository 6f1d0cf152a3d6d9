// Compiled into every test executable: registers the layer the executable
// tests, and through it every layer below. tests/CMakeLists.txt names the
// layer's header and register function.
#include "support/LibrariesFixture.h"

#include ZELLY_TEST_REGISTER_HEADER

namespace testsupport {

void registerLibraries() { ZELLY_TEST_REGISTER_FUNCTION(); }

} // namespace testsupport
