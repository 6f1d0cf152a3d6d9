// "effects": the game's stock effects side by side on the virtual clock. Top
// row: the tips of the canned animations on hearts (pulse, glow, breathe,
// pop, vanish; the last two started again every 2 s). Middle: four hint
// arrows around a point, sliding out the way each faces, and a nudging,
// a pulsing and a turning arrow; on the right the end-of-game burst and a
// step burst (sounding particles). Bottom row: the show animations, started
// again every 2.5 s.
#include <string>

#include "DemoSupport.h"
#include "DemosEffects.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/SpriteAnimation.h"
#include "core/TipArrowSprite.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "nodes/YKSprite.h"

namespace host {
namespace {

constexpr const char* kHeart = "game/general/heart.png";
constexpr const char* kArrow = "game/general/hint_arrow.png";

void caption(eng::Scene* scene, const std::string& text, const eng::Vec2& at) {
    if (eng::Label* label = addLabel(scene, text, 22, at)) label->setColor(eng::Color3B(250, 250, 250));
}

YKSprite* heart(eng::Scene* scene, const eng::Vec2& at) {
    YKSprite* s = YKSprite::create(kHeart);
    if (!s) return nullptr;
    s->setPosition(at);
    s->setScale(1.5f);
    // Comes after setScale, so that the scale saved is the 1.5 the heart is shown at.
    s->saveCurrentScale();
    scene->addChild(s);
    return s;
}

// A burst at a point, again every `period` seconds.
void burstAgain(eng::Scene* scene, const char* file, const eng::Vec2& at, float period, const std::string& key) {
    // Captures by value because the timer calls it long after this function has returned. The file
    // name is copied as a pointer only, so it must stay valid that long; the callers pass string
    // literals.
    auto burst = [scene, file, at] {
        if (ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(file)) {
            ps->setPosition(at);
            // Without this every period would leave another finished system behind in the scene.
            ps->setAutoRemoveOnFinish(true);
            scene->addChild(ps, 10);
        }
    };
    // The first burst goes off at once; the timer only brings the later ones.
    burst();
    // The timers of both bursts hang on the same scene, so each caller passes a key of its own.
    scene->schedule([burst](float) { burst(); }, period, key);
}

class EffectsDemo : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        eng::Scene* scene = newDemoScene(eng::Color4B(30, 40, 80, 255), eng::Color4B(70, 40, 90, 255));
        tips(scene);
        arrows(scene);
        caption(scene, "end burst", eng::Vec2(1050, 180));
        burstAgain(scene, "particles/end01.plist", eng::Vec2(1050, 400), 2.5f, "end");
        caption(scene, "step burst", eng::Vec2(780, 250));
        burstAgain(scene, "particles/step01.plist", eng::Vec2(780, 330), 1.0f, "step");
        shows(scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    static void tips(eng::Scene* scene) {
        const char* names[] = {"pulse", "glow", "breathe", "pop", "vanish"};
        // Runs parallel to the names above: a tip added to one list has to be added to the other
        // at the same place, and the loop's count of 5 raised.
        const QMAniTypeTip types[] = {QMAniTypeTipPulse, QMAniTypeTipGlow, QMAniTypeTipBreathe, QMAniTypeTipPop,
                                      QMAniTypeTipVanish};
        for (int i = 0; i < 5; ++i) {
            // Five columns 250 apart, with x at 180, 430, 680, 930 and 1180.
            const eng::Vec2 at(180 + i * 250, 660);
            caption(scene, names[i], at - eng::Vec2(0, 70));
            YKSprite* s = heart(scene, at);
            // Without its picture the caption stands alone and the other columns keep their
            // places.
            if (!s) continue;
            const QMAniTypeTip type = types[i];
            SpriteAnimation::playAnimation(s, type, true, 0);
            // These two play out and stop, so a timer on the heart itself starts them again; the
            // other tips go on from the single call above.
            if (type == QMAniTypeTipPop || type == QMAniTypeTipVanish) {
                s->schedule([s, type](float) { SpriteAnimation::playAnimation(s, type, false, 0); }, 2.0f, "again");
            }
        }
    }

    static void arrows(eng::Scene* scene) {
        const eng::Vec2 centre(260, 380);
        caption(scene, "slides", centre - eng::Vec2(0, 150));
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
            TipArrowSprite* a = TipArrowSprite::create(kArrow, rotation);
            if (!a) continue;
            // Moves the arrow 60 from the centre the way it faces, so the four point outwards from
            // a common middle instead of lying on top of each other.
            a->setPosition(centre + TipArrowSprite::direction(rotation) * 60);
            scene->addChild(a);
            a->playTipAni(QMAniTypeArrowSlide, true, 0.5f);
        }
        const std::pair<QMAniTypeArrow, const char*> others[] = {
            {QMAniTypeArrowNudge, "nudge"}, {QMAniTypeArrowPulse, "pulse"}, {QMAniTypeArrowTurn, "turn"}};
        for (int i = 0; i < 3; ++i) {
            // Three columns at x 470, 580 and 690, to the right of the group of four.
            const eng::Vec2 at(470 + i * 110, 380);
            TipArrowSprite* a = TipArrowSprite::create(kArrow, 90);
            if (!a) continue;
            a->setPosition(at);
            scene->addChild(a);
            a->playTipAni(others[i].first, true, 0.2f);
            caption(scene, others[i].second, at - eng::Vec2(0, 150));
        }
    }

    static void shows(eng::Scene* scene) {
        const char* names[] = {"pop in", "fade in", "shrink in", "flash in", "bounce", "bounce back"};
        for (int i = 0; i < 6; ++i) {
            // Six columns 210 apart, from x 150 to x 1200.
            const eng::Vec2 at(150 + i * 210, 110);
            caption(scene, names[i], at - eng::Vec2(0, 70));
            YKSprite* s = heart(scene, at);
            if (!s) continue;
            // The index itself is turned into the animation type, so the names above must follow
            // the order of the QMAniTypeShow values 0 to 5. The lambda copies s and i, since the
            // timer runs it after the loop has moved on.
            auto again = [s, i] { SpriteAnimation::show(s, QMAniTypeShow(i), 0.2f, nullptr); };
            again();
            // Every heart carries its own timer, so the same key serves them all without a clash.
            s->schedule([again](float) { again(); }, 2.5f, "again");
        }
    }
};

} // namespace

// Makes a new delegate on each call; null tells createDelegateFor to ask the next factory.
eng::ApplicationDelegate* createEffectsDemo(const std::string& demo) {
    if (demo == "effects") return new EffectsDemo();
    return nullptr;
}

} // namespace host
