/*
 * Tests JsonDocument, which parses text or a file, and JsonValue, through which the result is
 * read. A lookup that fails gives an invalid value, and further lookups on it stay invalid until
 * an accessor returns its default, so callers can chain without checks. The tests cover key
 * matching, number conversion, error offsets, the nesting limit and parallel parsing, then go on
 * to real layout and skeleton files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/IoTestSupport.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"

using eng::JsonDocument;
using eng::JsonValue;

namespace {

// Uses EXPECT because GoogleTest's ASSERT macros need a function that returns void. After a
// failure the test goes on with a document whose root is invalid, and lookups then give defaults.
JsonDocument parsed(const std::string& text) {
    JsonDocument doc;
    EXPECT_TRUE(doc.parse(text)) << doc.errorText() << " at " << doc.errorOffset();
    return doc;
}

TEST(Json, MemberLookupIsCaseInsensitiveAndTakesTheFirst) {
    JsonDocument doc = parsed(R"({"scaleX": 2, "ScaleX": 3, "SCALEX": 4, "name": "first", "Name": "second",
                                  "widgetTree": {"children": []}, "k\u00c9y": 1})");
    JsonValue root = doc.root();
    for (const char* key : {"scaleX", "scalex", "SCALEX", "sCaLeX"}) {
        SCOPED_TRACE(key);
        // File order beats an exact match: "SCALEX" exists with the value 4, but the lookup stops
        // at the first key that matches without regard to case, which holds 2.
        EXPECT_EQ(root.getInt(key, -1), 2);
    }
    EXPECT_EQ(root.getString("NAME"), "first");
    EXPECT_TRUE(root["WIDGETTREE"].isObject());
    EXPECT_EQ(root["widgettree"], root["widgetTree"]);
    // Only ASCII letters fold: a non-ASCII letter must match byte for byte.
    EXPECT_TRUE(root.hasMember("k\xc3\x89y"));
    // C3 A9 is the lower-case form of the letter stored as C3 89, so folding beyond ASCII would
    // wrongly find it.
    EXPECT_FALSE(root.hasMember("k\xc3\xa9y"));
    EXPECT_FALSE(root.hasMember("scale"));
    EXPECT_FALSE(root.hasMember("scaleXX"));
    EXPECT_FALSE(root.hasMember(""));
}

TEST(Json, NumbersReadAsFloatsOrTruncatedInts) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // Fractions are cut toward zero, and values outside the int range stop at its nearest end:
    // 2147483648 reads as INT_MAX. The literals true and false count as 1 and 0.
    const std::vector<Case> cases = {
        {"3.9", 3, 3.9},
        {"-3.9", -3, -3.9},
        {"0.5", 0, 0.5},
        {"-0.5", 0, -0.5},
        {"7", 7, 7.0},
        {"-7", -7, -7.0},
        {"1e2", 100, 100.0},
        {"2147483647", INT_MAX, 2147483647.0},
        {"2147483648", INT_MAX, 2147483648.0},
        {"-2147483649", INT_MIN, -2147483649.0},
        {"1e30", INT_MAX, 1e30},
        {"-1e30", INT_MIN, -1e30},
        {"18446744073709551615", INT_MAX, 18446744073709551615.0},
        {"true", 1, 1.0},
        {"false", 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonDocument doc = parsed(std::string("{\"v\": ") + c.text + "}");
        // No case expects 99, so a lookup that fell back to its default would show.
        EXPECT_EQ(doc.root().getInt("v", 99), c.asInt);
        EXPECT_DOUBLE_EQ(doc.root().getDouble("v", 99), c.asDouble);
        EXPECT_FLOAT_EQ(doc.root().getFloat("v", 99), static_cast<float>(c.asDouble));
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers have to survive
    // without passing through one.
    JsonDocument big = parsed("[9007199254740993, -9007199254740993, 3.9e18]");
    EXPECT_EQ(big.root().at(0).asInt64(), 9007199254740993LL);
    EXPECT_EQ(big.root().at(1).asInt64(), -9007199254740993LL);
    EXPECT_EQ(big.root().at(2).asInt64(), 3900000000000000000LL);
}

TEST(Json, AccessorsGiveDefaultsForMissingOrOtherKinds) {
    JsonDocument doc = parsed(R"({"s": "12", "n": 1, "t": true, "f": false, "z": null, "o": {}, "a": [1]})");
    JsonValue r = doc.root();
    struct Case {
        const char* key;
        int asInt;
        bool asBool;  // default true
        const char* asString;
    };
    // The two accessors treat a value of the wrong kind differently: getInt returns the default,
    // while getBool returns false and keeps its default for members that are missing.
    const std::vector<Case> cases = {
        {"s", -1, false, "12"},  // a string is not a number
        {"n", 1, false, "?"},    // a number is not the literal true
        {"t", 1, true, "?"},      {"f", 0, false, "?"}, {"z", -1, false, "?"},
        {"o", -1, false, "?"},    {"a", -1, false, "?"},
        {"missing", -1, true, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(r.getInt(c.key, -1), c.asInt);
        EXPECT_EQ(r.getBool(c.key, true), c.asBool);
        EXPECT_EQ(r.getString(c.key, "?"), c.asString);
    }
    EXPECT_EQ(r.getCString("missing", nullptr), nullptr);
    EXPECT_STREQ(r.getCString("s"), "12");
    // A null that is present is a valid value, which sets it apart from a missing member.
    EXPECT_TRUE(r["z"].isValid());
    EXPECT_TRUE(r["z"].isNull());
    EXPECT_FALSE(r["missing"].isValid());
}

TEST(Json, LookupsChainSafelyThroughMissingValues) {
    JsonDocument doc = parsed(R"({"a": {"b": [10, {"c": 5}]}, "s": "text"})");
    JsonValue r = doc.root();
    EXPECT_EQ(r["a"]["b"][1].getInt("c"), 5);
    EXPECT_EQ(r["a"]["x"]["y"][3].getInt("c", 7), 7);
    EXPECT_EQ(r["s"]["member of a string"].getInt("c", 8), 8);
    // A negative index gives an invalid value, just as one past the end does.
    EXPECT_EQ(r["a"]["b"][-1].getInt("c", 9), 9);
    // Index types other than int have to select the array lookup too, and a negative long must be
    // refused like a negative int.
    EXPECT_EQ(r["a"]["b"][1u].getInt("c"), 5);
    EXPECT_EQ(r["a"]["b"][size_t{0}].asInt(), 10);
    EXPECT_EQ(r["a"]["b"][static_cast<unsigned char>(1)].getInt("c"), 5);
    EXPECT_EQ(r["a"]["b"][-1L].isValid(), false);
    EXPECT_EQ(r[std::string("s")].asString(), "text");
    EXPECT_EQ(r["a"]["b"][2].type(), JsonValue::Type::Invalid);
    EXPECT_EQ(r["s"].size(), 0u);
    EXPECT_EQ(JsonValue().size(), 0u);
    EXPECT_EQ(JsonValue().keyAt(0), "");
    JsonDocument failed;
    EXPECT_FALSE(failed.parse("{"));
    // After a failed parse the root can still be used; it is invalid and leads to the default.
    EXPECT_EQ(failed.root()["x"].getInt("y", 3), 3);
}

TEST(Json, ArraysAndMembersInFileOrder) {
    JsonDocument doc = parsed(R"({"z": 1, "a": [1, "two", null, {"k": 3}], "Z": 2})");
    JsonValue r = doc.root();
    // "z" and "Z" count as two members although a lookup by name reaches just the first; going by
    // position reaches both.
    ASSERT_EQ(r.size(), 3u);
    std::vector<std::string> keys;
    int sum = 0;
    for (eng::JsonMember m : r.members()) {
        keys.emplace_back(m.key);
        sum += m.value.asInt(0);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "Z"}));
    // 1 + 0 + 2: the array is not a number and adds the default 0.
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(r.keyAt(2), "Z");
    EXPECT_EQ(r.at(2).asInt(), 2);
    EXPECT_FALSE(r.at(3).isValid());

    JsonValue a = r["a"];
    ASSERT_TRUE(a.isArray());
    ASSERT_EQ(a.size(), 4u);
    std::vector<JsonValue::Type> types;
    for (JsonValue v : r["a"].elements()) types.push_back(v.type());  // range over a temporary
    EXPECT_EQ(types, (std::vector<JsonValue::Type>{JsonValue::Type::Number, JsonValue::Type::String,
                                                     JsonValue::Type::Null, JsonValue::Type::Object}));
    EXPECT_EQ(a[1].asString(), "two");
    EXPECT_EQ(a.at(3).getInt("K"), 3);
    EXPECT_TRUE(a.members().begin() == a.members().end());  // an array has no members
}

TEST(Json, StringsKeepEscapesAndEmbeddedZeros) {
    JsonDocument doc = parsed(R"(["a\"b\\c\n", "\u4e2d\u6587", "nul\u0000inside", ""])");
    JsonValue r = doc.root();
    EXPECT_EQ(r[0].asString(), "a\"b\\c\n");
    EXPECT_EQ(r[1].asString(), "\xe4\xb8\xad\xe6\x96\x87");
    // The length is given because the text has a zero byte inside: 3 + 1 + 6 = 10 bytes.
    EXPECT_EQ(r[2].asString(), std::string("nul\0inside", 10));
    EXPECT_EQ(r[2].asStringView().size(), 10u);
    // An empty string is a value of its own, so the default is not used.
    EXPECT_EQ(r[3].asString("dflt"), "");
}

TEST(Json, BadTextFailsWithReasonAndOffset) {
    // The offset is where parsing could not go on: in [1,,2] it is 3, the second comma. For text
    // that breaks off it is the length of the text.
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"", 0},
        {"   ", 3},
        {"{", 1},
        {"{\"a\":}", 5},
        {"[1,2", 4},
        {"{'a':1}", 1},
        {"nul", 3},
        {"{\"a\":1} x", 8},
        {"[1,,2]", 3},
        {"\"unterminated", 13},
        {"{\"a\" 1}", 5},
    };
    for (const auto& [text, offset] : cases) {
        SCOPED_TRACE(text);
        JsonDocument doc;
        EXPECT_FALSE(doc.parse(text));
        EXPECT_FALSE(doc.ok());
        EXPECT_FALSE(doc.errorText().empty());
        EXPECT_EQ(doc.errorOffset(), offset);
        EXPECT_FALSE(doc.root().isValid());
    }
    // A later good parse clears the error.
    JsonDocument doc;
    // The same document is used twice, so the second parse has to clear what the first left.
    EXPECT_FALSE(doc.parse("{"));
    EXPECT_TRUE(doc.parse("{}"));
    EXPECT_TRUE(doc.errorText().empty());
    EXPECT_TRUE(doc.root().isObject());
}

TEST(Json, NestingIsLimitedSoDeepTextCannotExhaustTheStack) {
    auto nested = [](size_t levels, const char* open, const char* close) {
        std::string t;
        for (size_t i = 0; i < levels; ++i) t += open;
        t += "1";
        for (size_t i = 0; i < levels; ++i) t += close;
        return t;
    };
    // 512 levels is the deepest text still accepted.
    JsonDocument ok = parsed(nested(512, "[", "]"));
    JsonValue v = ok.root();
    // Each step takes the first element, so 512 steps lead to the number in the middle.
    for (int i = 0; i < 512; ++i) v = v[0];
    EXPECT_EQ(v.asInt(), 1);
    EXPECT_TRUE(parsed(nested(511, "{\"a\":", "}")).root().isObject());

    // {"a": is 5 bytes, so the 513th brace ends at 512 * 5 + 1 = 2561. In the mixed case one
    // bracket and 255 pairs of 6 bytes make 511 levels; the next brace is level 512 and the
    // bracket 5 bytes on is 513, which gives 1537.
    const std::vector<std::pair<std::string, size_t>> cases = {
        // The offset is just past the bracket that opens one level too many.
        {nested(513, "[", "]"), 513},
        {nested(513, "{\"a\":", "}"), 512 * 5 + 1},
        {std::string(200000, '['), 513},  // cut short, but far too deep first
        {"[" + nested(300, "{\"k\":[", "]}"), 1 + 255 * 6 + 5 + 1},
    };
    for (const auto& [text, offset] : cases) {
        // The texts run to 200000 characters, so the trace shows only their start.
        SCOPED_TRACE(text.substr(0, 12));
        JsonDocument doc;
        EXPECT_FALSE(doc.parse(text));
        EXPECT_EQ(doc.errorText(), "arrays and objects nested deeper than 512 levels");
        EXPECT_EQ(doc.errorOffset(), offset);
        EXPECT_FALSE(doc.root().isValid());
    }
}

TEST(Json, TolerantExtras) {
    // The zero padding case gives its length, 8 characters and 2 zeros, because the constructor
    // would otherwise stop at the first zero.
    const std::vector<std::string> texts = {
        "\xEF\xBB\xBF{\"a\": 1}",                 // byte-order mark
        "{\"a\": 1, }",                           // trailing comma
        "// editor export\n{\"a\": /* one */ 1}",  // comments
        std::string("{\"a\": 1}\0\0", 10),        // zero padding after the document
        "\n\t {\"a\": 1} \r\n",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        JsonDocument doc = parsed(t);
        EXPECT_EQ(doc.root().getInt("a"), 1);
    }
    JsonDocument bom;
    EXPECT_FALSE(bom.parse("\xEF\xBB\xBF{"));
    // Three bytes of the mark and one brace: the mark is skipped but still counted.
    EXPECT_EQ(bom.errorOffset(), 4u);  // counted in the text as given
}

