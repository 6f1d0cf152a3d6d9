/*
 * Exercises the row tables and the language setting that decides when they are rebuilt. A lookup
 * fills a table kept in static members, and the table remembers the language name it was loaded
 * for; a later lookup rebuilds it only when that name has changed. The tests show this by changing
 * a row in place or holding a pointer, switching language and looking again. The later tests cover
 * the setting alone: how a number becomes a name, when a stored number gives way to the platform's
 * language, and when the store is read and written.
 */
#include "support/ConfigFixture.h"
#include "config/BuildTemplate.h"
#include "config/FinishTemplate.h"
#include "config/GameControlTemplate.h"
#include "config/MessageTemplate.h"
#include "config/SoundTemplate.h"

namespace {

class ConfigPatternTest : public ConfigFixture {};

// Pointers are compared, not contents, so a lookup that rebuilt the table or returned a copy would
// fail. A full key given to Lis lists that same row object, since the lists hold pointers into the
// table.
TEST_F(ConfigPatternTest, SecondLookupGivesTheSameRow) {
    SoundTemplate* a = SoundTemplate::getRow("Zelly:tone");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SoundTemplate::getRow("Zelly:tone"), a);
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Lis("Zelly:tone").front(), a);
    BuildTemplate* b = BuildTemplate::getRow("3");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BuildTemplate::getRow("3"), b);
    MessageTemplate* m = MessageTemplate::getRow("zelly:return");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MessageTemplate::getRow("zelly:return"), m);
}

// A row changed in place shows whether the table was rebuilt: a rebuild makes
// the row afresh from the compiled-in data.
TEST_F(ConfigPatternTest, LanguageChangeRebuildsEveryTable) {
    // The new values differ from those expected after the switch, for example price -1 against 6,
    // so a kept row cannot be taken for a fresh one.
    SoundTemplate::getRow("Common:button")->volume = 0.25f;
    BuildTemplate::getRow("1")->price = -1;
    FinishTemplate::getRow("1")->twoStarSeconds = -1;
    GameControlTemplate::getRow("1")->jobId = -1;
    MessageTemplate::getRow("zelly:buy")->Text = "changed";
    // Read back before the switch: if a plain lookup undid the change, the 1.0 expected later
    // would prove nothing about the language.
    EXPECT_FLOAT_EQ(SoundTemplate::getRow("Common:button")->volume, 0.25f);

    useLanguage(1);
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::lastLoadLanguage, "English");  // nothing rebuilds ahead of use
    // First use of the sound table since the switch, so this call does the rebuild, and
    // lastLoadLanguage moves from "English" to "Chinese" here.
    EXPECT_FLOAT_EQ(SoundTemplate::getRow("Common:button")->volume, 1.0f);
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::lastLoadLanguage, "Chinese");
    EXPECT_EQ(BuildTemplate::getRow("1")->price, 6);
    EXPECT_EQ(FinishTemplate::getRow("1")->twoStarSeconds, 50);
    EXPECT_EQ(GameControlTemplate::getRow("1")->jobId, 1);
    EXPECT_EQ(MessageTemplate::getRow("zelly:buy")->Text, "你要买这座建筑吗？");
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::mapdata.size(), 289u);
}

TEST_F(ConfigPatternTest, TwoNumbersOfOneNameRebuildNothing) {
    // 6 and 13 are different numbers with the one name "Default". The tables go by the name, so
    // moving between the two must leave the rows alone.
    useLanguage(6);
    SoundTemplate* row = SoundTemplate::getRow("Common:button");
    row->volume = 0.5f;
    // Bound by reference to the list that Lis fills, so its later state can be read without
    // another call, which would refill it.
    std::vector<SoundTemplate*>& listed = ConfigDataTemplate<SoundTemplate>::Lis("Intro");
    ASSERT_EQ(listed.size(), 3u);
    useLanguage(13);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
    EXPECT_EQ(SoundTemplate::getRow("Common:button"), row);
    // Checked besides the pointer, because a rebuild could happen to place the new row at the old
    // address; only a kept row still has 0.5.
    EXPECT_FLOAT_EQ(row->volume, 0.5f);
    EXPECT_EQ(listed.size(), 3u);  // a rebuild would have emptied the last listing
}

