// Answers and events from the Java side, delivered by the Java side's pump on
// the engine's thread: what the native callback does at once, what it posts
// 0.1 s later, and how answers reach the stored callback at the next tick.
#include <thread>

#include "BridgeFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventListener.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKBase.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKPlatform.h"

using bridgetest::BridgeTest;

namespace {
// The starting values, -99 and no calls, differ from what a delivered answer leaves, so a callback
// that never ran can be told apart.
struct Answer {
    int result = -99;
    std::string data;
    int calls = 0;
    std::thread::id thread;
};

// The callback keeps only the pointer, so the Answer must outlive each frame that could run it. A
// null text becomes "<null>" here, which lets a test prove that the bridge passed an empty text
// instead.
YKUtils::ActionCallback recordInto(Answer* a) {
    return [a](int result, const char* data) {
        a->result = result;
        a->data = data ? data : "<null>";
        ++a->calls;
        a->thread = std::this_thread::get_id();
    };
}

// The release gives up the reference from new. The texture is returned without a retain for the
// caller, so one that must survive the removal of unused textures has to be retained by the test.
eng::Texture2D* addTexture(const std::string& key) {
    unsigned char px[4] = {255, 0, 0, 255};
    auto* image = new eng::Image();
    EXPECT_TRUE(image->initWithRawData(px, sizeof px, 1, 1, 8, false));
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(image, key);
    image->release();
    return t;
}
} // namespace

// The data of action 56 is an event name and a text parted by a comma: "score,12" posts the event
// score with the text 12.
TEST_F(BridgeTest, Action56PostsTheNamedEventAtOnceUnlessItIsMalformedOrTheSystemsOwn) {
    // The skip returns from the function it stands in, so this has to be in the test body itself
    // and come before the first use of the Java side.
    REQUIRE_JAVA();
    for (const char* name : {"score", "AsyncPreloadCompleteNotification", "AsyncPreloadStartNotification",
                             "_qmGetFreeStartedYKBase", "__eng_keyboard", ""})
        listen(name);
    int keys = 0;
    // Counts key releases, so data that names the keyboard's event would show here if it were
    // dispatched to the key listeners.
    auto* keyboard = eng::EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&keys](eng::EventKeyboard::KeyCode, eng::Event*) { ++keys; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(keyboard, -1);

    eng::LogCapture log;
    YKJavaSide::queueAnswer(0, "score,12", 56);
    YKJavaBridge::pump();  // no frame has run: the post is immediate
    ASSERT_EQ(_posted.size(), 1u);
    EXPECT_EQ(_posted[0].name, "score");
    EXPECT_EQ(_posted[0].text, "12");

    // The first three lack a name or a comma and are dropped without the log line counted below;
    // the other four name refused events, which gives the count of 4.
    for (const char* data : {",x", "x", "", "AsyncPreloadCompleteNotification,1", "AsyncPreloadStartNotification,",
                             "_qmGetFreeStartedYKBase,", "__eng_keyboard,x"})
        YKJavaSide::queueAnswer(0, data, 56);
    // An empty text after the comma is well formed, so this is the one post added to the first,
    // for a total of two.
    YKJavaSide::queueAnswer(0, "score,", 56);
    YKJavaBridge::pump();
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(_posted.size(), 2u);
    EXPECT_EQ(_posted[1].text, "");
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(log.count("is the system's own"), 4u);
}

TEST_F(BridgeTest, Result15DropsUnusedTexturesAndNothingElse) {
    REQUIRE_JAVA();
    listen("score");
    addTexture("unused");
    eng::Texture2D* held = addTexture("held");
    // Without this reference "held" would count as unused as well and leave the cache with the
    // other texture.
    held->retain();
    // Result 15 wins over the action: with result 0 the same data would post score, but here
    // nothing is posted.
    YKJavaSide::queueAnswer(15, "score,1", 56);
    YKJavaBridge::pump();
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("unused"), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("held"), held);
    EXPECT_TRUE(_posted.empty());
    held->release();
}

