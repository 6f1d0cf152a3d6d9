#include "DemosLayouts.h"

#include "core/ResourceNames.h"
#include "engine/base/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"

namespace host {
namespace {

// The layout of the pack that the name names: its file, or the first whose
// file contains the name.
std::string layoutFile(const std::string& name) {
    for (const res::LayoutName* l : res::allLayouts())
        if (l->file == name) return name;
    for (const res::LayoutName* l : res::allLayouts())
        if (!name.empty() && l->file.find(name) != std::string_view::npos) return std::string(l->file);
    return name;
}

// Skeletons that the layout starts without an animation idle, when they can.
void idleSkeletons(eng::Node* node) {
    if (auto* sk = dynamic_cast<YKSkeletonAnimation*>(node)) {
        if (sk->getPlayingAnimationName(0).empty()) {
            for (const char* idle : {"aniIdle", "aniIdle01"})
                if (sk->getAnimation(idle)) {
                    sk->playAnimation(idle, true, 0);
                    break;
                }
        }
    }
    for (eng::Node* child : node->getChildren()) idleSkeletons(child);
}

// The layout as a scene shows it: centred in the window over a soft
// gradient (dialogs are smaller than the screen), every node as laid out.
class LayoutDemo : public eng::ApplicationDelegate {
public:
    LayoutDemo(std::string name, std::string play) : _name(std::move(name)), _play(std::move(play)) {}

    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        auto* scene = eng::Scene::create();
        scene->addChild(eng::LayerGradient::create(eng::Color4B(70, 90, 130, 255), eng::Color4B(150, 170, 200, 255)));
        const std::string file = layoutFile(_name);
        YKLayerJson1x* layout = YKLayerJson1x::create(file.c_str());
        if (!layout) {
            eng::logPrint(eng::LOG_WARN, "demo", "no layout %s; the pack has:", _name.c_str());
            for (const res::LayoutName* l : res::allLayouts())
                eng::logPrint(eng::LOG_WARN, "demo", "  %s", std::string(l->file).c_str());
        } else {
            const eng::Size win = director->getWinSize();
            layout->setIgnoreAnchorPointForPosition(false);
            layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            layout->setPosition(win.width / 2, win.height / 2);
            idleSkeletons(layout);
            scene->addChild(layout);
            if (!_play.empty()) layout->playAnimation(_play.c_str(), false, false);
            eng::logPrint(eng::LOG_INFO, "demo", "layout %s: %d named nodes, %zu animations", file.c_str(),
                          layout->getSubNodeCount(), layout->getJsonAnimationCount());
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::string _name;
    std::string _play;
};

} // namespace

eng::ApplicationDelegate* createLayoutDemo(const std::string& name, const std::string& play) {
    return new LayoutDemo(name, play);
}

} // namespace host
