// The map character as the town map meets it: one per model number with its
// layout and skeleton, the animation rules (what restarts and what does not),
// the reactions to finished animations on the virtual clock, the holds that
// keep a townsperson from its patrol, wait mode, the voices and the calls for
// help by event game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/TipArrowSprite.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "world/Model.h"
#include "world/ThoughtBubble.h"

namespace {

constexpr int kVampire = 1;

class ModelTest : public CharacterFixture {
protected:
    static float trackTime(Model* m) {
        eng::skel::TrackEntry* entry = m->getModelSkeleton()->getCurrent(0);
        return entry ? entry->time() : -1;
    }
    static size_t holds(Model* m) { return m->getNumberOfRunningActionsByTag(kModelWalkActionTag); }
    // Starts an animation on track 0 as if the character had been playing it a while.
    void playFor(Model* m, const char* name, bool loop, float seconds) {
        m->getModelSkeleton()->playAnimation(name, loop, 0);
        run(seconds);
    }
};

struct ModelName {
    int modelNo;
    const char* layout;
    const char* soundGroup;
};

TEST_F(ModelTest, EachModelNumberHasItsLayoutSkeletonAndSoundGroup) {
    const ModelName names[] = {
        {0, "zellyMain", "Zelly"}, {1, "vampire", "Vampire"}, {2, "dragon", "Dragon"},
        {3, "zombie", "Zombie"},   {4, "primitive", "Primitive"}, {5, "boy", "Boy"},
        {6, "wolf", "Wolf"},       {7, "alien", "Alien"},
    };
    for (const ModelName& n : names) {
        SCOPED_TRACE(n.layout);
        Model* m = addModel(n.modelNo);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Model::getModelName(n.modelNo), n.layout);
        EXPECT_EQ(m->getModelName(), n.layout);
        EXPECT_EQ(m->getModelNameBig(), n.soundGroup);
        EXPECT_EQ(m->getModelNo(), n.modelNo);
        ASSERT_NE(m->getModelLayout(), nullptr);
        EXPECT_EQ(m->getModelLayout()->getJsonFileName(), std::string("game/json/model_") + n.layout + ".json");
        EXPECT_EQ(m->getModelLayout()->getParent(), m);
        EXPECT_EQ(m->getModelLayout()->getAnchorPoint(), eng::Vec2(0, 0));
        EXPECT_FALSE(m->getModelLayout()->isIgnoreAnchorPointForPosition());
        ASSERT_NE(m->getModelSkeleton(), nullptr);
        EXPECT_NE(m->getModelSkeleton()->getAnimation("aniPainhelp"), nullptr);
        ASSERT_NE(m->getTips(), nullptr);
        EXPECT_FALSE(m->getTips()->isVisible());
        EXPECT_NE(m->getBubbleLayer(), nullptr);
        EXPECT_EQ(m->getTouchPriority(), 1);
        EXPECT_EQ(m->getModelSkeleton()->getSavedScale(), m->getModelSkeleton()->getScaleX());
        // Fields before the map sets them.
        EXPECT_EQ(m->getGameNumber(), 21);
        EXPECT_EQ(m->getLastPatrolPoint(), eng::Vec2(0, 0));
        EXPECT_EQ(m->getCurrentPatrolPoint(), eng::Vec2(0, 0));
        EXPECT_FALSE(m->getNearZelly());
        EXPECT_EQ(m->characterNode(), m);
    }
}

TEST_F(ModelTest, ModelNumbersOutsideTheTablesMakeNoCharacter) {
    for (int n : {-1, 8, 1000}) {
        eng::LogCapture log;
        EXPECT_EQ(Model::createWithModelNo(n), nullptr) << n;
        EXPECT_TRUE(log.contains("no such model number")) << n;
        EXPECT_EQ(Model::getModelName(n), "");
    }
}

// What each play operation does to what is playing: plays (and restarts) or
// leaves it running.
struct AnimationRule {
    const char* playing;   // on track 0 beforehand
    void (Model::*op)();
    const char* opName;
    const char* expected;  // on track 0 afterwards
    bool restarted;
};

