/*
 * Follows message rows from the XML file of the current language into the table. The first tests
 * read the shipped files and check that they hold the full set of keys; the others point the
 * search path at small fixture files to reach the edge cases: rows without a key or text, repeated
 * keys, a language switch, and files that cannot be used. The table loads on lookup, so a test
 * sets the path and language first and then calls getRow.
 */
#include "support/ConfigFixture.h"
#include <set>

#include "engine/base/Log.h"

namespace {

// Gives 29 keys: five for Zelly and two for each of twelve achievements. %02d pads the number, so
// the first pair is "achievement:name01" and "achievement:detail01". The longest, with 20
// characters, fits the buffer.
std::vector<std::string> gameMessageKeys() {
    std::vector<std::string> keys = {"zelly:return", "zelly:help", "zelly:new", "zelly:buy", "zelly:more"};
    char buf[32];
    for (int n = 1; n <= 12; ++n) {
        snprintf(buf, sizeof buf, "achievement:name%02d", n);
        keys.push_back(buf);
        snprintf(buf, sizeof buf, "achievement:detail%02d", n);
        keys.push_back(buf);
    }
    return keys;
}

class MessageTemplateTest : public ConfigFixture {
protected:
    // Replaces the whole list of search paths, so the shipped files are no longer found through
    // it. An empty folder name selects the config fixtures themselves.
    void useFixtureFiles(const char* folder) {
        eng::FileUtils::getInstance()->setSearchPaths({std::string(ZELLY_FIXTURES_DIR) + "/config/" + folder});
    }
    static size_t rowCount() { return ConfigDataTemplate<MessageTemplate>::mapdata.size(); }
};

TEST_F(MessageTemplateTest, ShippedFilesHoldEveryMessageTheGameShows) {
    for (int language : {0, 1, 12}) {
        useLanguage(language);
        std::set<std::string> texts;
        for (const std::string& key : gameMessageKeys()) {
            const MessageTemplate* row = MessageTemplate::getRow(key);
            ASSERT_NE(row, nullptr) << key << " in " << language;
            EXPECT_EQ(row->Key, key);
            EXPECT_FALSE(row->Text.empty()) << key;
            texts.insert(row->Text);
        }
        // The set drops repeated texts, so its size reaches 29 only if no two messages are alike;
        // a text copied to the wrong key shows up here.
        EXPECT_EQ(texts.size(), gameMessageKeys().size()) << "texts differ from each other";
        // Equal counts mean that the file has no rows beyond the listed keys.
        EXPECT_EQ(rowCount(), gameMessageKeys().size());
    }
}

TEST_F(MessageTemplateTest, FileByLanguageName) {
    // French and "Default" get the English text. 12 and 0 come a second time to show that going
    // back to an earlier language reloads its text too.
    const std::pair<int, const char*> cases[] = {
        {0, "Do you want to buy this building?"}, {1, "你要买这座建筑吗？"}, {12, "هل تريد شراء هذا المبنى؟"},
        {2, "Do you want to buy this building?"}, {6, "Do you want to buy this building?"},
        {12, "هل تريد شراء هذا المبنى؟"},         {0, "Do you want to buy this building?"},
    };
    for (const auto& [language, text] : cases) {
        useLanguage(language);
        ASSERT_NE(MessageTemplate::getRow("zelly:buy"), nullptr) << language;
        EXPECT_EQ(MessageTemplate::getRow("zelly:buy")->Text, text) << language;
    }
    // The last case left the language at 0, so English is expected.
    EXPECT_EQ(MessageTemplate::getRow("zelly:help")->Text, "Are you sure you don't want to help?");
}

TEST_F(MessageTemplateTest, RowsAreStoredUnderTheirKeyAttribute) {
    useFixtureFiles("");
    EXPECT_EQ(MessageTemplate::getRow("m:one")->Text, "English one");
    // Text first: the XML table keys it by its text, the message table by Key.
    EXPECT_EQ(MessageTemplate::getRow("m:two")->Text, "reversed");
    EXPECT_EQ(MessageTemplate::getRow("reversed"), nullptr);
    // Rows are taken in ascending row-key order, so the row keyed "aaa" comes
    // first and keeps "m:three".
    EXPECT_EQ(MessageTemplate::getRow("m:three")->Text, "aaa");
    // A row with an empty text is stored and found, not dropped.
    EXPECT_EQ(MessageTemplate::getRow("m:notext")->Text, "");
    // A row that has no key is reached by the empty key.
    ASSERT_NE(MessageTemplate::getRow(""), nullptr);
    EXPECT_EQ(MessageTemplate::getRow("")->Text, "no key at all");
    EXPECT_EQ(rowCount(), 5u);
}

TEST_F(MessageTemplateTest, LanguageChangeRereadsTheFile) {
    useFixtureFiles("");
    useLanguage(12);
    EXPECT_EQ(MessageTemplate::getRow("m:one")->Text, "عربي واحد");
    // The English table has "m:two" and the Arabic one does not, so a null here shows that the old
    // rows were removed and not merely overwritten.
    EXPECT_EQ(MessageTemplate::getRow("m:two"), nullptr);
    useLanguage(0);
    EXPECT_EQ(MessageTemplate::getRow("m:one")->Text, "English one");
    EXPECT_EQ(rowCount(), 5u);
    useLanguage(1);
    EXPECT_EQ(MessageTemplate::getRow("m:one")->Text, "中文一");
    EXPECT_EQ(rowCount(), 1u);
}

TEST_F(MessageTemplateTest, BrokenFilesGiveAnEmptyTable) {
    useFixtureFiles("broken");
    // English: malformed; Chinese: no file; Arabic: no "XML_TABLE" root.
    for (int language : {0, 1, 12, 0}) {
        // Made afresh in each round and before the lookups that load the file, so its lines belong
        // to this language alone.
        eng::LogCapture log;
        useLanguage(language);
        EXPECT_EQ(MessageTemplate::getRow("a"), nullptr) << language;
        EXPECT_EQ(MessageTemplate::getRow("zelly:return"), nullptr) << language;
        EXPECT_EQ(rowCount(), 0u) << language;
        // A failed load still marks the table as loaded, with no rows in it.
        EXPECT_TRUE(ConfigDataTemplate<MessageTemplate>::isInstance);
        EXPECT_FALSE(log.lines().empty());
    }
}

}  // namespace
