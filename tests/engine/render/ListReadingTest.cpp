// Reading particle lists: the real lists, where the texture comes from, and
// broken or absurd lists.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParticlesFixture.h"
#include "engine/data/Codec.h"
#include "engine/data/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace eng;
using particles::plainList;
using particles::set;
using particles::setText;

namespace {

// Builds particle systems from list files and in-memory maps and checks what comes out: the
// settings, the chosen texture, or null for a list that is refused. The fixture's helpers convert
// embedded pictures both ways, since a list stores them as base64 text over compressed bytes. Most
// tests start from plainList(), change a key or two and create a system from the result. A bad
// picture only costs the effect its texture, while some bad settings refuse the whole list.
class ListReadingTest : public particles::ParticlesTest {
protected:
    // The embedded picture of a real list: its inflated bytes.
    static std::vector<uint8_t> embedded(const std::string& file) {
        ValueMap list = FileUtils::getInstance()->getValueMapFromFile(file);
        std::vector<uint8_t> out;
        // The text is decoded first and inflated second, the reverse of how it was packed. The
        // result is still a picture file, not pixels. This is an EXPECT because gtest's ASSERT
        // macros need a function that returns void.
        EXPECT_TRUE(inflateBytes(base64Decode(list["textureImageData"].asString()), out));
        return out;
    }
    static std::string zlibbed(const std::string& bytes) {
        // The worst-case size for this input, so compress2 cannot run out of room. The variable
        // goes in as the capacity and comes back as the length really written.
        uLongf size = compressBound(uLong(bytes.size()));
        std::string out(size, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9),
                  Z_OK);
        // Drops the unused tail, so that only the compressed stream gets encoded.
        out.resize(size);
        return out;
    }
};

TEST_F(ListReadingTest, TheRealListsLoadAndRun) {
    ZELLY_REQUIRE_REALDATA();
    struct Case {
        const char* file;
        ParticleSystemQuad::Mode mode;
        // Also the ceiling that the live count must respect after each frame below.
        int total;
        // With -1 the emitter must still be active after the 120 frames; with a positive value it
        // must have finished by then.
        float duration;
        BlendFunc blend;
        Size texture;  // 32 x 32: the dot drawn when the list's picture cannot be had
        Vec2 position;
    } cases[] = {
        {"SpinningPeas.plist", ParticleSystemQuad::Mode::GRAVITY, 15, -1, {770, 771}, {37, 37}, {160, 222}},
        {"Phoenix.plist", ParticleSystemQuad::Mode::RADIUS, 120, -1, {770, 1}, {64, 64}, {191.15044f, 217.41176f}},
        {"qipao01.plist", ParticleSystemQuad::Mode::GRAVITY, 20, -1, {770, 1}, {32, 32}, {100, 192.62317f}},
        {"magic.plist", ParticleSystemQuad::Mode::RADIUS, 175, 0.1f, {1, 1}, {32, 32}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(testsupport::realdata(std::string("particle-plist/") + c.file));
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getEmitterMode(), c.mode);
        EXPECT_EQ(ps->getTotalParticles(), c.total);
        EXPECT_FLOAT_EQ(ps->getDuration(), c.duration);
        EXPECT_EQ(ps->getBlendFunc(), c.blend);
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->getContentSize(), c.texture);
        EXPECT_FLOAT_EQ(ps->getPositionX(), c.position.x);
        EXPECT_FLOAT_EQ(ps->getPositionY(), c.position.y);
        scene->addChild(ps);
        // The peak is kept because a short effect has no particles left after the last frame, so
        // its final count could not show that it ever emitted.
        int most = 0;
        for (int i = 0; i < 120; ++i) {
            advanceFrames(1);
            most = std::max(most, ps->getParticleCount());
            ASSERT_LE(ps->getParticleCount(), c.total);
        }
        EXPECT_GT(most, 0);
        draw();
        EXPECT_EQ(ps->getQuads().size(), size_t(ps->getParticleCount()));
        for (const auto& q : ps->getQuads()) {
            // Two opposite corners are enough to catch a NaN or an infinity that has crept into a
            // particle's position or size.
            ASSERT_TRUE(std::isfinite(q.tl.vertices.x) && std::isfinite(q.br.vertices.y));
        }
        // magic.plist emits for a tenth of a second and its particles live at most 0.7 s.
        if (c.duration > 0) {
            EXPECT_FALSE(ps->isActive());
            EXPECT_EQ(ps->getParticleCount(), 0);
        } else {
            EXPECT_TRUE(ps->isActive());
        }
        ps->removeFromParent();
    }
}

