#pragma once
// The fixture of the core's scene tests: the core fixture (assets, a fresh
// store, English), the test Java side over the bridge (the channel and device
// answers the test sets, every request recorded), the platform bridge started
// as the launch starts it, and map characters made from the pack's character
// layouts.
#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "LayoutCharacters.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKPlatform.h"

class SceneFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
        characters.install();
    }
    // The layer of that class in the running scene, or null.
    template <class T>
    static T* runningLayer() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!running) return nullptr;
        for (eng::Node* child : running->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    FakeJavaSide java;
    LayoutCharacterServices characters;
};
