// The town map's dialogs over a garbled layout: the input stands for the
// layout of the minimap, the build shop, the delete dialog and the
// achievements board (and the shop's popup question); each
// dialog that can be made is shown, answered and closed on the virtual
// clock, and afterwards the popup-open flag must be clear again.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "LayoutFuzzSupport.h"
#include "core/GameManager.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "core/P006.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "map/MapLibrary.h"
#include "map/P004.h"
#include "map/P005.h"
#include "map/P007.h"
#include "map/P008.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"

namespace {

// Sets up one running scene for the whole process, then takes each input through the dialogs in
// turn on a fresh host layer. The same bytes are written to five layout paths, so every dialog is
// built from the same text. The blocks share the director's clock, the game manager and the stored
// values, and a dialog that cannot be made is skipped without ending the input. The host is
// removed at the end so that the next input starts on an empty scene.
eng::Scene* dialogScene() {
    static eng::Scene* s = [] {
        registerGameLibraries();
        fuzz::useNullBackend();
        const std::string& dir = fuzz::scratch();
        std::error_code error;
        // With the error_code form a failure is reported instead of thrown, and a folder left by
        // an earlier run is no error.
        std::filesystem::create_directories(dir + "game/json", error);
        eng::FileUtils::getInstance()->setSearchPaths({dir});
        eng::UserDefault::setStorePath(dir);
        eng::UserDefault::getInstance()->setWriteThrough(false);
        eng::Scene* sc = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(sc);
        eng::Director::getInstance()->advance(0);
        return sc;
    }();
    return s;
}

// Time passes in ticks of 0.1 seconds instead of one jump, so actions and delayed calls get frames
// in between; run(0.3f) makes three steps.
void run(float seconds) {
    eng::Director* d = eng::Director::getInstance();
    for (float t = 0; t < seconds; t += 0.1f) d->advance(0.1f);
}

void requireFlagClear() {
    if (GameManager::getInstance()->getHavePop()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Scene* scene = dialogScene();
    const std::string& dir = fuzz::scratch();
    for (const char* file : {P004::kLayout, P005::kLayout, P006::kLayout, P007::kLayout, P008::kLayout})
        if (!fuzz::writeFile(dir + file, data, size)) return 0;
    // The paths are the same for each input while their contents change, so entries cached earlier
    // must go before a layout is loaded.
    eng::FileUtils::getInstance()->purgeCachedEntries();
    YKLayer* host = YKLayer::create();
    scene->addChild(host);

    // The length picks the arguments: 25 bytes give 3 and 25, and the remainder stays within 0 to
    // 10.
    if (P007* dialog = P007::create(2, static_cast<int>(size % 11), static_cast<int>(size))) {
        dialog->setDeleteCallBack([](int) {});
        if (dialog->show(host, 9999)) {
            run(0.3f);
            dialog->onBgButtonClick(nullptr, nullptr);
            dialog->onYesButtonClick(nullptr, nullptr);
            run(1.0f);
        }
        // Checked even when show refused, because a failed show must not leave the flag set
        // either.
        requireFlagClear();
    }

    if (P004* minimap = P004::create(host)) {
        minimap->setHideCallBack([](bool) {});
        minimap->show();
        run(1.0f);
        minimap->updateTips(0);
        minimap->onSkipClick(nullptr, nullptr);
        minimap->onBgClick(nullptr, nullptr);
        run(1.5f);
        requireFlagClear();
    }

    // Gives 0 to 39 hearts, so both an empty purse and a filled one reach the shop; 85 bytes give
    // 5.
    GameManager::getInstance()->setHeartCount(static_cast<int>(size % 40));
    if (P005* shop = P005::create(host, 4)) {
        shop->setOnBuyClick([](eng::Node*, int, int) {});
        shop->show();
        run(2.0f);
        // Cards are numbered from 1 and kCards is included, unlike the board's slots below, which
        // start at 0.
        for (int n = 1; n <= P005::kCards; ++n) {
            if (YKLayer* card = shop->getCard(n)) {
                shop->onSubItemTouchAble(card, nullptr);
                shop->onSubItemTouchEnd(card, nullptr);
                run(0.3f);
            }
        }
        shop->showConfirmDialog(shop->getChosenCard());
        shop->onYesClick(nullptr, nullptr);
        shop->hide(nullptr, false);
        run(2.0f);
        requireFlagClear();
    }

    // Ranges from -1 to 12 and is stored before the board is created; 28 bytes give -1, as the
    // subtraction is done on a signed int.
    eng::UserDefault::getInstance()->setIntegerForKey(P008::kLastAchievementKey, static_cast<int>(size % 14) - 1);
    if (P008* board = P008::create(host)) {
        board->show();
        run(0.8f);
        for (int slot = 0; slot < P008::kSlots; ++slot) {
            if (YKSprite* gem = board->getGem(slot)) {
                if (board->onGemTouchAble(gem, nullptr)) board->onGemTouchEnded(gem, nullptr);
                run(0.7f);
            }
        }
        board->hide();
        // The second call comes before any frame has passed, so closing must bear being repeated
        // while the first is still under way.
        board->hide();
        run(1.5f);
        requireFlagClear();
    }

    host->removeFromParent();
    eng::Director::getInstance()->advance(0);
    fuzz::clearLayoutCaches();
    return 0;
}