TEST_F(ModelTest, PlayOperationsRestartOrLeaveTheCurrentAnimationByRule) {
    const AnimationRule rules[] = {
        {"aniIdle", &Model::playSkeletonAniIdle, "idle", "aniIdle", true},
        {"aniPain", &Model::playSkeletonAniPain, "pain", "aniPain", true},
        {"aniDance", &Model::playSkeletonAniDance, "dance", "aniDance", true},
        {"aniWalk", &Model::playSkeletonAniWalk, "walk", "aniWalk", false},
        {"aniIdle", &Model::playSkeletonAniWalk, "walk", "aniWalk", true},
        {"aniRun", &Model::playSkeletonAniRun, "run", "aniRun", false},
        {"aniWalk", &Model::playSkeletonAniRun, "run", "aniRun", true},
        {"aniCall", &Model::playSkeletonAniCall, "call", "aniCall", false},
        {"aniHelp", &Model::playSkeletonAniHelp, "help", "aniHelp", false},
        {"aniIdle", &Model::playSkeletonAniHelp, "help", "aniHelp", true},
        {"aniPainhelp", &Model::playSkeletonAniPainHelp, "painhelp", "aniPainhelp", false},
        {"aniPain", &Model::playSkeletonAniPainHelp, "painhelp", "aniPainhelp", true},
        {"aniWalk", &Model::playSkeletonAniToIdle, "to idle", "aniIdle", true},
        {"aniRun", &Model::playSkeletonAniToIdle, "to idle", "aniIdle", true},
        {"aniDance", &Model::playSkeletonAniToIdle, "to idle", "aniDance", false},
        {"aniIdle", &Model::playSkeletonAniToIdle, "to idle", "aniIdle", false},
        {"aniIdle", &Model::playSkeletonAniToWalk, "to walk", "aniWalk", true},
        {"aniSpecial02", &Model::playSkeletonAniToWalk, "to walk", "aniWalk", true},
        {"aniRun", &Model::playSkeletonAniToWalk, "to walk", "aniRun", false},
        {"aniIdle02", &Model::playSkeletonAniToWalk, "to walk", "aniIdle02", false},
    };
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    for (const AnimationRule& r : rules) {
        SCOPED_TRACE(std::string(r.opName) + " while " + r.playing);
        playFor(m, r.playing, true, 0.25f);
        const float before = trackTime(m);
        ASSERT_GT(before, 0.2f);
        (m->*r.op)();
        EXPECT_EQ(m->getCurrentAnimation(), r.expected);
        if (r.restarted) {
            EXPECT_EQ(trackTime(m), 0);
        } else {
            EXPECT_EQ(trackTime(m), before);
        }
    }
}

// Every loop of "aniIdle" draws a number 0 to 4: 0 and 1 play one of the two
// specials once, which then go back to idling; 2 to 4 keep idling. Watched
// frame by frame: each started animation with the time it started.
TEST_F(ModelTest, AnIdlingCharacterPlaysASpecialOnDrawsZeroAndOne) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    YKSkeletonAnimation* skeleton = m->getModelSkeleton();
    auto length = [skeleton](const std::string& name) { return skeleton->getAnimation(name)->duration; };
    std::srand(7);
    std::vector<int> draws;
    for (int i = 0; i < 40; ++i) draws.push_back(std::rand() % 5);
    std::srand(7);
    m->playSkeletonAniIdle();

    struct Start {
        std::string name;
        float at;
    };
    std::vector<Start> starts{{"aniIdle", 0}};
    const eng::skel::TrackEntry* entry = skeleton->getCurrent(0);
    float now = 0;
    while (now < 30) {
        frame(kFrame);
        now += kFrame;
        if (skeleton->getCurrent(0) != entry) {
            entry = skeleton->getCurrent(0);
            starts.push_back({m->getCurrentAnimation(), now});
        }
    }
    // What the draws make of it: idle loops until a draw of 0 or 1, then that special, then idle again.
    std::vector<Start> expected{{"aniIdle", 0}};
    float at = 0;
    for (int draw : draws) {
        at += length("aniIdle");
        if (draw >= 2) continue;
        const std::string special = draw == 0 ? "aniSpecial01" : "aniSpecial02";
        expected.push_back({special, at});
        at += length(special);
        expected.push_back({"aniIdle", at});
    }
    ASSERT_GE(starts.size(), 5u);
    ASSERT_LE(starts.size(), expected.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].name, expected[i].name);
        // One frame of slack per animation started before.
        EXPECT_NEAR(starts[i].at, expected[i].at, kFrame * static_cast<float>(i + 1));
    }
}

