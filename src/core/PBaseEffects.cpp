// The game scene base's step and finish effects: sounding bursts at a node,
// in the scene layout and over the whole window, at once or after a delay,
// and long-lived particle systems of the scene layout addressed by a tag.
#include <functional>

#include "core/PBase.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"

namespace {

const char* const kTag = "YKUtils";
constexpr int kBurstZOrder = 9999;
constexpr const char* kSmallStepFile = "particles/correct01.plist";
constexpr const char* kSmallStepFile2 = "particles/correct02.plist";
constexpr const char* kStepFile = "particles/step01.plist";
constexpr const char* kAllFinishFile = "particles/end01.plist";

void refused(const char* operation, const char* why) { eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", operation, why); }

// A burst that removes itself when done, placed in `parent`.
ParticleSystemQuadEx* burstIn(eng::Node* parent, const char* file, const eng::Vec2& position, int zOrder) {
    ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(file);
    if (!ps) return nullptr;
    ps->setPosition(position);
    ps->setAutoRemoveOnFinish(true);
    parent->addChild(ps, zOrder);
    return ps;
}

// A burst at the node, in its parent. It needs nothing of the scene, so a
// delayed one may outlive it.
ParticleSystemQuadEx* burstAt(eng::Node* node, const char* file, const eng::Vec2& offset) {
    if (!node || !node->getParent()) {
        refused("playParticle", node ? "the node has no parent; no burst" : "no node; no burst");
        return nullptr;
    }
    return burstIn(node->getParent(), file, node->getPosition() + offset, kBurstZOrder);
}

// Runs the call on the node after the delay; stopping the node's actions
// (removing it with cleanup) drops it.
void after(eng::Node* node, float delay, const std::function<void(eng::Node*)>& call, const char* operation) {
    if (!node) {
        refused(operation, "no node; no burst");
        return;
    }
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFuncN::create(call), nullptr));
}

void burstAtAfter(eng::Node* node, const char* file, float delay, const char* operation) {
    after(node, delay, [file](eng::Node* n) { burstAt(n, file, eng::Vec2()); }, operation);
}

} // namespace

void PBase::playParticle(const char* file, eng::Vec2 position, int zOrder) {
    if (!_sceneJson) {
        refused("playParticle", "no scene layout; no burst");
        return;
    }
    burstIn(_sceneJson, file, position, zOrder);
}

ParticleSystemQuadEx* PBase::playParticle(eng::Node* node, const char* file, eng::Vec2 offset) {
    return burstAt(node, file, offset);
}

ParticleSystemQuadEx* PBase::playSmallStepFinishAni(eng::Node* node) { return burstAt(node, kSmallStepFile, eng::Vec2()); }
ParticleSystemQuadEx* PBase::playSmallStepFinishAni2(eng::Node* node) {
    return burstAt(node, kSmallStepFile2, eng::Vec2());
}
ParticleSystemQuadEx* PBase::playStepFinishAni(eng::Node* node) { return burstAt(node, kStepFile, eng::Vec2()); }

void PBase::playSmallStepFinishAni(eng::Node* node, float delay) {
    burstAtAfter(node, kSmallStepFile, delay, "playSmallStepFinishAni");
}
void PBase::playSmallStepFinishAni2(eng::Node* node, float delay) {
    burstAtAfter(node, kSmallStepFile2, delay, "playSmallStepFinishAni2");
}
void PBase::playStepFinishAni(eng::Node* node, float delay) { burstAtAfter(node, kStepFile, delay, "playStepFinishAni"); }

ParticleSystemQuadEx* PBase::playAllFinish() {
    if (!_sceneJson) {
        refused("playAllFinish", "no scene layout; no burst");
        return nullptr;
    }
    return burstIn(_sceneJson, kAllFinishFile, eng::Vec2(0.5f * _winSize.width, 0.5f * _winSize.height), kBurstZOrder);
}

void PBase::playAllFinish(float delay) {
    if (!_sceneJson) {
        refused("playAllFinish", "no scene layout; no burst");
        return;
    }
    // Runs on the layout, which lives and dies with this scene.
    after(_sceneJson, delay, [this](eng::Node*) { playAllFinish(); }, "playAllFinish");
}

// --- long-lived systems by tag -------------------------------------------------------------------

namespace {
// The particle system of the layout under the tag; null when the layout has
// no child with the tag, or that child is another kind of node (logged).
eng::ParticleSystemQuad* taggedSystem(YKLayerJson1x* layout, int tag, const char* operation) {
    eng::Node* child = layout ? layout->getChildByTag(tag) : nullptr;
    if (!child) return nullptr;
    auto* ps = dynamic_cast<eng::ParticleSystemQuad*>(child);
    if (!ps) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", operation, "not a particle system under tag", tag);
    return ps;
}
} // namespace

void PBase::onPlayParticle(const char* file, eng::Vec2 position, int tag, int zOrder) {
    if (!_sceneJson) {
        refused("onPlayParticle", "no scene layout; no particles");
        return;
    }
    if (_sceneJson->getChildByTag(tag)) {
        eng::ParticleSystemQuad* ps = taggedSystem(_sceneJson, tag, "onPlayParticle");
        if (!ps) return;
        if (!ps->isActive()) ps->resetSystem();
        ps->setPosition(position);
        return;
    }
    ParticleSystemQuadEx* ps = ParticleSystemQuadEx::create(file);
    if (!ps) return;
    ps->setPosition(position);
    ps->setTag(tag);
    _sceneJson->addChild(ps, zOrder);
}

void PBase::pauseParticle(int tag) {
    if (eng::ParticleSystemQuad* ps = taggedSystem(_sceneJson, tag, "pauseParticle")) ps->stopSystem();
}

void PBase::updateParticlePostion(eng::Vec2 position, int tag) {
    if (eng::ParticleSystemQuad* ps = taggedSystem(_sceneJson, tag, "updateParticlePostion")) ps->setPosition(position);
}

void PBase::removeParticle(int tag) {
    if (eng::ParticleSystemQuad* ps = taggedSystem(_sceneJson, tag, "removeParticle")) ps->removeFromParent();
}
