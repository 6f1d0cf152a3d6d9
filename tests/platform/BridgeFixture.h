#pragma once
// The bridge tests run against the host's Java side on a real JVM (started
// once for the whole program, on the test thread, which is the engine's main
// thread, and attached again for every test). Each test starts with the
// layers registered after the process reset (the bridge state, the Java side's
// record and script at their start), a key-value store in a folder of its own
// and the audio engine started.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "platform/YKJavaSide.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace bridgetest {

// Starts the JVM (once) and attaches the bridge (after every reset); false when no JVM can start here.
bool javaReady();

#define REQUIRE_JAVA()                                                              \
    do {                                                                            \
        if (!bridgetest::javaReady()) GTEST_SKIP() << "no JVM on this machine";       \
    } while (0)

// Custom events seen by name, with the text (or int) their value held.
struct Posted {
    std::string name;
    std::string text;   // the engine value's text, or the C text for "qmMoreGameEvent"
    bool hasValue = false;
    double at = 0;      // engine clock seconds since the test began
};

class BridgeTest : public eng::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The calls the Java side recorded in this test.
    static std::vector<YKJavaSide::Call> calls() { return YKJavaSide::calls(); }
    static YKJavaSide::Call lastCall();
    // The host's frame: the bridge's pump (the Java side delivers its answers), then a frame of dt.
    void frame(float dt = kFrame);
    // A new run of the app on the same key-value store: every process-wide
    // state back at its start (the process reset), the layers registered, the
    // Java side attached again, a new scene.
    void restart();
    // Listens for a custom event; every post lands in `_posted`.
    void listen(const std::string& name, bool valueIsCText = false);
    double now() const;

    void startRun();

    std::unique_ptr<testsupport::TempFolder> _store;
    std::string _storeDir;
    std::vector<Posted> _posted;
    double _startTime = 0;
};

} // namespace bridgetest
