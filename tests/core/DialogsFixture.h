#pragma once
// The dialogs of the game's frame as the player meets them: the core fixture
// with the fake Java side installed, the bridge started and the audio engine
// up, and helpers to tap nodes, press BACK, find the open dialogs and ask
// what sounded.
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "core/Common.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/TouchInput.h"
#include "nodes/YKUtils.h"
#include "platform/QMModalDialog.h"
#include "platform/YKPlatform.h"
#include "support/GLScene.h"

class DialogsFixture : public CoreFixture {
protected:
    static constexpr int kAnalyticsAction = 43;
    static constexpr int kHideBannerAction = 13;

    void SetUp() override {
        CoreFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
        eng::AudioEngine::lazyInit();
    }

    static void pressBack() {
        eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    }
    // A BACK press after the 800 ms that every catcher shares.
    static void pressBackLater() {
        advanceMs(900);
        pressBack();
    }
    // A point of the node's own space, in the window.
    static eng::Vec2 worldOf(eng::Node* node, const eng::Vec2& local) { return node->convertToWorldSpace(local); }
    // Taps the middle of the node's content (or the point of its own space).
    static void tapNode(eng::Node* node, int id = 1) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        tap(id, worldOf(node, eng::Vec2(size.width / 2, size.height / 2)));
    }
    static void tapNodeAt(eng::Node* node, const eng::Vec2& local, int id = 1) {
        ASSERT_NE(node, nullptr);
        tap(id, worldOf(node, local));
    }

    // The contents of kind T of the modal dialogs showing under the parent.
    template <typename T>
    static std::vector<T*> openDialogs(eng::Node* parent) {
        std::vector<T*> out;
        if (!parent) return out;
        for (eng::Node* child : parent->getChildren())
            if (auto* dialog = dynamic_cast<QMModalDialog*>(child))
                if (auto* content = dynamic_cast<T*>(dialog->getContentNode()))
                    if (dialog->isShowing()) out.push_back(content);
        return out;
    }

    static const ConParam* record(const char* key) { return Common::sound().findConParam(key); }
    // The key was played and sounds now.
    static bool sounding(const char* key) {
        const ConParam* r = record(key);
        return r && r->audioId >= 0 && YKUtils::isEffectPlaying(r->audioId);
    }
    // The key was played since the sounds were last forgotten (a scene change
    // stops every effect at once, so what it cut short counts too).
    static bool played(const char* key) {
        const ConParam* r = record(key);
        return r && r->audioId >= 0;
    }
    // Forgets what sounded (records and playing effects).
    static void forgetSounds() { Common::sound().releaseAll(); }

    // GL drawing from here on (the director gets a renderer, so pictures can
    // be drawn into images); false when this machine has no GL context.
    bool drawWithGL() {
        if (!testsupport::GLSceneTest::hasGL()) return false;
        director->setRenderer(&renderer);
        return true;
    }

    // The analytics events sent, "name" or "name,value".
    std::vector<std::string> analytics() const { return java.sent(kAnalyticsAction); }

    FakeJavaSide java;
    eng::Renderer renderer;
};
