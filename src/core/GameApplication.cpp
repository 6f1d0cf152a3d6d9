/*
 * Runs the application's life cycle: launch, going to the background and coming back. Launch sets
 * up resolution, language and advert switches before it makes the first scene, then starts the
 * platform bridge and the session timer. The background handler stamps the time, and the
 * foreground handler compares against that stamp to choose between a plain resume and a new
 * session. Work that should not run at once goes through SessionTimer, which puts one-shot
 * callbacks on the director's scheduler.
 */
#include "core/GameApplication.h"

#include <string>

#include "config/ConfigLanguageSetting.h"
#include "core/Common.h"
#include "core/InfoDialog.h"
#include "core/ScreenScale.h"
#include "core/StoreFacts.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "platform/YKPlatform.h"

namespace {

const char* const kTag = "YKUtils";
const char* const kChineseFolder = "ZH_CN/";

// A function-local static is built on first use, so a register function can install a maker
// without depending on the order in which globals are initialised.
GameApplication::SceneMaker& firstSceneMaker() {
    static GameApplication::SceneMaker s_maker;
    return s_maker;
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

// The store page the rating offer leads to.
const char* storeLink() { return InfoDialog::storePageForChannel(StoreFacts::channel()); }

// Shared by the launch and resume timers. The store page is looked up when the timer fires, not
// when it is scheduled.
void offerMoreGamesAndRating() {
    YKPlatform::updateMoreGameData("", true, GameApplication::kMoreGamesAppKey);
    YKPlatform::checkRatingOnStartup(nullptr, InfoDialog::kRatingMessage, storeLink(), false);
}

} // namespace

// --- session timer ------------------------------------------------------------------------------

void SessionTimer::schedule(const char* key, void (SessionTimer::*step)(float)) {
    // Interval 0 and repeat 0 make a single call after the delay. The callback holds a bare this,
    // so the timer object must outlive the pending entry. Start and resume pass different keys,
    // which keeps their entries apart although they share one target.
    eng::Director::getInstance()->getScheduler()->schedule([this, step](float dt) { (this->*step)(dt); }, this, 0, 0,
                                                            kDelaySeconds, false, key);
}

void SessionTimer::sessionStart() { schedule("SessionTimer::onSessionStartTimer", &SessionTimer::onSessionStartTimer); }

void SessionTimer::sessionResume() {
    schedule("SessionTimer::onSessionResumeTimer", &SessionTimer::onSessionResumeTimer);
}

void SessionTimer::onSessionStartTimer(float) {
    offerMoreGamesAndRating();
    YKPlatform::prepareAdsFullScreen(GameApplication::kFullScreenAdKey);
}

void SessionTimer::onSessionResumeTimer(float) { offerMoreGamesAndRating(); }

// --- the delegate ---------------------------------------------------------------------------------

void GameApplication::setFirstSceneMaker(SceneMaker maker) { firstSceneMaker() = std::move(maker); }

void GameApplication::resetForProcess() { firstSceneMaker() = nullptr; }

bool GameApplication::applicationDidFinishLaunching() {
    // The platform owns the drawing surface (the host's offscreen one on
    // Linux); the director draws in 2D only.
    eng::Director* director = eng::Director::getInstance();
    // Must come before the visible size is read, since that size follows from the policy.
    // NO_BORDER fills the screen and crops the longer side: on a 1024 x 768 screen the visible
    // size is 1024 x 768, so the width factor is about 0.751 and the height factor 1.
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    const eng::Size visible = director->getVisibleSize();
    TO_SCALE_WIDTH = visible.width / kDesignWidth;
    TO_SCALE_HEIGHT = visible.height / kDesignHeight;

    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    // The search path has to be in place before the first scene is made, or files that scene loads
    // would be looked up without the Chinese folder.
    if (language->getCurLanguage() == kLanguageChinese) {
        // Relative to the resource root: a file there shadows its namesake elsewhere.
        eng::FileUtils::getInstance()->addSearchPath(kChineseFolder, true);
    } else {
        language->setCurLanguage(kLanguageEnglish);
    }

    // These two checks only switch adverts off, and they run before the platform is started and
    // before any advert is requested here.
    if (StoreFacts::storeName() == "China_Telecom") YKPlatform::setAdsDisabled(true);
    if (StoreFacts::channel() == "AUDIT") YKPlatform::setAdsDisabled(true);

    director->setAnimationInterval(kFrameInterval);
    // An unset maker and a maker that returns null both end in the empty scene, so the director is
    // handed a scene in either case.
    eng::Scene* first = firstSceneMaker() ? firstSceneMaker()() : nullptr;
    if (!first) first = eng::Scene::create();
    // runWithScene is meant for a director that has no scene yet; when one is already running it
    // has to be replaced instead.
    if (director->getRunningScene()) director->replaceScene(first);
    else director->runWithScene(first);

    YKPlatform::start(kMoreGamesAppKey, 0);
    YKPlatform::setMarlixNativeAndroidVersion(kNativeVersion);
    _sessionTimer.sessionStart();
    Common::loadCommonEffect();
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "applicationDidFinishLaunching", "-- APP TARGET Google --");
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    YKUtils::pauseSound3x();
    // Read again in applicationWillEnterForeground to work out how long the game was away.
    _backgroundTime = YKUtils::millisecond();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    YKUtils::resumeSound();
    // The limit itself counts as a new session: 29 999 ms away takes this branch, 30 000 ms does
    // not.
    if (YKUtils::millisecond() - _backgroundTime < kNewSessionAfterMs) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "applicationWillEnterForeground", "session resume less than:",
                      static_cast<int>(kNewSessionAfterMs));
        YKPlatform::onAppResume(false);
        return;
    }
    if (isOneOf(StoreFacts::storeName(), {"GOOGLE_PLAY", "AMAZON", "CAFE_BAZAAR"}))
        YKPlatform::showChartboostOnAppResume(true, false, 1);
    // Only schedules the work, so onAppResume(true) below runs before the feed refresh and the
    // rating offer.
    _sessionTimer.sessionResume();
    YKPlatform::onAppResume(true);
}
