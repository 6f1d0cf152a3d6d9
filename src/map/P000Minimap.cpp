// The town map's minimap: opened from the heart bar's button with the
// heads-up buttons moved away, and what follows when it has slid out.
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "map/P000.h"
#include "map/P004.h"

void P000::onMiniMapCallback(eng::Node*, YKTouchEvent*) {
    buttonOutScreen();
    P004* minimap = P004::create(this);
    if (!minimap) {
        // No minimap to slide out: the buttons come straight back.
        eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", "onMiniMapCallback", "no minimap");
        buttonInScreen();
        return;
    }
    minimap->setHideCallBack([this](bool skip) { onMinimapHideback(skip); });
    minimap->show();
}

void P000::onMinimapHideback(bool skip) {
    if (skip) {
        showNewDayQuestion(NewDayAsker::Minimap);
        // The question brings the buttons back when it is answered; a
        // question that did not open must not leave them off screen.
        if (GameManager::getInstance()->getHavePop()) return;
    } else {
        showAchievement();
    }
    buttonInScreen();
}
