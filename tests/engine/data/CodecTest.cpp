/*
 * Tests base64 and the inflating of zlib and gzip data. Packed input comes from zlib itself, so
 * the decoder is checked against an independent encoder, and then from the layers of real map
 * files, which pass through both steps: base64 first, inflate second.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/IoTestSupport.h"
#include "engine/data/Codec.h"

namespace {

// Deflates with zlib itself: windowBits 15 gives a zlib wrapper, 31 a gzip one.
std::string deflateWith(const std::string& raw, int windowBits) {
    z_stream zs;
    // Zeroed allocator fields tell zlib to use its own default allocation.
    std::memset(&zs, 0, sizeof zs);
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH below can
    // write the whole stream.
    std::string out(deflateBound(&zs, raw.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string asString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(Codec, Base64BothWays) {
    // The explicit length of 3 keeps the leading zero byte, at which a plain C string would end.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {std::string("\0\xff\x10", 3), "AP8Q"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [raw, enc] : cases) {
        SCOPED_TRACE(enc);
        EXPECT_EQ(eng::base64Encode(raw), enc);
        EXPECT_EQ(eng::base64Decode(enc), raw);
    }
    EXPECT_EQ(eng::base64Decode("Zm9v\n YmFy\r\n"), "foobar");  // line breaks as in plists and maps
    // Decoding stops at the padding; the letters after it are valid base64 and would otherwise add
    // bytes.
    EXPECT_EQ(eng::base64Decode("Zg==trailing"), "f");
    EXPECT_EQ(eng::base64Decode("-_8="), "\xfb\xff");  // URL-safe letters
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // 256 leaves a remainder of 1 when divided by 3, so over three copies each byte value falls on
    // all three positions of a base64 group.
    EXPECT_EQ(eng::base64Decode(eng::base64Encode(all + all + all)), all + all + all);
}

TEST(Codec, InflatesZlibAndGzip) {
    std::string raw;
    for (int i = 0; i < 200000; ++i) raw += static_cast<char>("tile"[i % 4] + (i / 1000) % 7);
    for (int bits : {15, 31}) {
        SCOPED_TRACE(bits);
        std::string packed = deflateWith(raw, bits);
        EXPECT_EQ(eng::isGzip(packed.data(), packed.size()), bits == 31);
        std::vector<uint8_t> out;
        ASSERT_TRUE(eng::inflateBytes(packed, out));
        EXPECT_EQ(asString(out), raw);
    }
    std::vector<uint8_t> out;
    // A valid stream of nothing succeeds with no output, unlike empty input, which fails in the
    // next test.
    ASSERT_TRUE(eng::inflateBytes(deflateWith("", 15), out));
    EXPECT_TRUE(out.empty());
}

TEST(Codec, BadStreamsFailAndGiveNothing) {
    const std::string raw(100000, 'x');
    const std::string packed = deflateWith(raw, 31);
    // The gzip trailer holds a checksum and the length, so without its last byte the data is
    // complete but the stream is not. The first 10 bytes are the header alone.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not compressed", "plain words, no header"},
        {"cut in half", packed.substr(0, packed.size() / 2)},
        {"missing the last byte", packed.substr(0, packed.size() - 1)},
        {"header only", packed.substr(0, 10)},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        // Filled beforehand, so a failure has to clear old content as well as add none.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(eng::inflateBytes(data, out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<uint8_t> out;
    // The limit is inclusive: 99999 is too small for 100000 bytes, while 100000 is enough.
    EXPECT_FALSE(eng::inflateBytes(packed, out, raw.size() - 1));  // would grow past the limit
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(eng::inflateBytes(packed, out, raw.size()));
    EXPECT_FALSE(eng::inflateBytes(nullptr, 5, out));
}

TEST(CodecRealdata, CompressedMapLayersInflateToOneWordPerTile) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = ::testsupport::realdataDir();
    struct Case {
        const char* file;
        size_t tiles;
        size_t layers;
    };
    // The raw string needs its own delimiter because the pattern contains )" itself. Group 1 is
    // the compression, group 2 the text; white space left at its end is skipped by base64Decode.
    const std::regex layer(R"re(<data encoding="base64" compression="(gzip|zlib)">\s*([^<]*)</data>)re");
    for (const Case& c : {Case{"tmx/ortho-tile-property.tmx", 32 * 32, 1}, Case{"tmx/orthogonal-test1.tmx", 12 * 12, 1},
                          Case{"tmx/sewers.tmx", 50 * 50, 2}}) {
        SCOPED_TRACE(c.file);
        const std::string text = iotest::readFile(dir + c.file);
        size_t found = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), layer), end; it != end; ++it) {
            std::string packed = eng::base64Decode((*it)[2].str());
            EXPECT_EQ(eng::isGzip(packed.data(), packed.size()), (*it)[1].str() == "gzip");
            std::vector<uint8_t> words;
            ASSERT_TRUE(eng::inflateBytes(packed, words));
            // A tile is one 32-bit word, so a 32 by 32 layer inflates to 4096 bytes.
            EXPECT_EQ(words.size(), c.tiles * 4);
            ++found;
        }
        // Without this count a pattern that matched nothing would pass unnoticed.
        EXPECT_EQ(found, c.layers);
    }
}

} // namespace
