// Built-in demo scenes the host can run in place of the game (--demo NAME).
#include <string>

#include "HostRunner.h"
#include "core/AppDelegateFactory.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "nodes/YKButton.h"
#include "nodes/YKSprite.h"

namespace host {
namespace {

// A demo: the game's design size at 60 frames a second, one scene that build() fills.
class Demo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        auto* scene = eng::Scene::create();
        build(scene, director->getWinSize());
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

protected:
    virtual void build(eng::Scene* scene, const eng::Size& win) = 0;
};

// "pictures": sprites, a button with a title and a click counter, and labels in
// the system font and a bitmap font over a gradient.
class PicturesDemo : public Demo {
protected:
    void build(eng::Scene* scene, const eng::Size& win) override {
        scene->addChild(eng::LayerGradient::create(eng::Color4B(90, 170, 235, 255), eng::Color4B(120, 200, 110, 255)));

        auto* title = eng::Label::createWithSystemFont("Zelly town", "Arial", 72);
        if (title) {
            title->setPosition(win.width / 2, win.height - 110);
            title->setColor(eng::Color3B(255, 250, 230));
            scene->addChild(title);
        }

        const char* pictures[] = {"demo/sprite_red.png", "demo/sprite_blue.png", "demo/sprite_red.png"};
        for (int i = 0; i < 3; ++i) {
            YKSprite* s = YKSprite::create(pictures[i]);
            if (!s) continue;
            s->setPosition(win.width / 2 + (i - 1) * 220.f, win.height / 2 + 60);
            s->setScale(1.5f);
            s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, i == 1 ? -360.f : 360.f)));
            scene->addChild(s);
        }

        auto* counter = eng::Label::createWithBMFont("fonts/numred.fnt", "0");
        if (counter) {
            counter->setPosition(win.width / 2 + 180, 180);
            counter->setScale(1.5f);
            scene->addChild(counter);
        }

        YKButton* button = YKButton::create("demo/button.png");
        if (button) {
            button->setPosition(win.width / 2 - 60, 180);
            button->setSelectedSpriteSuffix("_", "press", false);
            button->setTitleSystemFont("Tap me", "Arial", 30, eng::Color3B::WHITE);
            button->setOnClick([this, counter](eng::Node*, YKTouchEvent*) {
                ++_clicks;
                eng::logPrint(eng::LOG_INFO, "demo", "button clicked %d", _clicks);
                if (counter) counter->setString(std::to_string(_clicks));
            });
            scene->addChild(button);
        }
    }

private:
    int _clicks = 0;
};

// "particles": the particle lists found on the search paths (run it with
// --assets pointing at a folder of them, such as the real sample lists), each
// in its own quarter of a dark sky; effects that end start again every 1.5 s.
class ParticlesDemo : public Demo {
protected:
    void build(eng::Scene* scene, const eng::Size& win) override {
        scene->addChild(eng::LayerGradient::create(eng::Color4B(10, 14, 40, 255), eng::Color4B(40, 20, 60, 255)));
        const char* lists[] = {"Phoenix.plist", "SpinningPeas.plist", "qipao01.plist", "magic.plist"};
        const eng::Vec2 places[] = {{0.25f, 0.62f}, {0.75f, 0.62f}, {0.25f, 0.18f}, {0.75f, 0.32f}};
        int shown = 0;
        for (int i = 0; i < 4; ++i) {
            eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::create(lists[i]);
            if (!ps) continue;
            ps->setPosition(win.width * places[i].x, win.height * places[i].y);
            if (ps->getDuration() >= 0) {
                ps->schedule([ps](float) { ps->resetSystem(); }, 1.5f, "again");
            }
            scene->addChild(ps);
            ++shown;
        }
        if (shown == 0) eng::logPrint(eng::LOG_WARN, "demo", "no particle list found; pass --assets DIR");
    }
};

} // namespace

eng::ApplicationDelegate* createDelegateFor(const std::string& demo) {
    if (demo.empty()) return createApplicationDelegate();
    if (demo == "pictures") return new PicturesDemo();
    if (demo == "particles") return new ParticlesDemo();
    return nullptr;
}

} // namespace host
