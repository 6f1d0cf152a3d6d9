#pragma once
// The fixture of the core's scene tests: the core fixture (assets, a fresh
// store, English), the test Java side over the bridge (the channel and device
// answers the test sets, every request recorded), the platform bridge started
// as the launch starts it, and map characters made from the pack's character
// layouts.
#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "LayoutCharacters.h"
#include "platform/YKPlatform.h"

class SceneFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
        characters.install();
    }
    FakeJavaSide java;
    LayoutCharacterServices characters;
};
