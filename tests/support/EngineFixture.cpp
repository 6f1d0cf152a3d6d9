/*
 * Puts clock and director into a known state before each test and drives frames through the
 * director.
 */
#include "support/EngineFixture.h"


namespace eng {

void EngineTest::SetUp() {
    LibrariesTest::SetUp();
    // A fixed start on the virtual clock makes time depend on the frames a test runs.
    Clock::reset(kEpochMillis);
    Clock::setVirtual(true);
    Director* d = Director::getInstance();
    d->setFrameSize(kDesignWidth, kDesignHeight);
    d->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::NO_BORDER);
    d->setAnimationInterval(1.0 / 60.0);
}

void EngineTest::TearDown() { LibrariesTest::TearDown(); }

void EngineTest::advance(float dt) { director()->advance(dt); }

void EngineTest::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) director()->advance(kFrame);
}

void EngineTest::runFor(double seconds) { director()->runFor(seconds); }

Scene* EngineTest::runScene(Scene* scene) {
    if (!scene) scene = Scene::create();
    Director* d = director();
    // A director already running a scene needs a replacement; otherwise the scene starts the
    // director.
    if (d->getRunningScene()) {
        d->replaceScene(scene);
    } else {
        d->runWithScene(scene);
    }
    d->advance(0);
    return d->getRunningScene();
}

} // namespace eng
