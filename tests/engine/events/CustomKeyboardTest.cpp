// Custom events by name and keyboard events.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {
class CustomKeyboardTest : public EventsTest {
protected:
    // Attaches a listener to the node that writes each key to the journal as name, direction and
    // numeric code, for example "S:up6". The name is captured by value because the callbacks run
    // after this call has returned.
    EventListenerKeyboard* keys(Node* node, const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](EventKeyboard::KeyCode k, Event*) {
            journal.add(name + ":down" + std::to_string(static_cast<int>(k)));
        };
        l->onKeyReleased = [this, name](EventKeyboard::KeyCode k, Event*) {
            journal.add(name + ":up" + std::to_string(static_cast<int>(k)));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};
} // namespace

TEST_F(CustomKeyboardTest, CustomEventsReachListenersOfTheirNameWithTheUserData) {
    int payload = 42;
    std::vector<std::pair<std::string, void*>> heard;
    // Builds a callback that notes who heard the event, under which name and with which pointer.
    // The inner lambda refers to the local list, so these listeners must not be called once the
    // test body has ended.
    auto record = [&heard](const char* who) {
        return [&heard, who](EventCustom* e) { heard.push_back({std::string(who) + "@" + e->getEventName(), e->getUserData()}); };
    };
    EventListenerCustom* first = dispatcher()->addCustomEventListener("MES_ACCOUNTSCORE", record("1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isRegistered());
    EXPECT_EQ(first->getListenerID(), "MES_ACCOUNTSCORE");
    dispatcher()->addCustomEventListener("MES_ACCOUNTSCORE", record("2"));
    dispatcher()->addCustomEventListener("P071_MSG_MowGrass", record("3"));
    EXPECT_TRUE(dispatcher()->hasEventListener("MES_ACCOUNTSCORE"));
    // Names are matched with regard to case.
    EXPECT_FALSE(dispatcher()->hasEventListener("mes_accountscore"));

    dispatcher()->dispatchCustomEvent("MES_ACCOUNTSCORE", &payload);
    dispatcher()->dispatchCustomEvent("P071_MSG_MowGrass");
    // An event without listeners is simply dropped and adds nothing to the list.
    dispatcher()->dispatchCustomEvent("nobody listens");
    using Heard = std::vector<std::pair<std::string, void*>>;
    // Listeners of one name run in the order they were added. The user data arrives as the very
    // same pointer, and as null when none was given.
    EXPECT_EQ(heard, (Heard{{"1@MES_ACCOUNTSCORE", &payload},
                            {"2@MES_ACCOUNTSCORE", &payload},
                            {"3@P071_MSG_MowGrass", nullptr}}));

    // An event object of one's own, stopped by the first listener.
    heard.clear();
    dispatcher()->removeCustomEventListeners("P071_MSG_MowGrass");
    auto* stopper = EventListenerCustom::create("MES_ACCOUNTSCORE", [](EventCustom* e) { e->stopPropagation(); });
    // Priority -1 puts the stopper ahead of the two listeners already registered under this name,
    // so neither of them adds an entry.
    dispatcher()->addEventListenerWithFixedPriority(stopper, -1);
    EventCustom ev("MES_ACCOUNTSCORE");
    dispatcher()->dispatchEvent(&ev);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(ev.isStopped());
}

TEST_F(CustomKeyboardTest, CustomListenerOnANodeFollowsTheNode) {
    Node* n = addNode(scene, Rect(0, 0, 10, 10));
    Node* target = nullptr;
    int calls = 0;
    auto* l = EventListenerCustom::create("_qmGetFreeStartedYKBase", [&](EventCustom* e) {
        // For a listener tied to a node, the current target during the call is that node.
        target = e->getCurrentTarget();
        ++calls;
    });
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    dispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    EXPECT_EQ(target, n);
    // Pausing the node mutes its listener without removing it, so the second dispatch leaves the
    // count at 1.
    n->pause();
    dispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    EXPECT_EQ(calls, 1);
}

TEST_F(CustomKeyboardTest, CustomEventDuringATouchSeesTheCurrentTouches) {
    // The advert-start path: a custom event looks up the first finger that is down.
    std::vector<int> seen;
    // Records the id of the first finger, or -1 when no finger is down.
    dispatcher()->addCustomEventListener("_qmGetFreeStartedYKBase", [&seen](EventCustom*) {
        auto touches = TouchInput::getAllTouches();
        seen.push_back(touches.empty() ? -1 : touches.front()->getId());
    });
    dispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    // Finger 7 goes down before finger 3, so the front of the list follows the order of touching
    // and not the lowest id. Once 7 is lifted, 3 moves to the front, which gives -1, 7, 3.
    TouchInput::began(7, Vec2(1, 1));
    TouchInput::began(3, Vec2(2, 2));
    dispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    TouchInput::ended(7, Vec2(1, 1));
    dispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    EXPECT_EQ(seen, (std::vector<int>{-1, 7, 3}));
}

TEST_F(CustomKeyboardTest, KeysArriveAsPressedAndReleasedWithTheirCode) {
    keys(scene, "S");
    struct Case {
        bool pressed;
        EventKeyboard::KeyCode code;
        const char* expected;
    };
    // The back and escape keys are both expected as code 6, so a listener cannot tell them apart
    // by the code.
    const Case cases[] = {
        {false, EventKeyboard::KeyCode::KEY_BACK, "S:up6"},
        {false, EventKeyboard::KeyCode::KEY_ESCAPE, "S:up6"},
        {false, EventKeyboard::KeyCode::KEY_MENU, "S:up18"},
        {true, EventKeyboard::KeyCode::KEY_BACK, "S:down6"},
        {true, EventKeyboard::KeyCode::KEY_ENTER, "S:down164"},
    };
    for (const auto& c : cases) {
        // The journal is emptied for each case, so the comparison sees one key event only.
        journal.clear();
        if (c.pressed) TouchInput::keyPressed(c.code);
        else TouchInput::keyReleased(c.code);
        EXPECT_EQ(journal.str(), c.expected) << static_cast<int>(c.code);
    }
}

TEST_F(CustomKeyboardTest, EveryRunningKeyListenerHearsTopmostFirst) {
    Node* below = addNode(scene, Rect(0, 0, 10, 10));
    Node* dialog = addNode(scene, Rect(0, 0, 10, 10), 100);
    // Lies between the other two, so if pausing failed to mute it, "Paused" would show up in the
    // middle of the journal.
    Node* hidden = addNode(scene, Rect(0, 0, 10, 10), 50);
    keys(below, "Scene");
    keys(dialog, "Dialog");
    keys(hidden, "Paused");
    hidden->pause();
    // This listener has no release callback. The release below must pass it by without calling the
    // unset one, and no "P" may appear.
    auto* onlyPressed = EventListenerKeyboard::create();
    onlyPressed->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { journal.add("P"); };
    dispatcher()->addEventListenerWithFixedPriority(onlyPressed, 1);

    TouchInput::keyReleased(EventKeyboard::KeyCode::KEY_BACK);
    // The dialog at 100 comes before the node at the default order, and hearing the key there does
    // not keep it from the one below: key events are not swallowed.
    EXPECT_EQ(journal.str(), "Dialog:up6 Scene:up6");

    // Leaving the scene silences a listener.
    journal.clear();
    dialog->removeFromParent();
    TouchInput::keyReleased(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(journal.str(), "Scene:up18");
}