TEST_F(ListReadingTest, TiffPicturesDecodeToPremultipliedRgba) {
    Image img;
    ASSERT_TRUE(img.initWithImageFile(std::string(ZELLY_FIXTURES_DIR) + "/render/rgba_2x2.tif"));
    EXPECT_EQ(img.getFileType(), Image::Format::TIFF);
    ASSERT_EQ(img.getWidth(), 2);
    ASSERT_EQ(img.getHeight(), 2);
    const unsigned char* p = img.getData();
    const std::vector<Color4B> got{{p[0], p[1], p[2], p[3]}, {p[4], p[5], p[6], p[7]},
                                   {p[8], p[9], p[10], p[11]}, {p[12], p[13], p[14], p[15]}};
    // Stored straight: red, green at 128, blue at 64, clear white; rows from the top.
    const std::vector<Color4B> want{{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 64, 64}, {0, 0, 0, 0}};
    // Each colour channel has become value * alpha / 255: full green at alpha 128 gives 128, full
    // blue at 64 gives 64, and white at 0 gives 0 throughout.
    EXPECT_EQ(got, want);
}

TEST_F(ListReadingTest, EmbeddedTiffPicturesDecodeLikeTheirPixels) {
    ZELLY_REQUIRE_REALDATA();
    const std::vector<uint8_t> peas = embedded(testsupport::realdata("particle-plist/SpinningPeas.plist"));
    const std::vector<uint8_t> phoenix = embedded(testsupport::realdata("particle-plist/Phoenix.plist"));
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        bool premultiply;
        int w, x, y;
        Color4B expected;
    } cases[] = {
        {"opaque pea", &peas, true, 37, 18, 18, {123, 233, 45, 255}},
        {"clear corner", &peas, true, 37, 0, 0, {0, 0, 0, 0}},
        {"faint wing, premultiplied", &phoenix, true, 64, 5, 32, {15, 15, 15, 15}},
        {"faint wing, colours kept", &phoenix, false, 64, 5, 32, {255, 255, 255, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switch is static and so shared by every image. It is turned back on right after the
        // decode and before the ASSERT, which could otherwise leave the test with the switch still
        // off.
        if (!c.premultiply) Image::setPremultipliedAlphaEnabled(false);
        Image img;
        const bool ok = img.initWithImageData(c.bytes->data(), c.bytes->size());
        if (!c.premultiply) Image::setPremultipliedAlphaEnabled(true);
        ASSERT_TRUE(ok);
        EXPECT_EQ(img.getFileType(), Image::Format::TIFF);
        EXPECT_EQ(img.getWidth(), c.w);
        EXPECT_EQ(img.getHeight(), c.w);
        EXPECT_TRUE(img.hasAlpha());
        // This holds for the colours-kept case too, whose pixel stays 255, 255, 255 at alpha 15,
        // so the flag does not tell which way the switch stood.
        EXPECT_TRUE(img.hasPremultipliedAlpha());
        // Rows are packed with four bytes a pixel: (18, 18) in the 37 wide pea starts at byte (18
        // * 37 + 18) * 4 = 2736.
        const unsigned char* p = img.getData() + (size_t(c.y) * c.w + c.x) * 4;
        EXPECT_EQ(Color4B(p[0], p[1], p[2], p[3]), c.expected);
    }
    // Cut short, it is refused with a log line.
    Image cut;
    EXPECT_FALSE(cut.initWithImageData(peas.data(), 200));
}

TEST_F(ListReadingTest, TheTextureComesFromBesideTheListThenTheSearchPathThenTheEmbeddedPicture) {
    // The three pictures are 4, 2 and 8 pixels wide and the dot is 32, so the width of the texture
    // alone tells which source was used.
    const std::string red = writePng("fx/red.png", 4, 4, {255, 0, 0, 255});
    writePng("green.png", 2, 2, {0, 255, 0, 255});
    // The file lies in a folder that no list names, so a width of 8 can only come from the
    // embedded copy of its bytes.
    const std::string blue = writePng("unused/blue.png", 8, 8, {0, 0, 255, 255});
    const std::string embeddedBlue = base64Encode(zlibbed(blue));
    struct Case {
        const char* what;
        const char* listFile;
        const char* textureName;
        bool withData;
        int expectedWidth;
    } cases[] = {
        {"beside the list", "fx/a.plist", "red.png", true, 4},
        {"through the search path", "fx/b.plist", "green.png", true, 2},
        {"the embedded picture when no file has the name", "fx/c.plist", "missing.png", true, 8},
        {"the embedded picture without a name", "fx/d.plist", "", true, 8},
        {"the dot without either", "fx/e.plist", "missing.png", false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap list = plainList();
        setText(list, "textureFileName", c.textureName);
        // The cases where a file is found carry the embedded picture as well, which shows that the
        // file wins over it.
        if (c.withData) setText(list, "textureImageData", embeddedBlue);
        writeList(c.listFile, list);
        ParticleSystemQuad* ps = ParticleSystemQuad::create(c.listFile);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->getPixelsWide(), c.expectedWidth);
    }
    // Two lists with the same embedded picture share one texture.
    ValueMap list = plainList();
    setText(list, "textureImageData", embeddedBlue);
    ParticleSystemQuad* a = ParticleSystemQuad::create(list);
    ParticleSystemQuad* b = ParticleSystemQuad::create(list);
    ASSERT_TRUE(a && b);
    // Compares pointers: the second system must reuse the first one's texture, not decode an equal
    // one.
    EXPECT_EQ(a->getTexture(), b->getTexture());
    (void)red;
}

TEST_F(ListReadingTest, BrokenListsGiveNullAndOddValuesTheirDefaults) {
    writeFile("garbage.plist", "this is not a property list");
    // A well-formed property list, but its root is an array where the reader needs a dictionary.
    writeFile("array.plist", plist::toXml(ValueVector{Value(1)}));
    const std::string plain = plist::toXml(plainList());
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"no such file", "nowhere.plist"},
        {"an empty name", ""},
        {"not a property list", "garbage.plist"},
        {"an array", "array.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParticleSystemQuad::create(c.file), nullptr);
    }
    struct ListCase {
        const char* what;
        const char* key;
        Value value;
        bool loads;
    } lists[] = {
        {"no particles", "maxParticles", Value(0), false},
        {"negative particles", "maxParticles", Value(-5), false},
        {"particles as text", "maxParticles", Value("twelve"), false},
        {"an unknown emitter type", "emitterType", Value(2), false},
        {"a fractional emitter type", "emitterType", Value(0.5), false},
        {"an emitter type as an array", "emitterType", Value(ValueVector{}), true},
        {"an infinite lifespan", "particleLifespan", Value(INFINITY), true},
        {"an emitter type as text", "emitterType", Value("1"), true},
    };
    // One key of a good list is changed at a time, so the outcome hangs on that value alone. A
    // number that names no emitter type refuses the list, whereas an array in its place does not,
    // and the text "1" is accepted.
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.what);
        ValueMap list = plainList();
        list[c.key] = c.value;
        ParticleSystemQuad* ps = ParticleSystemQuad::create(list);
        EXPECT_EQ(ps != nullptr, c.loads);
    }
    // Not finite: the key's default (a lifespan of 0 fills the pool at once).
    ValueMap list = plainList();
    list["particleLifespan"] = Value(NAN);
    list["duration"] = Value(INFINITY);
    ParticleSystemQuad* ps = ParticleSystemQuad::create(list);
    ASSERT_NE(ps, nullptr);
    // A NaN that slipped through would fail here as well, since it compares unequal to everything.
    EXPECT_EQ(ps->getLife(), 0.0f);
    EXPECT_EQ(ps->getDuration(), ParticleSystemQuad::DURATION_INFINITY);
    // Blend factors that GL does not know: the default blend.
    for (double factor : {12345.0, 770.5, -770.0, 5.45e16, -1e30}) {
        SCOPED_TRACE(factor);
        list = plainList();
        set(list, "blendFuncSource", factor);
        ps = ParticleSystemQuad::create(list);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    }
}