TEST_F(BridgeTest, NotificationsArriveATenthOfASecondLaterWithTheirData) {
    REQUIRE_JAVA();
    // Actions 68 to 70 share one event and differ by a fixed word in place of their data; the
    // other rows carry the answer's data through.
    struct Row {
        int action;
        const char* data;
        const char* event;
        const char* text;  // what the event carries
        bool cText;
    } rows[] = {
        {68, "", YKPlatform::NOTIF_MORE_GAME, "show", true},
        {69, "", YKPlatform::NOTIF_MORE_GAME, "close", true},
        {70, "", YKPlatform::NOTIF_MORE_GAME, "selected", true},
        {121, "no fill", YKPlatform::NOTIF_INTERSTITIAL_FAIL, "no fill", false},
        {122, "banner", YKPlatform::NOTIF_ADS_CLICK, "banner", false},
        {141, "list", YKPlatform::NOTIF_FEED_LIST_SHOW, "list", false},
        {142, "gone", YKPlatform::NOTIF_FEED_LIST_HIDE, "gone", false},
    };
    listen(YKPlatform::NOTIF_MORE_GAME, true);
    for (const char* e : {YKPlatform::NOTIF_INTERSTITIAL_FAIL, YKPlatform::NOTIF_ADS_CLICK,
                          YKPlatform::NOTIF_FEED_LIST_SHOW, YKPlatform::NOTIF_FEED_LIST_HIDE})
        listen(e);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        _posted.clear();
        YKJavaSide::queueAnswer(0, r.data, r.action);
        // Read before the pump, because the tenth of a second runs from the answer's arrival. The
        // one second limit on the wait below turns a missing post into a failed assertion, not an
        // endless loop.
        const double sent = now();
        YKJavaBridge::pump();
        // Later answers cannot change what was copied when this one arrived.
        YKJavaSide::queueAnswer(0, "later", 999);
        while (_posted.empty() && now() - sent < 1) frame();
        ASSERT_EQ(_posted.size(), 1u);
        EXPECT_EQ(_posted[0].name, r.event);
        EXPECT_EQ(_posted[0].text, r.text);
        // Posts fall on frames, so one may come up to a frame after 0.1 s; the next check rules
        // out an early one.
        EXPECT_NEAR(_posted[0].at - sent, 0.1, kFrame + 1e-6);
        EXPECT_GE(_posted[0].at - sent, 0.1 - 1e-6);
    }
}

TEST_F(BridgeTest, InterstitialClosedStartsDrawingAndSoundAtOnceAndNotifiesLater) {
    REQUIRE_JAVA();
    listen(YKPlatform::NOTIF_INTERSTITIAL_CLOSED);
    // Drawing and sound are both turned off first, so the checks after the pump can pass only if
    // the answer turned them on.
    director()->stopAnimation();
    eng::AudioEngine::setMasterVolume(0.0f, -1);
    YKJavaSide::queueAnswer(0, "closed", 120);
    YKJavaBridge::pump();
    EXPECT_TRUE(director()->isAnimationRunning());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 1.0f);
    EXPECT_TRUE(_posted.empty());
    const double sent = now();
    while (_posted.empty() && now() - sent < 1) frame();
    ASSERT_EQ(_posted.size(), 1u);
    EXPECT_EQ(_posted[0].text, "closed");
    EXPECT_NEAR(_posted[0].at - sent, 0.1, kFrame + 1e-6);
}

TEST_F(BridgeTest, InterstitialStartedStopsEverythingUntilClosedThenPostsInOrder) {
    REQUIRE_JAVA();
    for (const char* e : {YKBase::FREE_STARTED_EVENT, YKPlatform::NOTIF_INTERSTITIAL_STARTED,
                          YKPlatform::NOTIF_INTERSTITIAL_CLOSED})
        listen(e);
    YKJavaSide::queueAnswer(0, "started", 119);
    YKJavaBridge::pump();
    EXPECT_FALSE(director()->isAnimationRunning());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 0.0f);
    // The delayed posts need ticks, and a stopped director gives none, so they stay pending well
    // past their tenth of a second.
    for (int i = 0; i < 120; ++i) frame();  // two seconds without a tick
    EXPECT_TRUE(_posted.empty());

    YKJavaSide::queueAnswer(0, "closed", 120);
    // Each frame pumps before it advances, so the first one takes the close answer, starts the
    // director and can tick at once. Twelve frames are 0.2 s, enough for the 0.1 s delay.
    for (int i = 0; i < 12 && _posted.size() < 3; ++i) frame();
    ASSERT_EQ(_posted.size(), 3u);
    EXPECT_EQ(_posted[0].name, YKBase::FREE_STARTED_EVENT);
    EXPECT_FALSE(_posted[0].hasValue);
    EXPECT_EQ(_posted[1].name, YKPlatform::NOTIF_INTERSTITIAL_STARTED);
    EXPECT_EQ(_posted[1].text, "started");
    EXPECT_EQ(_posted[2].name, YKPlatform::NOTIF_INTERSTITIAL_CLOSED);
    EXPECT_EQ(_posted[2].text, "closed");
}