// A greeting stops the walk where it is, holds the townsperson with the walking
// tag (not moving it) and, once over, leaves it standing with "aniWalk" and no
// action until the map sends it on.
TEST_F(ModelTest, AGreetingHoldsATownspersonThenLetsThePatrolTakeItUp) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    m->setPosition(eng::Vec2(100, 100));
    m->playSkeletonAniWalk();
    eng::Action* walk = eng::MoveTo::create(10, eng::Vec2(600, 100));
    walk->setTag(kModelWalkActionTag);
    m->runAction(walk);
    run(0.5f);
    const eng::Vec2 stoppedAt = m->getPosition();

    m->playSkeletonAniHello(true);
    EXPECT_TRUE(played("Vampire:hello"));
    EXPECT_EQ(m->getCurrentAnimation(), "aniHello");
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(holds(m), 1u);
    run(1.0f);
    EXPECT_EQ(m->getPosition(), stoppedAt);
    // A second greeting during the first changes nothing.
    forgetSounds();
    m->playSkeletonAniHello(true);
    EXPECT_FALSE(played("Vampire:hello"));
    EXPECT_EQ(holds(m), 1u);

    run(m->getModelSkeleton()->getAnimation("aniHello")->duration);
    EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");
    EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(m->getPosition(), stoppedAt);
}

TEST_F(ModelTest, HappyAndUnhappyHoldBesideAWalkAndEndItWhenOver) {
    for (bool happy : {true, false}) {
        SCOPED_TRACE(happy ? "happy" : "unhappy");
        Model* m = addModel(kVampire);
        ASSERT_NE(m, nullptr);
        eng::Action* walk = eng::MoveBy::create(10, eng::Vec2(500, 0));
        walk->setTag(kModelWalkActionTag);
        m->runAction(walk);
        forgetSounds();
        if (happy) {
            m->playSkeletonAniHappy();
        } else {
            m->playSkeletonAniUnhappy();
        }
        EXPECT_TRUE(played(happy ? "Vampire:thank" : "Vampire:unhappy"));
        const char* animation = happy ? "aniHappy" : "aniUnhappy";
        EXPECT_EQ(m->getCurrentAnimation(), animation);
        EXPECT_EQ(holds(m), 2u);  // the walk and the hold
        run(0.5f);
        EXPECT_GT(m->getPositionX(), 0);  // still walking meanwhile
        run(m->getModelSkeleton()->getAnimation(animation)->duration);
        EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");
        EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
        m->removeFromParent();
    }
}

TEST_F(ModelTest, HappyAgainDuringHappySaysNothing) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    m->playSkeletonAniHappy();
    run(0.3f);
    forgetSounds();
    const float before = trackTime(m);
    m->playSkeletonAniHappy();
    EXPECT_FALSE(played("Vampire:thank"));
    EXPECT_EQ(trackTime(m), before);
}

TEST_F(ModelTest, ZellyIsNotHeldByHappinessAndIdlesAfterwards) {
    Model* zelly = addModel(0);
    ASSERT_NE(zelly, nullptr);
    zelly->playSkeletonAniHappy();
    EXPECT_EQ(holds(zelly), 0u);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniHappy");
    run(zelly->getModelSkeleton()->getAnimation("aniHappy")->duration + 0.05f);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniIdle");
}