TEST_F(ListReadingTest, AbsurdCountsAndPicturesAreCappedNotAllocated) {
    ValueMap list = plainList();
    set(list, "maxParticles", 1e12);
    set(list, "emissionRate", 1e12);
    ParticleSystemQuad* ps = add(list);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystemQuad::MAX_TOTAL_PARTICLES);
    advanceFrames(1);
    // At 1e12 particles a second even one frame asks for more than the pool holds, so the pool
    // must be exactly full and no fuller.
    EXPECT_EQ(ps->getParticleCount(), ParticleSystemQuad::MAX_TOTAL_PARTICLES);
    // The setter has to apply the same cap as the list reader.
    ps->setTotalParticles(1 << 30);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystemQuad::MAX_TOTAL_PARTICLES);
    ps->setTotalParticles(100);
    // Shrinking the pool below the live count drops the surplus at once, without waiting for a
    // frame.
    EXPECT_EQ(ps->getParticleCount(), 100);
    ps->removeFromParent();

    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        // 24 MB of zeros squeezed into a few kilobytes: past what a picture may inflate to.
        {"a compression bomb", base64Encode(zlibbed(std::string(24u << 20, '\0')))},
        {"text past its limit", std::string((8u << 20) + 4, 'A')},
        {"base64 of no picture", base64Encode("hello, particles")},
        {"a compressed non-picture", base64Encode(zlibbed("hello, particles"))},
    };
    // Each text fails at a different stage: the inflated size, the length of the text, or the
    // picture decoder, with and without compression. The run of 'A's has a length divisible by
    // four, so it is valid base64 and only its length can refuse it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap bad = plainList();
        // No file has this name, so the lookup goes on to the embedded data.
        setText(bad, "textureFileName", "bomb.png");
        setText(bad, "textureImageData", c.data);
        ParticleSystemQuad* p = ParticleSystemQuad::create(bad);
        ASSERT_NE(p, nullptr);  // the effect still plays, with dots
        EXPECT_EQ(p->getTexture()->getPixelsWide(), 32);
    }
}

} // namespace
