// The town map's minimap: opened from the heart bar's button with the
// heads-up buttons moved away, and what follows when it has slid out.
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
        return;
    }
    buttonInScreen();
}