// Wait mode: the townsperson stands ("aniIdle02"), says hello once, goes back
// to waiting after a greeting, and walks again only when the map lets it go.
TEST_F(ModelTest, WaitModeHoldsUntilTheMapLetsGo) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    m->playSkeletonAniWalk();
    m->outWaitMode();  // not waiting: nothing
    EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");

    m->inWaitMode();
    EXPECT_TRUE(m->isInWaitMode());
    EXPECT_TRUE(played("Vampire:hello"));
    EXPECT_EQ(m->getCurrentAnimation(), "aniIdle02");
    EXPECT_EQ(holds(m), 1u);
    forgetSounds();
    m->inWaitMode();
    EXPECT_FALSE(played("Vampire:hello"));

    m->playSkeletonAniHello(false);
    EXPECT_FALSE(played("Vampire:hello"));
    run(m->getModelSkeleton()->getAnimation("aniHello")->duration + 0.05f);
    EXPECT_EQ(m->getCurrentAnimation(), "aniIdle02");
    EXPECT_EQ(holds(m), 1u);

    m->outWaitMode();
    EXPECT_FALSE(m->isInWaitMode());
    EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");
    EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
}

// Calls for help end in idling (help) or in pain (pain help) for townsfolk;
// Zelly keeps the finished pose.
TEST_F(ModelTest, CallsForHelpReturnToIdleOrPainForTownsfolkOnly) {
    struct Case {
        int modelNo;
        void (Model::*op)();
        const char* playing;
        const char* after;
    };
    const Case cases[] = {
        {kVampire, &Model::playSkeletonAniHelp, "aniHelp", "aniIdle"},
        {kVampire, &Model::playSkeletonAniPainHelp, "aniPainhelp", "aniPain"},
        {0, &Model::playSkeletonAniHelp, "aniHelp", "aniHelp"},
        {0, &Model::playSkeletonAniPainHelp, "aniPainhelp", "aniPainhelp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.playing) + " of model " + std::to_string(c.modelNo));
        Model* m = addModel(c.modelNo);
        ASSERT_NE(m, nullptr);
        (m->*c.op)();
        EXPECT_EQ(m->getCurrentAnimation(), c.playing);
        run(m->getModelSkeleton()->getAnimation(c.playing)->duration + 0.05f);
        EXPECT_EQ(m->getCurrentAnimation(), c.after);
        m->removeFromParent();
    }
}

// The call for help says what the townsperson's event is about: fire for the
// fire games, thief for the thief games, help for everything else and for a
// townsperson without an event.
TEST_F(ModelTest, TheCallForHelpFollowsTheEventGame) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    Model* other = addModel(2);
    ASSERT_NE(other, nullptr);
    std::vector<GameEvent*>& events = GameManager::getInstance()->getGameEventList();
    // Another townsperson's event comes first: it is not this one's.
    GameEvent* otherEvent = GameEvent::create();
    otherEvent->retain();
    otherEvent->setGameNumber(kGameNumberP011);
    otherEvent->setModel(other);
    other->retain();  // the game progress holds an event's townsperson
    events.push_back(otherEvent);

    forgetSounds();
    m->playSkeletonHelpSound();
    EXPECT_TRUE(played("Vampire:help"));
    EXPECT_EQ(m->getEventGameNumber(), 0);

    GameEvent* event = GameEvent::create();
    event->retain();
    event->setModel(m);
    m->retain();
    events.push_back(event);
    for (int game = 1; game <= kMiniGameCount; ++game) {
        SCOPED_TRACE(game);
        event->setGameNumber(static_cast<GameNumber>(game));
        forgetSounds();
        m->playSkeletonHelpSound();
        const char* expected = game <= 3 ? "Vampire:fire" : game <= 5 ? "Vampire:thief" : "Vampire:help";
        EXPECT_TRUE(played(expected));
        for (const char* key : {"Vampire:fire", "Vampire:thief", "Vampire:help"}) {
            if (std::string(key) != expected) {
                EXPECT_FALSE(played(key)) << key;
            }
        }
    }
}

