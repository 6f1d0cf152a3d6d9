// The "platform" demo: a scene with its toolbar (back and music buttons), an
// open popup menu in the top-left corner and an open modal dialog whose OK
// and close buttons close it. BACK presses the dialog's close button first,
// then the menu's home button (the menu is drawn above the toolbar), which
// like the back button asks the Java side to quit (action 16).
#include "PlatformDemo.h"

#include "DemoSupport.h"

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMToolbar.h"

namespace host {
namespace {

const char* const kTag = "demo";

class PlatformDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        auto* scene = newDemoScene(eng::Color4B(90, 170, 235, 255), eng::Color4B(120, 200, 110, 255));
        const eng::Size win = director->getWinSize();
        if (eng::Label* title = addLabel(scene, "Zelly town", 72, eng::Vec2(win.width / 2, win.height - 110)))
            title->setColor(eng::Color3B(255, 250, 230));

        // The scene's toolbar: BACK presses its back button.
        QMToolbar* toolbar = QMToolbar::create([](eng::Node* node, YKTouchEvent*) {
            eng::logPrint(eng::LOG_INFO, kTag, "toolbar button %d", node->getTag());
            if (node->getTag() == QMToolbar::TAG_BACK) YKUtils::callaction_void(16, "");
        });
        toolbar->addButton("demo/platform/back.png", win.width - 70, win.height - 70, QMToolbar::TAG_BACK, 1, nullptr,
                           nullptr, 0, 0);
        toolbar->addButton(QMToolbar::DEFAULT_MUSIC_ON, win.width - 180, win.height - 70, QMToolbar::TAG_MUSIC, 0.8f,
                           nullptr, nullptr, 0, 0);
        scene->addChild(toolbar, 1);

        // The popup menu: home in the row, camera and rating in the column.
        QMPopupMenu* menu = QMPopupMenu::create([](eng::Node* node, YKTouchEvent*) {
            eng::logPrint(eng::LOG_INFO, kTag, "menu button %d", node->getTag());
            if (node->getTag() == QMToolbar::TAG_HOME) YKUtils::callaction_void(16, "");
        });
        menu->setMainButton("demo/platform/menu.png", 64, win.height - 64, QMToolbar::TAG_MENU, 1, nullptr, nullptr, 10,
                            0);
        menu->addHorizontalButton("demo/platform/home.png", QMToolbar::TAG_HOME, 1, nullptr, nullptr, 0);
        menu->addVerticalButton("demo/platform/camera.png", 109, 1, nullptr, nullptr, 0);
        menu->addVerticalButton("demo/platform/rate.png", 110, 1, nullptr, nullptr, 0);
        scene->addChild(menu, 2);

        // The dialog: a panel with a text, an OK button and a close button.
        YKLayer* panel = YKLayer::create();
        panel->setContentSize(eng::Size(560, 360));
        panel->setIgnoreAnchorPointForPosition(false);
        panel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        panel->setPosition(win.width / 2, win.height / 2 - 30);
        if (YKSprite* back = YKSprite::create("demo/platform/panel.png")) {
            back->setPosition(280, 180);
            panel->addChild(back);
        }
        if (eng::Label* text = eng::Label::createWithSystemFont("Well done, Zelly!", "Arial", 46)) {
            text->setColor(eng::Color3B(90, 60, 40));
            text->setPosition(280, 230);
            panel->addChild(text);
        }
        QMModalDialog* dialog = QMModalDialog::create(panel, true);
        auto closeDialog = [dialog](eng::Node*, YKTouchEvent*) { dialog->close(-1); };
        if (YKButton* ok = YKButton::create("demo/platform/ok.png")) {
            ok->setPosition(280, 90);
            ok->setTitleSystemFont("OK", "Arial", 34, eng::Color3B::WHITE);
            ok->setOnClick(closeDialog);
            panel->addChild(ok);
        }
        if (YKButton* close = YKButton::create("demo/platform/close.png")) {
            close->setTag(QMModalDialog::TAG_CLOSE);
            close->setPosition(540, 340);
            close->setOnClick(closeDialog);
            panel->addChild(close);
        }
        dialog->setOnDialogClose([](QMModalDialog*) { eng::logPrint(eng::LOG_INFO, kTag, "dialog closed"); });
        scene->addChild(dialog, 3);

        director->runWithScene(scene);
        menu->openMenu(false);
        dialog->show(QMModalDialogAnimationPop);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace

eng::ApplicationDelegate* createPlatformDemo() { return new PlatformDemo(); }

} // namespace host
