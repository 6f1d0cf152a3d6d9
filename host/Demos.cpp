// Built-in demo scenes the host can run in place of the game (--demo NAME).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "DemosLayouts.h"
#include "DemosEffects.h"
#include "DemosDialogs.h"
#include "DemosScenes.h"
#include "DemosSkeletons.h"
#include "DemoSupport.h"
#include "HostRunner.h"
#include "PlatformDemo.h"
#include "TilesetPictures.h"
#include "core/AppDelegateFactory.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "nodes/YKButton.h"
#include "nodes/YKSprite3D.h"
#include "nodes/YKSprite.h"

namespace host {
namespace {

// "pictures": sprites, a button with a title and a click counter, and labels in
// the system font and a bitmap font over a gradient.
class PicturesDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        auto* scene = newDemoScene(eng::Color4B(90, 170, 235, 255), eng::Color4B(120, 200, 110, 255));
        // Read only after newDemoScene has set the design resolution, because the positions below
        // are worked out from this size.
        const eng::Size win = director->getWinSize();
        if (auto* title = addLabel(scene, "Zelly town", 72, eng::Vec2(win.width / 2, win.height - 110)))
            title->setColor(eng::Color3B(255, 250, 230));

        const char* pictures[] = {"demo/sprite_red.png", "demo/sprite_blue.png", "demo/sprite_red.png"};
        for (int i = 0; i < 3; ++i) {
            YKSprite* s = YKSprite::create(pictures[i]);
            // A picture that cannot be loaded leaves a gap: the others keep their places, since
            // each position comes from i and not from a count of sprites made.
            if (!s) continue;
            // i - 1 runs over -1, 0 and 1, so the sprites stand 220 to the left of the middle, on
            // it, and 220 to the right.
            s->setPosition(win.width / 2 + (i - 1) * 220.f, win.height / 2 + 60);
            s->setScale(1.5f);
            // One full turn takes 2 seconds; the middle sprite (i == 1) turns the opposite way
            // from its neighbours.
            s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, i == 1 ? -360.f : 360.f)));
            scene->addChild(s);
        }

        auto* counter = eng::Label::createWithBMFont("fonts/numred.fnt", "0");
        // The counter may be null without its font. The button is still made and still counts its
        // clicks in the log, which is why the click handler tests the pointer again.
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
            // The handler keeps plain pointers to this delegate and to the counter, and retains
            // neither. The counter is a child of the same scene as the button; the delegate has to
            // outlive that scene.
            button->setOnClick([this, counter](eng::Node*, YKTouchEvent*) {
                ++_clicks;
                eng::logPrint(eng::LOG_INFO, "demo", "button clicked %d", _clicks);
                // The label is rewritten from the total and not increased by itself, so it cannot
                // drift from the number in the log.
                if (counter) counter->setString(std::to_string(_clicks));
            });
            scene->addChild(button);
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    // Starts at 0 to agree with the "0" the counter label is created with.
    int _clicks = 0;
};

// "sprite3d": the 3D test model, turned towards the viewer, spinning its cube
// and waving its arm, with its touch box drawn as a green wire cube. A tap on
// the model counts on the label.
class Sprite3DDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        auto* scene = newDemoScene(eng::Color4B(40, 60, 110, 255), eng::Color4B(90, 120, 160, 255));
        const eng::Size win = director->getWinSize();
        addLabel(scene, "3D sprite", 56, eng::Vec2(win.width / 2, win.height - 80));
        // Null without the system font; the tap handler below tests it before writing the new
        // count.
        eng::Label* taps = addLabel(scene, "taps: 0", 36, eng::Vec2(win.width / 2, 70));
        YKSprite3D* model = YKSprite3D::create("demo/box3d.glb", nullptr);
        if (model) {
            model->setPosition(win.width / 2 - 120, win.height / 2);
            model->setScale(110);
            // Depth gets the same factor of 110 through its own call, so that the model keeps its
            // proportions on all three axes.
            model->setScaleZ(110);
            model->setRotation3D(eng::Vec3(15, -25, 0));
            model->playAnimation("", "spin", 0, 0, 0, false);
            model->playAnimation("", "wave", 0, 0, 0, false);
            model->setDebugDrawEnabled(true);
            // Holds this delegate and the label by plain pointer, so both must live as long as the
            // model can be tapped.
            model->setOnClick([this, taps](eng::Node*, YKTouchEvent*) {
                ++_taps;
                eng::logPrint(eng::LOG_INFO, "demo", "model tapped %d", _taps);
                if (taps) taps->setString("taps: " + std::to_string(_taps));
            });
            scene->addChild(model);
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    int _taps = 0;
};

