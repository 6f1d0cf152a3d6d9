/*
 * Tests the plist reader and writer, first on XML held in strings and then on sample files from
 * disk. parse reports failure through its return value and an error string, while parseDict and
 * parseArray give an empty container and a log line. The writer is tested by sending its output
 * back through the reader and comparing values, so those tests rely on the reader being right. The
 * sample tests load through FileUtils, and where log output matters, a LogCapture is created
 * before the reads it has to observe.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "support/IoTestSupport.h"
#include "engine/base/Log.h"
#include "engine/data/Codec.h"
#include "engine/data/Plist.h"
#include "engine/platform/FileUtils.h"
#include "support/LibrariesFixture.h"

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;
namespace plist = eng::plist;

namespace {

// The body goes in unchecked, which lets the tests for broken input pass cut-off or mismatched
// elements inside an otherwise normal plist.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(Plist, ReadsEveryElementKind) {
    const std::string xml = wrap(R"(<dict>
        <key>s</key><string>  a &amp; b &lt;c&gt; </string>
        <key>empty</key><string/>
        <key>i</key><integer>-42</integer>
        <key>big</key><integer>9999999999</integer>
        <key>r</key><real>331.5799865722656</real>
        <key>rint</key><real>-1</real>
        <key>t</key><true/>
        <key>f</key><false/>
        <key>when</key><date>2014-05-01T10:00:00Z</date>
        <key>bytes</key><data>
            AAEC
            /w==
        </data>
        <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
        <key>nested</key><dict><key>deeper</key><dict><key>x</key><real>0.5</real></dict></dict>
    </dict>)");
    Value root;
    std::string error;
    ASSERT_TRUE(plist::parse(xml, root, &error)) << error;
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.at("s"), Value("  a & b <c> "));
    EXPECT_EQ(m.at("empty"), Value(""));
    EXPECT_EQ(m.at("i"), Value(-42));
    // 9999999999 is above the 32-bit limit of 2147483647, so this integer element comes back as a
    // double, which still holds it exactly.
    EXPECT_EQ(m.at("big"), Value(9999999999.0));
    EXPECT_EQ(m.at("r"), Value(331.5799865722656));
    EXPECT_EQ(m.at("rint"), Value(-1.0));
    EXPECT_EQ(m.at("t"), Value(true));
    EXPECT_EQ(m.at("f"), Value(false));
    // A date has no kind of its own here: its text is kept as a string, unparsed.
    EXPECT_EQ(m.at("when"), Value("2014-05-01T10:00:00Z"));
    // The length 4 is needed because the first byte is NUL, and a plain literal would end there.
    // The base64 is split over two indented lines, so whitespace inside the element must not
    // disturb decoding.
    EXPECT_EQ(m.at("bytes"), Value(std::string("\x00\x01\x02\xff", 4)));
    // The self-closing array and dict still take a place in the list, as empty containers rather
    // than nulls.
    EXPECT_EQ(m.at("list"), Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})}));
    EXPECT_EQ(m.at("nested").asValueMap().at("deeper").asValueMap().at("x"), Value(0.5));
    // Every key is looked up by name above; the count catches an extra entry that none of those
    // lookups would notice.
    EXPECT_EQ(m.size(), 12u);
}

// Converting an out-of-range double to int is undefined in C++, so asInt has to clamp before it
// casts. NaN has no nearest int and reads as 0. Numeric strings follow the same rule, and
// fractions are cut toward zero, so -7.9 gives -7 and not -8.
TEST(Plist, NumbersPastTheIntRangeReadAsTheNearestInt) {
    Value root;
    ASSERT_TRUE(plist::parse(wrap("<array><integer>99999999999999999999999999999999999999999</integer>"
                                  "<real>-1e300</real><real>nan</real><string>-99999999999</string>"
                                  "<integer>2147483647</integer><real>-7.9</real></array>"),
                             root));
    const ValueVector& v = root.asValueVector();
    // Fatal on a mismatch, because the checks below index up to v[5].
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].asInt(), INT_MAX);
    EXPECT_EQ(v[1].asInt(), INT_MIN);
    EXPECT_EQ(v[2].asInt(), 0);
    EXPECT_EQ(v[3].asInt(), INT_MIN);
    EXPECT_EQ(v[4].asInt(), INT_MAX);
    EXPECT_EQ(v[5].asInt(), -7);
}

TEST(Plist, OddButReadableDocuments) {
    eng::LogCapture log;
    // A dict without the plist wrapper, an unknown element, a key with no value,
    // a repeated key and a value with no key: the readable parts are kept.
    ValueMap m = plist::parseDict(R"(<dict>
        <key>a</key><integer>1</integer>
        <key>odd</key><blob>?</blob>
        <key>lonely</key>
        <key>b</key><integer>2</integer>
        <string>no key</string>
        <key>a</key><integer>3</integer>
    </dict>)");
    // The second "a" replaces the first, so 3 wins over 1. "odd" vanishes along with its unknown
    // element, and "lonely" is dropped because another key follows where its value should be. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(m, (ValueMap{{"a", Value(3)}, {"b", Value(2)}}));
    EXPECT_TRUE(log.contains("unknown element <blob>"));
    EXPECT_TRUE(log.contains("\"lonely\" has no value"));
    EXPECT_TRUE(log.contains("without a key"));
}

TEST(Plist, BrokenDocumentsGiveEmptyResultsAndALogLine) {
    // The cases fail at different stages: some are not XML at all, some break off or mismatch
    // inside the dict, and some are well formed but hold nothing or the wrong kind at the top. The
    // binary case gives its length, 8 characters of text plus 3 raw bytes.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not XML", "just some words"},
        {"cut off", wrap("<dict><key>a</key><integer>1</integer>")},
        {"mismatched tags", wrap("<dict><key>a</key><string>x</integer></dict>")},
        {"empty plist", wrap("")},
        {"a string at the top", wrap("<string>x</string>")},
        {"an array where a dict is wanted", wrap("<array><integer>1</integer></array>")},
        {"binary plist", std::string("bplist00\xd1\x01\x02", 11)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // A fresh capture for each case, so that the count of one line below belongs to this
        // document alone.
        eng::LogCapture log;
        EXPECT_TRUE(plist::parseDict(text, "broken.plist").empty());
        // Exactly one line: a failure must not be reported again by an outer layer. The check is
        // fatal because the next line reads the first entry.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("broken.plist"), std::string::npos);
    }
    eng::LogCapture log;
    EXPECT_TRUE(plist::parseArray(wrap("<dict/>"), "d.plist").empty());
    EXPECT_TRUE(log.contains("does not hold an array"));
}

TEST(Plist, WriterRoundTripsValues) {
    ValueMap intKeys;
    // The values are picked to strain the writer: markup characters, a NUL and other controls that
    // XML 1.0 text cannot carry, a broken UTF-8 sequence, the lowest int and the smallest positive
    // double. All must come back equal, so strings unfit for plain XML text need another encoding.
    ValueMap m{
        {"text", Value("Zelly <&> \"quotes\" ünï")},
        {"ctl", Value(std::string("a\0b\x01\x7f", 5))},
        {"badutf8", Value("\xc3(")},
        {"int", Value(INT_MIN)},
        {"double", Value(0.1)},
        {"tiny", Value(5e-324)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"arr", Value(ValueVector{Value(1), Value(ValueVector{Value("x")}), Value(ValueMap{{"k", Value(2)}})})},
        {"empty", Value("")},
    };
    std::string xml = plist::toXml(m);
    Value back;
    std::string error;
    ASSERT_TRUE(plist::parse(xml, back, &error)) << error << "\n" << xml;
    EXPECT_EQ(back.asValueMap(), m);

    // Values of kinds a plist does not have come back as their nearest kind.
    eng::ValueMapIntKey ik{{7, Value("seven")}};
    // An unsigned value above INT_MAX returns as a double, a byte as an int, and an int-keyed map
    // as a dict with its keys turned to text, 7 becoming "7".
    ValueMap other{{"f", Value(0.1f)}, {"u", Value(4000000000u)}, {"byte", Value(static_cast<unsigned char>(200))},
                   {"ik", Value(ik)}, {"null", Value()}};
    ASSERT_TRUE(plist::parse(plist::toXml(other), back));
    const ValueMap& b = back.asValueMap();
    // A float is written with the fewest digits that give the same float back.
    EXPECT_EQ(b.at("f").getType(), Value::Type::DOUBLE);
    // Compared as float, because 0.1f widened to double is not the same number as the double 0.1
    // read from the short text.
    EXPECT_EQ(b.at("f").asFloat(), 0.1f);
    EXPECT_EQ(b.at("u"), Value(4000000000.0));
    EXPECT_EQ(b.at("byte"), Value(200));
    EXPECT_EQ(b.at("ik"), Value(ValueMap{{"7", Value("seven")}}));
    // A null is left out together with its key.
    EXPECT_EQ(b.count("null"), 0u);
}

// Sorting makes the text depend only on the contents: the same three entries listed in another
// order must give identical output.
TEST(Plist, WriterSortsKeys) {
    std::string xml = plist::toXml(ValueMap{{"b", Value(1)}, {"a", Value(2)}, {"c", Value(3)}});
    EXPECT_LT(xml.find("<key>a</key>"), xml.find("<key>b</key>"));
    EXPECT_LT(xml.find("<key>b</key>"), xml.find("<key>c</key>"));
    EXPECT_EQ(xml, plist::toXml(ValueMap{{"c", Value(3)}, {"a", Value(2)}, {"b", Value(1)}}));
}

// ---- the sample files ----

class PlistRealdata : public testsupport::LibrariesTest {
protected:
    static ValueMap read(const std::string& path) { return eng::FileUtils::getInstance()->getValueMapFromFile(path); }
};

TEST_F(PlistRealdata, ParticleFiles) {
    ZELLY_REQUIRE_REALDATA();
    // Paths are built by plain concatenation, so the directory has to end with a separator.
    const std::string dir = ::testsupport::realdataDir();
    // One capture spans all four files; the check at the end requires that none of them logged
    // anything.
    eng::LogCapture log;
    ValueMap peas = read(dir + "particle-plist/SpinningPeas.plist");
    EXPECT_EQ(peas.at("maxRadius"), Value(331.5799865722656));
    EXPECT_EQ(peas.at("blendFuncSource"), Value(770));
    EXPECT_EQ(peas.at("blendFuncDestination"), Value(771));
    // asInt compares the number whichever numeric kind the file used for it, where comparing
    // Values would also involve the kind.
    EXPECT_EQ(peas.at("emitterType").asInt(), 0);
    EXPECT_EQ(peas.at("textureFileName"), Value("PeasTexture.png"));
    // The embedded texture is gzip data in base64.
    std::string gz = eng::base64Decode(peas.at("textureImageData").asString());
    ASSERT_TRUE(eng::isGzip(gz.data(), gz.size()));
    std::vector<uint8_t> tiff;
    ASSERT_TRUE(eng::inflateBytes(gz, tiff));
    EXPECT_EQ(tiff.size(), 5714u);
    // A big-endian TIFF starts with MM and then 42 in two bytes, 00 2a, the last being '*'. The
    // length is given because of the NUL in the middle.
    EXPECT_EQ(std::string(tiff.begin(), tiff.begin() + 4), std::string("MM\0*", 4));

    ValueMap phoenix = read(dir + "particle-plist/Phoenix.plist");
    EXPECT_EQ(phoenix.at("emitterType").asInt(), 1);
    EXPECT_EQ(phoenix.at("maxParticles").asInt(), 120);
    EXPECT_EQ(phoenix.at("textureFileName"), Value("phoenixLeftWing.png"));

    ValueMap magic = read(dir + "particle-plist/magic.plist");
    EXPECT_EQ(magic.at("emitterType"), Value(1));  // written as <integer>
    EXPECT_EQ(magic.at("maxParticles"), Value(175));
    EXPECT_EQ(magic.at("duration"), Value(0.1));
    EXPECT_EQ(magic.at("textureFileName"), Value(""));

    ValueMap qipao = read(dir + "particle-plist/qipao01.plist");
    EXPECT_EQ(qipao.at("textureFileName"), Value("qipao01.png"));
    // Unlike the empty name in the file before, this key is absent altogether, so it is counted
    // rather than looked up.
    EXPECT_EQ(qipao.count("textureImageData"), 0u);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PlistRealdata, SpriteFrameFiles) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    eng::LogCapture log;
    ValueMap f0 = read(dir + "spriteframes-plist/grossini_format0.plist");
    EXPECT_EQ(f0.at("texture").asValueMap().at("width"), Value(512));
    const ValueMap& frames0 = f0.at("frames").asValueMap();
    EXPECT_EQ(frames0.size(), 14u);
    const ValueMap& d1 = frames0.at("grossini_dance_01.png").asValueMap();
    EXPECT_EQ(d1.at("x"), Value(347));
    EXPECT_EQ(d1.at("height"), Value(109));
    EXPECT_EQ(d1.at("offsetY"), Value(-1.0));
    // The negative height is passed on as stored; the reader does not correct it.
    EXPECT_EQ(d1.at("originalHeight"), Value(-121));

    ValueMap f2 = read(dir + "spriteframes-plist/blocks9ss.plist");
    EXPECT_EQ(f2.at("metadata").asValueMap().at("format"), Value(2));
    EXPECT_EQ(f2.at("metadata").asValueMap().at("textureFileName"), Value("blocks9ss.png"));
    const ValueMap& b9r = f2.at("frames").asValueMap().at("blocks9r.png").asValueMap();
    // Rectangles stay plain strings with the file's own spacing: none here, but spaces after the
    // commas in the format 3 file below.
    EXPECT_EQ(b9r.at("frame"), Value("{{67,153},{96,96}}"));
    EXPECT_EQ(b9r.at("rotated"), Value(true));

    ValueMap f3 = read(dir + "spriteframes-plist/grossini-aliases.plist");
    EXPECT_EQ(f3.at("metadata").asValueMap().at("format"), Value(3));
    const ValueMap& d2 = f3.at("frames").asValueMap().at("grossini_dance_02.png").asValueMap();
    EXPECT_EQ(d2.at("aliases"), Value(ValueVector{Value("dance_02")}));
    EXPECT_EQ(d2.at("textureRect"), Value("{{55, 2}, {63, 109}}"));

    // The editor's sheet starts with a byte-order mark.
    ValueMap sheet = read(dir + "layout-json-1x/Cocostudio1_50.plist");
    EXPECT_FALSE(sheet.at("frames").asValueMap().empty());
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PlistRealdata, EverySampleRewritesToTheSameValues) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    iotest::TempDir tmp;
    auto* fu = eng::FileUtils::getInstance();
    int seen = 0;
    for (const char* sub : {"particle-plist", "spriteframes-plist", "layout-json-1x"}) {
        for (auto& e : std::filesystem::directory_iterator(dir + sub)) {
            if (e.path().extension() != ".plist") continue;
            SCOPED_TRACE(e.path().string());
            ValueMap m = read(e.path().string());
            // A failed read gives an empty map, which could otherwise be written and compared as
            // if all were well.
            ASSERT_FALSE(m.empty());
            // Each sample overwrites the same copy, so it must be read back before the next turn.
            ASSERT_TRUE(fu->writeToFile(m, tmp / "copy.plist"));
            EXPECT_EQ(read(tmp / "copy.plist"), m);
            ++seen;
        }
    }
    // Without this count, missing or renamed samples would leave the loop with little to do and
    // the test would still pass.
    EXPECT_EQ(seen, 8);
}

} // namespace