TEST(Json, ParsingOnManyThreadsAtOnce) {
    std::string text = "{\"items\": [";
    // Each value ends in .7, so the sum comes out right only if each one is cut down to i.
    for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + std::string("{\"Id\": ") + std::to_string(i) + ".7}";
    text += "]}";
    // Each thread writes its own slot and no other, so no lock is needed; the text is shared but
    // only read.
    std::vector<long> sums(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < sums.size(); ++t) {
        // The index is captured by value because the loop changes t while the threads run.
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 5; ++rep) {
                JsonDocument doc;
                // A slot stays 0 if no parse in its thread succeeds, and the check after the join
                // then fails.
                if (!doc.parse(text)) return;
                long s = 0;
                for (JsonValue item : doc.root()["ITEMS"].elements()) s += item.getInt("id");
                sums[t] = s;
            }
        });
    }
    // Joining comes first: only then are all writes to the slots finished and visible here.
    for (auto& th : threads) th.join();
    for (long s : sums) EXPECT_EQ(s, 1999L * 2000 / 2);
}

TEST(Json, ParseFileGoesThroughTheLookup) {
    iotest::TempDir root;
    iotest::writeFile(root / "ZH_CN/ui/layout.json", R"({"lang": "zh"})");
    iotest::writeFile(root / "ui/layout.json", R"({"lang": "en"})");
    // Starts with a fresh FileUtils, so search paths from earlier tests cannot decide which file
    // is found.
    eng::FileUtils::destroyInstance();
    auto* fu = eng::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(root.path());
    JsonDocument doc;
    ASSERT_TRUE(doc.parseFile("ui/layout.json"));
    EXPECT_EQ(doc.root().getString("lang"), "en");
    // The new path takes precedence over the root, so the same name now finds the other file, and
    // the reused document has to show the new content.
    fu->addSearchPath("ZH_CN/", true);
    ASSERT_TRUE(doc.parseFile("ui/layout.json"));
    EXPECT_EQ(doc.root().getString("lang"), "zh");
    EXPECT_FALSE(doc.parseFile("ui/missing.json"));
    EXPECT_EQ(doc.errorText(), "file not found: ui/missing.json");
    // Dropped again so that later tests do not inherit this root and search path.
    eng::FileUtils::destroyInstance();
}