// "particles": the particle lists found on the search paths (run it with
// --assets pointing at a folder of them, such as the real sample lists), each
// in its own quarter of a dark sky; effects that end start again every 1.5 s.
class ParticlesDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        auto* scene = newDemoScene(eng::Color4B(10, 14, 40, 255), eng::Color4B(40, 20, 60, 255));
        const eng::Size win = director->getWinSize();
        const char* lists[] = {"Phoenix.plist", "SpinningPeas.plist", "qipao01.plist", "magic.plist"};
        // Fractions of the window, matched to the lists by index: the first effect stands a
        // quarter of the way across and 62 % of the way up.
        const eng::Vec2 places[] = {{0.25f, 0.62f}, {0.75f, 0.62f}, {0.25f, 0.18f}, {0.75f, 0.32f}};
        int shown = 0;
        for (int i = 0; i < 4; ++i) {
            eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::create(lists[i]);
            // A list that is not on the search paths is passed over; its place stays empty and it
            // does not count as shown.
            if (!ps) continue;
            ps->setPosition(win.width * places[i].x, win.height * places[i].y);
            // A negative duration marks an effect that runs without end, which needs no restart.
            if (ps->getDuration() >= 0) {
                // The timer hangs on the system it restarts, so the captured pointer is used from
                // that system's own schedule. The 1.5 s run from timer call to timer call,
                // whatever the effect's length: an effect of 2 s is started afresh before it has
                // played out.
                ps->schedule([ps](float) { ps->resetSystem(); }, 1.5f, "again");
            }
            scene->addChild(ps);
            ++shown;
        }
        // With no list found the scene still runs and shows the bare gradient, so the log is the
        // place that tells why.
        if (shown == 0) eng::logPrint(eng::LOG_WARN, "demo", "no particle list found; pass --assets DIR");
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// "tmx": a sample tile map of shared/realdata (sewers.tmx, or the file named by
// ZELLY_TMX_DEMO_MAP) scaled to fit the screen, with stand-in tileset pictures
// and its objects outlined.
std::string demoMapFile() {
    // The first source that is set wins: a full file name from the environment, then a directory
    // from the environment, then the directory built in, then a relative path. Only null counts as
    // unset, so a variable holding an empty string is still used.
    if (const char* file = std::getenv("ZELLY_TMX_DEMO_MAP")) return file;
    const char* dir = std::getenv("ZELLY_REALDATA_DIR");
#ifdef ZELLY_REALDATA_DIR
    // The directory built in at compile time only fills the gap; a directory given in the
    // environment goes before it.
    if (!dir) dir = ZELLY_REALDATA_DIR;
#endif
    return std::string(dir ? dir : "../shared/realdata") + "/tmx/sewers.tmx";
}

class TileMapDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        auto* scene = newDemoScene(eng::Color4B(24, 26, 32, 255), eng::Color4B(24, 26, 32, 255));
        const eng::Size win = director->getWinSize();
        const std::string file = demoMapFile();
        if (eng::TMXTiledMap* map = loadMapWithStandIns(file)) {
            // Cuts the directories off for the caption: "a/tmx/sewers.tmx" gives "sewers.tmx". For
            // a name without a slash, npos + 1 wraps round to 0 and the whole name is kept.
            show(scene, map, win, file.substr(file.find_last_of('/') + 1));
        } else {
            eng::logPrint(eng::LOG_WARN, "demo", "tmx: cannot load %s", file.c_str());
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    static void show(eng::Scene* scene, eng::TMXTiledMap* map, const eng::Size& win, const std::string& name) {
        const eng::Size size = map->getContentSize();
        // The smaller ratio makes the map fit both ways. The margins are 20 on each side, 20 below
        // and 80 above, where the name goes. For a map of 1600 x 1600 in a window of 1363 x 768,
        // the ratios are 0.827 and 0.4175, so the height decides and the map is drawn 668 wide.
        const float scale = std::min((win.width - 40) / size.width, (win.height - 100) / size.height);
        map->setScale(scale);
        // Centres the scaled width, taking the position as the map's lower left corner: 668 drawn
        // in a window of 1363 starts at x 347.5.
        map->setPosition((win.width - size.width * scale) / 2, 20);
        scene->addChild(map);
        // Objects: their rectangles (or a dot for a point) in the map's space.
        auto* marks = eng::DrawNode::create(2);
        for (eng::TMXObjectGroup* group : map->getObjectGroups()) {
            for (const eng::Value& v : group->getObjects()) {
                const eng::ValueMap& o = v.asValueMap();
                // Each object is expected to carry x, y, width and height; there is no fallback
                // value for a missing key.
                const eng::Vec2 at(o.at("x").asFloat(), o.at("y").asFloat());
                const eng::Vec2 to = at + eng::Vec2(o.at("width").asFloat(), o.at("height").asFloat());
                // An object without width and height has both corners on the same point, where a
                // rectangle would enclose nothing, so a dot marks it.
                if (to == at) marks->drawDot(at, 6, eng::Color4F(1, 0.9f, 0.2f, 1));
                else marks->drawRect(at, to, eng::Color4F(1, 0.9f, 0.2f, 1));
            }
        }
        // As a child of the map the marks share its scale and offset, so object coordinates are
        // used unchanged. The order of 1000 draws them over map layers of a lower order.
        map->addChild(marks, 1000);
        // The name goes into the scene and not into the map, so it keeps its size whatever the
        // map's scale.
        addLabel(scene, name, 36, eng::Vec2(win.width / 2, win.height - 40));
        eng::logPrint(eng::LOG_INFO, "demo", "tmx: %s, %d x %d tiles, %zu layers", name.c_str(),
                      int(map->getMapSize().width), int(map->getMapSize().height), map->getLayers().size());
    }
};

} // namespace

// An empty name runs the game itself. The names known here are tested first, then the factories
// are asked in turn. The layout and play arguments matter to the "layout" demo alone.
eng::ApplicationDelegate* createDelegateFor(const std::string& demo, const std::string& layout,
                                           const std::string& play) {
    if (demo.empty()) return createApplicationDelegate();
    if (demo == "layout") return createLayoutDemo(layout, play);
    if (demo == "pictures") return new PicturesDemo();
    if (demo == "sprite3d") return new Sprite3DDemo();
    if (demo == "particles") return new ParticlesDemo();
    if (demo == "platform") return createPlatformDemo();
    if (demo == "tmx") return new TileMapDemo();
    // Each of these factories answers null for a name it does not know, which hands the name on to
    // the next. A name that two of them knew would go to the earlier one.
    if (eng::ApplicationDelegate* d = createEffectsDemo(demo)) return d;
    if (eng::ApplicationDelegate* scene = createSceneDemo(demo)) return scene;
    if (eng::ApplicationDelegate* dialog = createDialogsDemo(demo)) return dialog;
    // The last in the chain: its null for an unknown name becomes the result here, so the caller
    // has to be ready for null.
    return createSkeletonDemo(demo);
}

} // namespace host