TEST_F(BridgeTest, PermissionAnswersPostTheListOfTheLastRequest) {
    REQUIRE_JAVA();
    listen(YKPlatform::NOTIF_ANDROID_PERMISSION);
    YKJavaSide::setVoidAnswer(6001, 6002, 0, "Y");
    YKPlatform::requestAndroidPermission({AndroidPermissionCamera, AndroidPermissionReadExternalStorage});
    for (int i = 0; i < 10; ++i) frame();
    YKJavaSide::setVoidAnswer(6001, 6002, 0, "N");
    YKPlatform::requestAndroidPermission(AndroidPermissionRecordAudio);
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(_posted.size(), 2u);
    EXPECT_EQ(_posted[0].text, "1,3");
    // A refusal still carries a value, only with empty text, so the flag is checked apart from the
    // text.
    EXPECT_TRUE(_posted[1].hasValue);
    EXPECT_EQ(_posted[1].text, "");
}

TEST_F(BridgeTest, OfferwallNotificationCarriesTheLastResultWhenPosted) {
    REQUIRE_JAVA();
    listen(YKPlatform::NOTIF_OFFERWALL);
    YKJavaSide::queueAnswer(7, "", 91);
    frame();
    // The text is made from the result when the event is posted, not when action 91 arrives: 7 has
    // been replaced by 9 by then. Action 94 only turns the sound off and posts nothing under this
    // name.
    YKJavaSide::queueAnswer(9, "", 94);  // a later answer before the post
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(_posted.size(), 1u);
    EXPECT_EQ(_posted[0].text, "9");
}

TEST_F(BridgeTest, SoundAndQuitActionsActAtOnce) {
    REQUIRE_JAVA();
    YKJavaSide::queueAnswer(0, "", 94);
    YKJavaBridge::pump();
    EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 0.0f);
    for (int action : {76, 95}) {
        // Silenced again for each action, so that 95 cannot pass on the volume 76 has restored.
        eng::AudioEngine::setMasterVolume(0.0f, -1);
        YKJavaSide::queueAnswer(0, "", action);
        YKJavaBridge::pump();
        EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 1.0f) << action;
    }
    // The quit request: the Java side answers with action 16 and the director ends.
    YKJavaSide::setVoidAnswer(16, 16, 0, "");
    YKUtils::callaction_void(16, "");
    EXPECT_FALSE(director()->hasEnded());  // answers never come inside the request
    // The pump alone ends the director; no tick is needed, unlike for answers to a stored
    // callback.
    YKJavaBridge::pump();
    EXPECT_TRUE(director()->hasEnded());
}

// Delivery takes two steps: the pump stores the answer, then the director's tick calls the
// callback. The callback stays stored afterwards, so it can be called again.
TEST_F(BridgeTest, AnAnswerReachesTheStoredCallbackAtTheNextTickEveryTime) {
    REQUIRE_JAVA();
    Answer a;
    YKJavaSide::setCallbackAnswer(3, 1, "yes");
    YKPlatform::showMessageYesNo("Quit?", 11, recordInto(&a));
    // This type ties answers to the callback: those with action 3 reach it.
    EXPECT_EQ(YKPlatform::getLastActionCallbackType(), 3);
    YKJavaBridge::pump();
    EXPECT_EQ(a.calls, 0);  // arrived, waits for the tick
    // The director is advanced directly, without frame(), to show that the tick delivers the
    // answer with no second pump.
    director()->advance(kFrame);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.data, "yes");
    EXPECT_EQ(a.thread, std::this_thread::get_id());

    // A second answer for the same action calls the same callback again; a null text reads as "".
    YKJavaSide::queueAnswer(0, nullptr, 3);
    frame();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.data, "");
}

// There is one place for a waiting answer, so 2 "second" overwrites 1 "first" before the tick. The
// second frame shows that the first is not delivered late.
TEST_F(BridgeTest, SeveralAnswersBeforeATickReachTheCallbackOnceWithTheLast) {
    REQUIRE_JAVA();
    Answer a;
    YKPlatform::showMessageYesNo("Quit?", 11, recordInto(&a));
    YKJavaSide::queueAnswer(1, "first", 3);
    YKJavaSide::queueAnswer(2, "second", 3);
    YKJavaSide::queueAnswer(0, "closed", 121);  // handled in between: not what the callback gets
    frame();
    frame();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.result, 2);
    EXPECT_EQ(a.data, "second");
}

