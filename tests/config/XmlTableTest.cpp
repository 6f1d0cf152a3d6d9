/*
 * Covers the XML reader beneath the message table, from finding a file to turning its text into
 * values. parse collects the rows under the text of their first attribute; a row is then fetched
 * by that key and its attributes are converted on request to a string, number or bool. The
 * remaining tests feed it files that are missing, malformed or unusual, where it must carry on
 * and, if it gets no rows, leave a line in the log.
 */
#include "support/ConfigFixture.h"
#include "config/XmlTable.h"
#include "engine/base/Log.h"

namespace {

class XmlTableTest : public ConfigFixture {
protected:
    // Lists the keys in the order the table iterates them, which the tests expect to be ascending.
    std::vector<std::string> keysOf(const XmlTable& t) {
        std::vector<std::string> keys;
        for (const auto& entry : t.queryAttributes()) keys.push_back(entry.first);
        return keys;
    }
};

TEST_F(XmlTableTest, RowsAreKeyedByTheirFirstAttribute) {
    XmlTable t;
    t.parse(fixture("rows.xml"));
    // "b" twice: the first stays; the row without attributes is skipped; "d"
    // has Text first, so its text is its key.
    EXPECT_EQ(keysOf(t), (std::vector<std::string>{"a", "b", "c", "e", "f", "text first"}));
    ASSERT_NE(t.queryAttribute("b"), nullptr);
    EXPECT_EQ(t.queryAttribute("b")->convertToString("Text"), "second key");
    ASSERT_NE(t.queryAttribute("text first"), nullptr);
    EXPECT_EQ(t.queryAttribute("text first")->convertToString("Key"), "d");
    EXPECT_EQ(t.queryAttribute("d"), nullptr);
    EXPECT_EQ(t.queryAttribute("zz"), nullptr);
    EXPECT_EQ(t.queryAttributes().size(), 6u);
}

TEST_F(XmlTableTest, ValuesAreDecodedAndKeepTheirSpaces) {
    XmlTable t;
    t.parse(fixture("rows.xml"));
    // XML does not allow a bare & or < inside an attribute value, so the file has to write them as
    // entities; the reader must hand back the plain characters.
    EXPECT_EQ(t.queryAttribute("c")->convertToString("Text"), "Tom & Jerry <3 AB");
    EXPECT_EQ(t.queryAttribute("e")->convertToString("Text"), "  kept  spaces  ");
    const XmlTableAttributes* f = t.queryAttribute("f");
    EXPECT_EQ(f->attributes().size(), 4u);
    EXPECT_EQ(f->convertToString("Text2"), "two");
}

TEST_F(XmlTableTest, Conversions) {
    XmlTable t;
    t.parse(fixture("rows.xml"));
    const XmlTableAttributes* a = t.queryAttribute("a");
    const XmlTableAttributes* b = t.queryAttribute("b");
    const XmlTableAttributes* c = t.queryAttribute("c");
    const XmlTableAttributes* e = t.queryAttribute("e");
    EXPECT_EQ(b->convertToInt("Count"), 12);
    EXPECT_EQ(a->convertToInt("Count"), 0);
    // A name the row does not have converts to 0, so the result alone cannot tell a missing
    // attribute from a stored zero.
    EXPECT_EQ(a->convertToInt("Missing"), 0);
    EXPECT_EQ(c->convertToInt("Count"), -7);
    EXPECT_EQ(e->convertToInt("Count"), 4);
    // Compared exactly, not within a tolerance: the conversion has to arrive at the same float as
    // the literal 0.55f.
    EXPECT_EQ(b->convertToFloat("Ratio"), 0.55f);
    EXPECT_EQ(a->convertToFloat("Ratio"), 0.0f);
    // The attribute read as an int above is read as a float here; the type is chosen by the call
    // and not fixed in the row.
    EXPECT_EQ(b->convertToFloat("Count"), 12.0f);
    // Each entry gives the row, then the attribute name with its expected value. A name the row
    // lacks counts as false.
    const std::pair<const XmlTableAttributes*, std::pair<const char*, bool>> bools[] = {
        {b, {"Flag", true}},    {a, {"Flag", false}},  {c, {"Flag", true}},  {e, {"Flag", true}},
        {e, {"Days", true}},    {e, {"Zero", false}},  {e, {"Yes", false}},  {e, {"Upper", false}},
        {e, {"Missing", false}}, {a, {"Ratio", false}},
    };
    for (const auto& [row, c2] : bools) EXPECT_EQ(row->convertToBool(c2.first), c2.second) << c2.first;
    EXPECT_EQ(a->attributes().size(), 5u);  // lookups of missing names add nothing
}

TEST_F(XmlTableTest, BadFilesGiveNoRowsAndALogLine) {
    const char* files[] = {"empty.xml", "noroot.xml", "malformed.xml", "missing.xml"};
    for (const char* name : files) {
        // A new capture for each file, so a line logged for one cannot satisfy the check for the
        // next.
        eng::LogCapture log;
        XmlTable t;
        t.parse(fixture(name));
        EXPECT_TRUE(t.queryAttributes().empty()) << name;
        EXPECT_EQ(t.queryAttribute("a"), nullptr) << name;
        EXPECT_FALSE(log.lines().empty()) << name;
    }
}

TEST_F(XmlTableTest, UnknownEntityStaysAsWritten) {
    XmlTable t;
    t.parse(fixture("badentity.xml"));
    ASSERT_NE(t.queryAttribute("a"), nullptr);
    // An entity the parser does not know costs neither the row nor the rest of its text.
    EXPECT_EQ(t.queryAttribute("a")->convertToString("Text"), "&nosuch; and &");
}

TEST_F(XmlTableTest, RootIsTheFirstTableElementOfTheDocument) {
    XmlTable t;
    t.parse(fixture("secondroot.xml"));
    // The exact list is compared, so rows gathered from elsewhere in the document would fail the
    // test.
    EXPECT_EQ(keysOf(t), (std::vector<std::string>{"z"}));
}

TEST_F(XmlTableTest, FilesAreFoundThroughTheSearchPaths) {
    eng::FileUtils::getInstance()->setSearchPaths({std::string(ZELLY_FIXTURES_DIR) + "/config"});
    XmlTable t;
    // A bare file name is resolved through the search path set above, and the six rows match those
    // read from rows.xml in the first test.
    t.parse("rows.xml");
    EXPECT_EQ(t.queryAttributes().size(), 6u);
}

}  // namespace
