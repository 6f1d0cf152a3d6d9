#pragma once
// World services for the core's scene tests: the map characters are the
// pack's character layouts ("game/json/model_<name>.json") with their "stand"
// skeleton, recording what the scenes ask of them (walk, run, voices,
// clothes); the tile map and the dressed Zelly stay the core's stand-ins.
// Install after the fixture has registered the layers; the process reset
// puts the stand-ins back.
#include <functional>
#include <string>
#include <vector>

#include "core/WorldStandIns.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"

class LayoutCharacter : public YKLayer, public MapCharacter {
public:
    static LayoutCharacter* create(int modelNo) {
        static const char* const kNames[] = {"zellyMain", "vampire", "dragon", "zombie",
                                             "primitive", "boy",     "wolf",   "alien"};
        auto* character = new LayoutCharacter();
        if (!character->init()) {
            delete character;
            return nullptr;
        }
        character->autorelease();
        character->_modelNo = modelNo;
        const std::string name = modelNo >= 0 && modelNo < 8 ? kNames[modelNo] : "zellyMain";
        if (YKLayerJson1x* layout = YKLayerJson1x::create(("game/json/model_" + name + ".json").c_str())) {
            layout->setAnchorPoint(eng::Vec2(0, 0));
            character->addChild(layout);
            character->_skeleton = layout->getSubSkeleton("stand");
        }
        return character;
    }

    eng::Node* characterNode() override { return this; }
    int getModelNo() const override { return _modelNo; }
    void setCurrentPatrolPoint(const eng::Vec2& tile) override { _patrol = tile; }
    eng::Vec2 getCurrentPatrolPoint() const override { return _patrol; }
    void playSkeletonAniWalk() override { play("aniWalk"); }
    void playSkeletonAniRun() override { play("aniRun"); }
    void playSkeletonAniUnhappy() override { play("aniUnhappy"); }
    void playSkeletonSound(const std::string& name) override { calls.push_back("say " + name); }
    void loadClothes(int item) override { calls.push_back("clothes " + std::to_string(item)); }
    YKSkeletonAnimation* getModelSkeleton() const override { return _skeleton; }

    std::vector<std::string> calls;

private:
    void play(const char* animation) {
        calls.push_back(animation);
        if (_skeleton && _skeleton->getAnimationName(0) != animation) _skeleton->playAnimation(animation, true, 0);
    }
    int _modelNo = 0;
    eng::Vec2 _patrol{0, 0};
    YKSkeletonAnimation* _skeleton = nullptr;
};

class LayoutCharacterServices : public WorldServices {
public:
    MapCharacter* createModel(int modelNo) override {
        if (onCreate) onCreate();
        if (!makeCharacters) return nullptr;
        LayoutCharacter* made = LayoutCharacter::create(modelNo);
        if (made) created.push_back(made);
        return made;
    }
    MapCharacter* createModelSprite(int modelNo) override { return createModel(modelNo); }
    DressedCharacter* createZelly() override { return StandInCharacter::create(0); }
    TownTileMap& tileMap() override { return standInTileMap(); }

    void install() { setWorldServices(this); }

    bool makeCharacters = true;  // false: every character fails to be made
    std::function<void()> onCreate;  // runs before each character is made
    std::vector<LayoutCharacter*> created;  // not retained
};