TEST_F(BridgeTest, AnswersWithoutTheirCallbackAreDropped) {
    REQUIRE_JAVA();
    Answer a;
    YKPlatform::showMessageYesNo("Quit?", 11, recordInto(&a));
    YKPlatform::showMessage("Saved");  // replaces the callback by an empty one
    YKJavaSide::queueAnswer(1, "yes", 3);
    frame();
    frame();
    EXPECT_EQ(a.calls, 0);

    // An answer for an action that was never asked is logged and dropped.
    eng::LogCapture log;
    // A callback for action 3 is stored again, so 30 and 12345 are dropped for their action and
    // not for want of a callback. Each is logged, hence the count of 2.
    YKPlatform::showMessageYesNo("Quit?", 11, recordInto(&a));
    YKJavaSide::queueAnswer(1, "photo", 30);
    YKJavaSide::queueAnswer(1, "what", 12345);
    frame();
    frame();
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(log.count("dropped"), 2u);

    // The request above left its callback in place; clearing it means that even an answer with the
    // right action finds nothing to call.
    YKPlatform::clearActionCallback();
    YKJavaSide::queueAnswer(1, "yes", 3);
    frame();
    frame();
    EXPECT_EQ(a.calls, 0);
}

TEST_F(BridgeTest, ACallbackMayMakeTheNextRequestWhileItRuns) {
    REQUIRE_JAVA();
    Answer second;
    int firstCalls = 0;
    YKPlatform::showMessageYesNo("One?", 1, [&](int, const char*) {
        // The inner request replaces the stored callback while this one is still running. The
        // answer "yes" must not carry over to the new callback, which gets only the later "no".
        ++firstCalls;
        YKPlatform::showMessageYesNo("Two?", 2, recordInto(&second));
    });
    YKJavaSide::queueAnswer(1, "yes", 3);
    frame();
    frame();
    YKJavaSide::queueAnswer(0, "no", 3);
    frame();
    frame();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.data, "no");
}

TEST_F(BridgeTest, ACallFromAnotherJavaThreadRunsNothingUntilTheMainThreadTakesIt) {
    REQUIRE_JAVA();
    std::vector<std::thread::id> threads;
    // Registered directly and not through listen(), because Posted does not record the thread.
    director()->getEventDispatcher()->addCustomEventListener(
        "score", [&threads](eng::EventCustom*) { threads.push_back(std::this_thread::get_id()); });
    Answer a;
    YKPlatform::showMessageYesNo("Quit?", 11, recordInto(&a));

    // The three answers cover the three ways of acting: a post made at once, a stored callback and
    // a sound change.
    YKJavaSide::deliverOnOtherThread(0, "score,5", 56);
    YKJavaSide::deliverOnOtherThread(1, "yes", 3);
    YKJavaSide::deliverOnOtherThread(0, "", 94);
    // The Java thread has ended; nothing of it ran.
    EXPECT_TRUE(threads.empty());
    EXPECT_EQ(a.calls, 0);
    EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 1.0f);

    // One frame is enough for all three: its pump handles the post and the sound and stores the
    // answer, and its tick then calls the callback.
    frame();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getMasterVolume(), 0.0f);
}

TEST_F(BridgeTest, WithoutTheJavaSideRequestsDoNothingAndQuestionsAnswerEmpty) {
    REQUIRE_JAVA();
    // Set before detaching, so the empty store name below comes from the missing Java side and not
    // from an unset answer.
    YKJavaSide::setRetString(78, "GOOGLE_PLAY");
    YKJavaBridge::detach();
    eng::LogCapture log;
    YKUtils::callaction_void(14, "");
    YKPlatform::showMessageYesNo("Quit?", 1, [](int, const char*) {});
    EXPECT_EQ(YKPlatform::getPlatformStoreName(), "");
    EXPECT_EQ(YKUtils::callaction_retstr(18, "x"), "");
    // Four requests were made without the Java side, yet the message is logged just once.
    EXPECT_EQ(log.count("no Java side"), 1u);
    YKJavaBridge::pump();

    ASSERT_TRUE(bridgetest::javaReady());  // attaches again
    // The requests made while detached were neither recorded nor kept for later. This is checked
    // before the next line, which makes a call of its own.
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    EXPECT_EQ(YKPlatform::getPlatformStoreName(), "GOOGLE_PLAY");
}
