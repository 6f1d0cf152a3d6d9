#pragma once
// The town map dialogs as the player meets them: the game-core fixture
// (assets on the search path, a fresh key-value store, English) with the
// platform bridge started on a fake Java side, the sound engine up, the game
// progress over the pack's town map, and a game scene of the map's number
// running on the virtual clock for the dialogs to open on. Helpers tap
// layout nodes by their middle or by a point of their own space, press BACK,
// and write what the screen shows as a PNG into <build>/test-pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DialogInput.h"
#include "core/Common.h"
#include "core/CoreFixture.h"
#include "core/FakeJavaSide.h"
#include "core/GameManager.h"
#include "core/GameScenes.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/Event.h"
#include "engine/events/TouchInput.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "nodes/YKBase.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"
#include "support/OffscreenSurface.h"

class MapDialogsFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Pictures copied for tap tests and screen pictures are drawn offscreen;
        // the director itself draws no frames.
        surface = testsupport::offscreenSurface(64, 64);
        renderer = std::make_unique<eng::Renderer>();
        java.install();
        YKPlatform::start("", 0);
        eng::AudioEngine::lazyInit();
        progress = GameManager::getInstance();
        progress->initCommon();
        map = coretest::TestGameScene::create(kGameNumberMap);
        ASSERT_NE(map, nullptr);
        runScene(coretest::sceneOf(map));
    }

    void TearDown() override {
        CoreFixture::TearDown();
        renderer.reset();
    }
    static bool hasGL() { return testsupport::offscreenSurface(64, 64)->hasGL(); }

    // The day's draw with a seed (not the first day unless asked).
    void drawDay(unsigned seed, bool firstDay = false) {
        eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, firstDay);
        std::srand(seed);
        progress->initNewDay();
    }

    static eng::Vec2 middleOf(eng::Node* node) { return dialoginput::middleOf(node); }
    // A point of a node's own space on the screen.
    static eng::Vec2 worldOf(eng::Node* node, const eng::Vec2& local) { return node->convertToWorldSpace(local); }
    void tapAt(const eng::Vec2& p, int id = 1) { dialoginput::tapAt(p, [this] { frame(); }, id); }
    void tapNode(eng::Node* node, int id = 1) { tapAt(middleOf(node), id); }
    // A drag from `from` to `to` in steps, lifted at the end.
    void dragFromTo(const eng::Vec2& from, const eng::Vec2& to, int steps = 10, int id = 1) {
        eng::TouchInput::began(id, from);
        frame();
        for (int i = 1; i <= steps; ++i) {
            eng::TouchInput::moved(id, from + (to - from) * (static_cast<float>(i) / steps));
            frame();
        }
        eng::TouchInput::ended(id, to);
        frame();
    }
    void pressBack() {
        dialoginput::pressBackKey();
        frame();
    }
    // Whether a modal dialog stands on the map scene at the z-order.
    bool dialogOnScene(int zOrder) const {
        for (eng::Node* child : map->getChildren())
            if (dynamic_cast<QMModalDialog*>(child) && child->getLocalZOrder() == zOrder) return true;
        return false;
    }
    static bool played(const char* key) { return Common::sound().findConParam(key) != nullptr; }
    static void forgetSounds() { Common::sound().forgetAll(); }
    bool havePop() const { return progress->getHavePop(); }

    // Draws the running scene at the design size and writes it as a PNG into
    // the build's folder of test pictures (<build>/test-pictures). The path
    // written, or "" without GL.
    std::string savePicture(const std::string& name) {
        if (!hasGL()) return "";
        const std::filesystem::path folder(ZELLY_TEST_PICTURES_DIR);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / name).string();
        eng::RenderTexture* target =
            eng::RenderTexture::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
        if (!target) return "";
        target->retain();
        target->setRenderer(renderer.get());
        target->beginWithClear(0.55f, 0.75f, 0.55f, 1);
        target->visitNode(director->getRunningScene());
        target->end();
        renderer->render();
        const bool saved = target->saveToFile(path, false);
        target->release();
        return saved ? path : "";
    }

    eng::RenderBackend* surface = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    FakeJavaSide java;
    GameManager* progress = nullptr;
    coretest::TestGameScene* map = nullptr;
};

// Skips a test that reads the pixels of pictures when GL cannot start here.
#define MAPTEST_REQUIRE_GL()                                                              \
    do {                                                                                  \
        if (!MapDialogsFixture::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context here";     \
    } while (0)
