// Frame timelines of 2.x layouts (the input is the layout's "Content"/"Content"
// object, or a whole layout file): read, bound to a tree whose nodes carry
// the action tags 1 to 6 (sprites, plain nodes and a nested layout), played
// whole and by range with steps of every size, jumped about, cloned and cut.
#include <string>

#include "FuzzSupport.h"
#include "LayoutFuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKActionTimeline.h"
#include "layout/YKLayerJson2x.h"
#include "nodes/YKSprite.h"

namespace {
eng::Node* tree() {
    static eng::Node* root = [] {
        eng::Scene* sc = fuzz::layoutScene();
        eng::Node* r = eng::Node::create();
        sc->addChild(r);
        for (int tag = 1; tag <= 4; ++tag) {
            YKSprite* s = YKSprite::create();
            s->setAnimationActionTag(tag);
            r->addChild(s);
            eng::Node* plain = eng::Node::create();
            eng::ActionTimeline::setNodeActionTag(plain, tag + 1);
            s->addChild(plain);
        }
        if (YKLayerJson2x* nested = YKLayerJson2x::create("n.json")) {
            nested->setAnimationActionTag(6);
            r->addChild(nested);
        }
        return r;
    }();
    return root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::Node* root = tree();
    eng::JsonDocument doc;
    if (!doc.parse(fuzz::text(data, size))) return 0;
    eng::JsonValue content = doc.root()["Content"]["Content"];
    if (!content.isValid()) content = doc.root();
    // Held for the whole input: the frames below drain the autorelease pool.
    eng::RefPtr<YKActionTimeline> t = YKActionTimeline::createActionTimeline(content);
    if (t) {
        eng::Director* d = eng::Director::getInstance();
        YKActionTimeline* c = t->clone();
        c->setFrameEventCallFunc([](eng::Frame*) {});
        c->setLastFrameCallFunc([] {});
        root->runAction(c);
        c->gotoFrameAndPlay(0, true);
        for (float dt : {0.0f, 1.0f / 60, 1.0f / 60, 0.7f, 100.0f}) d->advance(dt);
        const char* name = t->getAnimationInfos().empty() ? "" : t->getAnimationInfos().back().name.c_str();
        (void)c->play(name, false);
        d->advance(1.0f / 30);
        for (int f : {0, 1, t->getDuration() / 2, t->getDuration(), -3}) c->gotoFrameAndPause(f);
        YKActionTimeline* cut = t->clone();
        cut->removeOtherAnimationTimeline(name, true);
        cut->setAnimationTarget(root);
        cut->setPositionFrameRelative(root);
        cut->setKeyframePosition(1, eng::Vec2(1, 1));
        root->runAction(cut);
        cut->gotoFrameAndPlay(0, cut->getDuration(), false);
        d->advance(1.0f / 60);
        t->stopAllNodeAction(root);
        (void)t->getAnimationDuration(name);
        root->stopAllActions();
        d->advance(0);
    }
    eng::AutoreleasePool::current()->clear();
    return 0;
}