// Zelly's four hint arrows: made once from the layout's arrows, sliding out
// and back along their ways, looped with a pause; after their pause unless
// asked for now; stopped, all four rest hidden where they were made.
TEST_F(ModelTest, HintArrowsSlideAroundZellyAfterTheirPauseOrAtOnce) {
    Model* zelly = addModel(0);
    ASSERT_NE(zelly, nullptr);
    zelly->stopZellyTipsAction();  // none yet: nothing
    EXPECT_EQ(zelly->getTipArrow(0), nullptr);
    YKLayer* arrowLayer = zelly->getModelLayout()->getSubLayer("arrowLayer");
    ASSERT_NE(arrowLayer, nullptr);
    const size_t children = arrowLayer->getChildrenCount();

    zelly->playZellyTipsAction(false);
    const char* names[] = {"arrow_l", "arrow_r", "arrow_u", "arrow_d"};
    const eng::Vec2 ways[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < Model::kArrowCount; ++i) {
        TipArrowSprite* arrow = zelly->getTipArrow(i);
        ASSERT_NE(arrow, nullptr) << names[i];
        EXPECT_EQ(arrow->getParent(), arrowLayer);
        EXPECT_EQ(arrow->getPosition(), zelly->getModelLayout()->getSubSprite(names[i])->getPosition());
        EXPECT_FALSE(arrow->isVisible());
    }
    EXPECT_EQ(arrowLayer->getChildrenCount(), children + 4);
    run(4.9f);
    for (int i = 0; i < Model::kArrowCount; ++i) EXPECT_FALSE(zelly->getTipArrow(i)->isVisible()) << names[i];
    run(0.6f);  // half a second into the first slide
    for (int i = 0; i < Model::kArrowCount; ++i) {
        TipArrowSprite* arrow = zelly->getTipArrow(i);
        EXPECT_TRUE(arrow->isVisible()) << names[i];
        const eng::Vec2 moved = arrow->getPosition() - arrow->getSavedPosition();
        EXPECT_NEAR(moved.x, ways[i].x * 10, 1.5f) << names[i];
        EXPECT_NEAR(moved.y, ways[i].y * 10, 1.5f) << names[i];
    }

    zelly->stopZellyTipsAction();
    for (int i = 0; i < Model::kArrowCount; ++i) {
        TipArrowSprite* arrow = zelly->getTipArrow(i);
        EXPECT_FALSE(arrow->isVisible());
        EXPECT_EQ(arrow->getPosition(), arrow->getSavedPosition());
        EXPECT_EQ(arrow->getNumberOfRunningActions(), 0u);
    }
    // Again, now: no new arrows, sliding from the first frames on.
    zelly->playZellyTipsAction(true);
    EXPECT_EQ(arrowLayer->getChildrenCount(), children + 4);
    run(0.2f);
    for (int i = 0; i < Model::kArrowCount; ++i) EXPECT_TRUE(zelly->getTipArrow(i)->isVisible()) << names[i];
}

// The map gives an event townsperson a bubble with its job's icon; the
// character keeps it, also after the map that laid it out is gone.
TEST_F(ModelTest, TheThoughtBubbleShowsTheJobIconOfTheEvent) {
    Model* m = addModel(kVampire);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getThoughtBubble(), nullptr);
    m->loadModelThought(4, kGameNumberP071);  // no bubble: only the game number
    EXPECT_EQ(m->getGameNumber(), kGameNumberP071);

    eng::Node* mapLayout = eng::Node::create();
    scene->addChild(mapLayout);
    ThoughtBubble* bubble = ThoughtBubble::create();
    ASSERT_NE(bubble, nullptr);
    mapLayout->addChild(bubble, 3000);
    m->setThoughtBubble(bubble);
    EXPECT_EQ(m->getThoughtBubble(), bubble);

    m->loadModelThought(3, kGameNumberP052);
    EXPECT_EQ(m->getGameNumber(), kGameNumberP052);
    const eng::skel::Slot* icon = bubble->getBubble()->findSlot("icon");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->attachment(), nullptr);
    const auto* region = static_cast<const eng::skel::RegionAttachment*>(icon->attachment())->region();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->page->name, "game/p000_map/icon/job03.png");

    mapLayout->removeFromParent();  // the map scene goes; the character stays
    run(0.1f);
    EXPECT_EQ(m->getThoughtBubble(), bubble);
    m->loadModelThought("game/p000_map/icon/job01.png");
}

TEST_F(ModelTest, VoicesAreTheSoundGroupsKeysAndMissingKeysStaySilent) {
    Model* m = addModel(3);
    ASSERT_NE(m, nullptr);
    m->playSkeletonSound("thank");
    EXPECT_TRUE(played("Zombie:thank"));
    m->playSkeletonSound("no-such-voice");
    EXPECT_FALSE(played("Zombie:no-such-voice"));
}

} // namespace