TEST_F(ConfigPatternTest, RebuildEmptiesTheLastListing) {
    std::vector<SoundTemplate*>& listed = ConfigDataTemplate<SoundTemplate>::Lis("Common");
    ASSERT_EQ(listed.size(), 11u);
    useLanguage(12);
    // The switch alone rebuilds nothing, so something has to use the table. InitData does that
    // without filling the list again, as a call to Lis would.
    SoundTemplate::InitData();
    EXPECT_TRUE(listed.empty());
}

TEST_F(ConfigPatternTest, MissingKeysNeverGrowATable) {
    // Load the tables before their sizes are taken; otherwise the rows added by the first load
    // would look like growth caused by a missing key.
    SoundTemplate::InitData();
    BuildTemplate::InitData();
    MessageTemplate::InitData();
    const size_t sounds = ConfigDataTemplate<SoundTemplate>::mapdata.size();
    const size_t messages = ConfigDataTemplate<MessageTemplate>::mapdata.size();
    // Looking up with operator[] on a map would insert a null row for an unknown key. The sizes
    // compared further down show that this does not happen.
    EXPECT_EQ(SoundTemplate::getRow("No:such"), nullptr);
    EXPECT_FALSE(SoundTemplate::hasSoundKey("No:such"));
    EXPECT_EQ(BuildTemplate::getRow("10"), nullptr);
    EXPECT_EQ(MessageTemplate::getRow("zelly:nothing"), nullptr);
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::mapdata.size(), sounds);
    EXPECT_EQ(ConfigDataTemplate<BuildTemplate>::mapdata.size(), 9u);
    EXPECT_EQ(ConfigDataTemplate<MessageTemplate>::mapdata.size(), messages);
    // A null row left behind by the "No:such" lookup would belong to the group "No" and turn up in
    // this list.
    for (SoundTemplate* r : ConfigDataTemplate<SoundTemplate>::Lis("No")) EXPECT_NE(r, nullptr);
    EXPECT_TRUE(ConfigDataTemplate<SoundTemplate>::Lis("No").empty());
}

TEST_F(ConfigPatternTest, ReleaseEmptiesTheMessageTableUntilItsNextUse) {
    ASSERT_NE(MessageTemplate::getRow("zelly:new"), nullptr);
    // The language stays the same throughout this test, so the reload by the next getRow comes
    // from the release and not from a changed name.
    ConfigDataTemplateXml<MessageTemplate>::Release();
    EXPECT_TRUE(ConfigDataTemplate<MessageTemplate>::mapdata.empty());
    EXPECT_FALSE(ConfigDataTemplate<MessageTemplate>::isInstance);
    EXPECT_NE(MessageTemplate::getRow("zelly:new"), nullptr);
    EXPECT_TRUE(ConfigDataTemplate<MessageTemplate>::isInstance);
}

// --- language setting ------------------------------------------------------

TEST_F(ConfigPatternTest, LanguageNames) {
    // 0 to 12 have names of their own except 6. That number and the others tried outside the
    // range, negative or large, give "Default".
    const std::pair<int, const char*> cases[] = {
        {0, "English"},  {1, "Chinese"},   {2, "French"},     {3, "Italian"},  {4, "German"},
        {5, "Spanish"},  {6, "Default"},   {7, "Russian"},    {8, "Korean"},   {9, "Japanese"},
        {10, "Hungarian"}, {11, "Portuguese"}, {12, "Arabic"}, {13, "Default"}, {18, "Default"},
        {-1, "Default"}, {-7, "Default"},  {1000, "Default"},
    };
    for (const auto& [number, name] : cases) EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(number), name) << number;
}

// One start of the setting: the store's content, the platform's language, and the number and name
// that must result. The value is written to the store only when stored is true.
struct StoredCase {
    bool stored;
    int value;
    eng::LanguageType device;
    int expected;
    const char* name;
};