// ---- the sample files ----

std::vector<std::filesystem::path> jsonFilesIn(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        auto ext = e.path().extension();
        if (ext == ".json" || ext == ".ExportJson") out.push_back(e.path());
    }
    // Directory order is unspecified; sorting makes runs visit the files in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(JsonRealdata, EverySampleParses) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    int parsedFiles = 0;
    for (const char* sub : {"layout-json-1x", "layout-json-2x", "skeleton-2x", "skeleton-3x"}) {
        for (const auto& path : jsonFilesIn(dir + sub)) {
            SCOPED_TRACE(path.string());
            JsonDocument doc;
            ASSERT_TRUE(doc.parse(iotest::readFile(path.string())))
                << doc.errorText() << " at offset " << doc.errorOffset();
            EXPECT_TRUE(doc.root().isObject());
            ++parsedFiles;
        }
    }
    // The count catches folders that hold fewer samples than expected, for which the loops above
    // would pass without checking anything.
    EXPECT_EQ(parsedFiles, 13);
}

TEST(JsonRealdata, LayoutsOfBothFormats) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    for (const auto& path : jsonFilesIn(dir + "layout-json-1x")) {
        SCOPED_TRACE(path.string());
        JsonDocument doc = parsed(iotest::readFile(path.string()));
        // Key case does not matter here, so this spelling also finds a member written
        // "widgetTree".
        JsonValue tree = doc.root()["WidgetTree"];
        ASSERT_TRUE(tree.isObject());
        EXPECT_TRUE(tree["children"].isArray());
        EXPECT_TRUE(tree["options"].isObject());
    }
    for (const auto& path : jsonFilesIn(dir + "layout-json-2x")) {
        SCOPED_TRACE(path.string());
        JsonDocument doc = parsed(iotest::readFile(path.string()));
        // The two formats are told apart by their top level: this one has no widget tree and keeps
        // its root node two "Content" objects down.
        EXPECT_FALSE(doc.root().hasMember("widgetTree"));
        JsonValue objectData = doc.root()["Content"]["Content"]["ObjectData"];
        ASSERT_TRUE(objectData.isObject());
        EXPECT_FALSE(objectData.getString("ctype").empty());
    }
}

TEST(JsonRealdata, SkeletonVersions) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    struct Case {
        const char* file;
        const char* version;
    };
    for (const Case& c : {Case{"skeleton-2x/Raggedy Spineboy.json", "2.1.27"},
                          Case{"skeleton-3x/goblins-ess.json", "3.6.32"},
                          Case{"skeleton-3x/powerup-ess.json", "3.6.32"}}) {
        SCOPED_TRACE(c.file);
        JsonDocument doc = parsed(iotest::readFile(dir + c.file));
        // The version is compared as text, since three numbers with dots are not a JSON number.
        EXPECT_EQ(doc.root()["skeleton"].getString("spine"), c.version);
        EXPECT_TRUE(doc.root()["bones"].isArray());
        EXPECT_GT(doc.root()["bones"].size(), 0u);
    }
    JsonDocument goblins = parsed(iotest::readFile(dir + "skeleton-3x/goblins-ess.json"));
    // Counts the skins by size() without regard to whether they are stored as an array or an
    // object.
    EXPECT_EQ(goblins.root()["skins"].size(), 3u);
}

} // namespace