TEST_F(ConfigPatternTest, StoredLanguageOrThePlatforms) {
    // A stored number wins over the platform: 12 stays 12 on a Chinese device. -1 counts as no
    // choice. 18 is kept although its name is "Default", while 19 falls back to the platform, so
    // the upper limit lies between them. DUTCH has no number of its own here and gives 6.
    const StoredCase cases[] = {
        {false, 0, eng::LanguageType::CHINESE, 1, "Chinese"},
        {true, -1, eng::LanguageType::GERMAN, 4, "German"},
        {true, 12, eng::LanguageType::ENGLISH, 12, "Arabic"},
        {true, 12, eng::LanguageType::CHINESE, 12, "Arabic"},
        {true, 0, eng::LanguageType::ARABIC, 0, "English"},
        {true, 6, eng::LanguageType::ENGLISH, 6, "Default"},
        {false, 0, eng::LanguageType::DUTCH, 6, "Default"},
        // Numbers no language has: the platform's language, as when none is stored.
        {true, 1000, eng::LanguageType::GERMAN, 4, "German"},
        {true, -7, eng::LanguageType::ENGLISH, 0, "English"},
        {true, 19, eng::LanguageType::CHINESE, 1, "Chinese"},
        {true, 18, eng::LanguageType::ENGLISH, 18, "Default"},
    };
    for (const StoredCase& c : cases) {
        // Clear the number left by the case before, or a case with stored false would read it.
        eng::UserDefault::getInstance()->deleteValueForKey("LanguageType");
        if (c.stored) eng::UserDefault::getInstance()->setIntegerForKey("LanguageType", c.value);
        eng::Application::getInstance()->setCurrentLanguage(c.device);
        // The store and the platform are consulted when the instance is made, so both are set
        // first and the old instance is dropped; it would go on answering with its earlier
        // language.
        ConfigLanguageSetting::release();
        ConfigLanguageSetting* s = ConfigLanguageSetting::instance();
        EXPECT_EQ(s->getCurLanguage(), c.expected) << c.value;
        EXPECT_EQ(s->getCurLanguageName(), c.name) << c.value;
    }
}

TEST_F(ConfigPatternTest, StoreIsReadOnlyWhenTheSettingIsMade) {
    ConfigLanguageSetting* s = ConfigLanguageSetting::instance();
    EXPECT_EQ(ConfigLanguageSetting::s_pInstance, s);
    eng::UserDefault::getInstance()->setIntegerForKey("LanguageType", 9);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "English");
    // queryUsedLanguage reads the store again and also takes the number over as the current one,
    // which is why the name changes in the same object.
    EXPECT_EQ(s->queryUsedLanguage(), 9);
    EXPECT_EQ(s->getCurLanguageName(), "Japanese");
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::s_pInstance, nullptr);
    ConfigLanguageSetting::release();  // nothing to release
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 9);
}

TEST_F(ConfigPatternTest, SetLanguageWritesAndFlushesAtOnce) {
    ConfigLanguageSetting* s = ConfigLanguageSetting::instance();
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setWriteThrough(false);  // only a flush writes the file now
    int writes = 0;
    // The comparison adds 1 for a "renamed" stage and 0 for another. With write-through off, the
    // single write counted must come from a flush inside setCurLanguage.
    eng::UserDefault::setWriteObserverForTesting([&](const char* stage) { writes += std::string(stage) == "renamed"; });
    s->setCurLanguage(12);
    // Removed before the test ends, because the lambda refers to the local counter.
    eng::UserDefault::setWriteObserverForTesting({});
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(s->getCurLanguage(), 12);
    EXPECT_EQ(s->getCurLanguageName(), "Arabic");
    // What is on the disk: a fresh store reads the file again.
    eng::UserDefault::destroyInstance();
    // The instance is fetched anew, since store still points to the destroyed one. The default of
    // -2 is never stored here, so a missing key cannot pass for 12 or for the -1 below.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("LanguageType", -2), 12);

    // -1 is stored as it is: the next run follows the platform again, this one says "Default".
    s->setCurLanguage(-1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("LanguageType", -2), -1);
    EXPECT_EQ(s->getCurLanguageName(), "Default");
    // With -1 in the store, the next instance asks the platform, so KOREAN must come out as
    // "Korean".
    eng::Application::getInstance()->setCurrentLanguage(eng::LanguageType::KOREAN);
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Korean");
}

}  // namespace
