// Decoding and writing pictures; the premultiplication switch.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <zlib.h>

#include "support/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "support/TestFiles.h"

using namespace eng;

namespace {

// These tests feed fixture files, hand-built byte buffers and raw pixels to Image, then compare
// single pixels, header fields and log output with expected values. The save tests write pictures
// out and read them back, or make a write fail and check what stays on disk. Premultiplied
// decoding is governed by a static switch on Image that acts as a lock, so it is state shared by
// the whole process. Each call that turns it off needs a matching call that turns it on, made
// before any check that can leave the test early.
std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/render/" + name; }

// Rows are packed with no padding, four bytes per pixel in R, G, B, A order: in a picture 4 wide,
// pixel (3, 1) starts at byte (1 * 4 + 3) * 4 = 28. The image must hold pixels and the point must
// lie inside it, as neither is checked here.
Color4B px(const Image& img, int x, int y) {
    const unsigned char* p = img.getData() + (static_cast<size_t>(y) * img.getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

class ImageTest : public ::testing::Test {
protected:
    AutoreleasePool pool;
};

// One pixel of one fixture with the value expected from each decode mode. The two colours differ
// only where alpha is below 255: stored 200 at alpha 128 becomes 200 * 128 / 255, about 100.
struct PixelCase {
    const char* file;
    int w, h;
    bool hasAlpha;
    int x, y;
    Color4B premultiplied;  // default decode
    Color4B stored;         // decode with premultiplication switched off
};
// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PixelCase. Failures then name the file and pixel instead of dumping the raw bytes of the struct.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.file << " (" << c.x << ", " << c.y << ")"; }


class ImageDecodeTable : public ImageTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(ImageDecodeTable, DecodesToRgbaWithPremultipliedColours) {
    const PixelCase& c = GetParam();
    Image img;
    ASSERT_TRUE(img.initWithImageFile(fixture(c.file)));
    EXPECT_EQ(img.getWidth(), c.w);
    EXPECT_EQ(img.getHeight(), c.h);
    EXPECT_EQ(img.getDataLen(), size_t(c.w * c.h * 4));
    EXPECT_EQ(img.getFileType(), Image::Format::PNG);
    EXPECT_EQ(img.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(img.hasAlpha(), c.hasAlpha);
    EXPECT_TRUE(img.hasPremultipliedAlpha());
    EXPECT_EQ(px(img, c.x, c.y), c.premultiplied);

    // The switch covers nothing but the decode. ASSERT_TRUE returns from the test on failure, so
    // the result is kept in a variable and checked after switching back on; otherwise a failed
    // decode would leave the lock held for later tests.
    Image::setPremultipliedAlphaEnabled(false);
    Image raw;
    bool ok = raw.initWithImageFile(fixture(c.file));
    Image::setPremultipliedAlphaEnabled(true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(px(raw, c.x, c.y), c.stored);
    EXPECT_TRUE(raw.hasPremultipliedAlpha()) << "kept colours are taken as premultiplied";
}

// The pixel with alpha 0 shows the clearest difference: its stored 10, 20, 30 survives with the
// switch off and becomes 0, 0, 0 by default. Opaque pixels must come out equal in both modes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ImageDecodeTable,
    ::testing::Values(
        // row 0 is the top row of the picture
        PixelCase{"rgba_4x2.png", 4, 2, true, 0, 0, Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 255)},
        PixelCase{"rgba_4x2.png", 4, 2, true, 3, 0, Color4B(128, 128, 128, 128), Color4B(255, 255, 255, 128)},
        PixelCase{"rgba_4x2.png", 4, 2, true, 0, 1, Color4B(100, 50, 25, 128), Color4B(200, 100, 50, 128)},
        PixelCase{"rgba_4x2.png", 4, 2, true, 1, 1, Color4B(0, 0, 0, 0), Color4B(10, 20, 30, 0)},
        PixelCase{"rgba_4x2.png", 4, 2, true, 3, 1, Color4B(255, 255, 0, 255), Color4B(255, 255, 0, 255)},
        // palette with a transparency chunk
        PixelCase{"palette_trns_3x1.png", 3, 1, true, 0, 0, Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 255)},
        PixelCase{"palette_trns_3x1.png", 3, 1, true, 1, 0, Color4B(0, 64, 0, 64), Color4B(0, 255, 0, 64)},
        PixelCase{"palette_trns_3x1.png", 3, 1, true, 2, 0, Color4B(0, 0, 0, 0), Color4B(0, 0, 255, 0)},
        // 16-bit grey loses its low byte and gains an opaque alpha
        PixelCase{"gray16_2x2.png", 2, 2, false, 1, 0, Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 255)},
        PixelCase{"gray16_2x2.png", 2, 2, false, 0, 1, Color4B(128, 128, 128, 255), Color4B(128, 128, 128, 255)},
        // RGB without alpha
        PixelCase{"rgb_2x1.png", 2, 1, false, 1, 0, Color4B(250, 240, 230, 255), Color4B(250, 240, 230, 255)}));

TEST_F(ImageTest, BrokenInputGivesFalseAndALogLine) {
    std::vector<unsigned char> good = rt::readFile(fixture("quadrants_16.png"));
    // The slices and the damage loop below index from fixed offsets up to 40, so a shorter fixture
    // would break them.
    ASSERT_GT(good.size(), 40u);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 8);
    std::vector<unsigned char> corrupt = good;
    // The signature (8 bytes) and the IHDR chunk (25 bytes) end at byte 33, and the closing IEND
    // chunk takes the last 12, so both ends stay valid and the failure has to come from what lies
    // between. XOR with a non-zero mask is sure to change each byte it touches.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5A;  // damage the compressed data
    std::vector<unsigned char> garbage(100, 0x42);
    // The APP0 segment claims 16 bytes but only 6 of them follow, so the data passes for a JPEG by
    // its first bytes and then ends inside a segment.
    std::vector<unsigned char> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    // A header claiming 20000 x 20000 pixels: refused before anything that size is allocated.
    std::vector<unsigned char> huge = good;
    // PNG stores integers with the high byte first: 20000 is 0x4E20 and is written as 00 00 4E 20.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) huge[at + size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    // Width sits at byte 16, after the signature (8), the chunk length (4) and the chunk type (4);
    // height follows at 20.
    put32(16, 20000);
    put32(20, 20000);
    // The CRC covers the chunk type and its 13 data bytes, 17 in all from byte 12, so it must be
    // computed after both sizes are patched. With the old CRC the file could be refused as damaged
    // and the size check would go untested.
    put32(29, static_cast<uint32_t>(crc32(0, huge.data() + 12, 17)));  // the IHDR chunk's CRC
    // The cases hold copies of the buffers, so each buffer has to be finished before this point.
    const Case cases[] = {{"truncated PNG", truncated},
                          {"PNG signature only", headerOnly},
                          {"corrupt PNG data", corrupt},
                          {"not a picture", garbage},
                          {"JPEG header only", jpegStart},
                          {"PNG claiming 20000 x 20000", huge}};
    for (const Case& c : cases) {
        // A new capture and a new image for each case keep an earlier case's log line or state
        // from satisfying the checks of a later one.
        LogCapture log;
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(img.getData(), nullptr) << c.what;
        EXPECT_EQ(img.getWidth(), 0) << c.what;
        EXPECT_FALSE(log.lines().empty()) << c.what;
    }
    LogCapture log;
    Image img;
    EXPECT_FALSE(img.initWithImageData(nullptr, 0));
    EXPECT_FALSE(img.initWithImageFile(rt::tempDir() + "no-such-file.png"));
    EXPECT_TRUE(log.contains("no-such-file.png"));
}

// The start of a progressive JPEG (SOI, DQT, SOF2, DHT, SOS of the first DC
// scan) for a grey picture of the given size, with no scan data after it.
std::vector<unsigned char> progressiveJpegStart(uint16_t width, uint16_t height) {
    // The DQT length 0x43 is 67: two length bytes, one table id and the 64 entries added next.
    std::vector<unsigned char> b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);  // quantisation table 0: all ones
    // The frame header holds height before width, high byte first: 62983 becomes F6 07 and 2044
    // becomes 07 FC. Its length of 11 fits exactly one colour component, so adding another means
    // changing the length too.
    const unsigned char sof[] = {0xFF, 0xC2, 0x00, 0x0B, 0x08, static_cast<unsigned char>(height >> 8),
                                 static_cast<unsigned char>(height), static_cast<unsigned char>(width >> 8),
                                 static_cast<unsigned char>(width), 0x01, 0x01, 0x11, 0x00};
    b.insert(b.end(), std::begin(sof), std::end(sof));
    // Length 21 is 2 length bytes, 1 table id, 16 counts of codes per bit length and 2 symbols.
    // The counts 1, 1, 0... must add up to the number of symbols listed.
    const unsigned char dht[] = {0xFF, 0xC4, 0x00, 0x15, 0x00, 1, 1, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02};
    b.insert(b.end(), std::begin(dht), std::end(dht));
    // The spectral range 0 to 0 makes this a DC scan, and the last byte, 0x01, leaves the lowest
    // bit to a later scan.
    const unsigned char sos[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01};
    b.insert(b.end(), std::begin(sos), std::end(sos));
    return b;
}

// On Linux ru_maxrss is the peak resident size in kilobytes. It never falls, so a buffer that was
// allocated, touched and freed between two readings still shows up in their difference.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(ImageTest, OversizedProgressiveJpegIsRefusedFromItsHeader) {
    // 2044 x 62983: libjpeg would keep 250 MB of coefficients for it, and pad
    // the missing scans; the header alone is enough to refuse it.
    std::vector<unsigned char> bytes = progressiveJpegStart(2044, 62983);
    // Makes sure that the refusal below comes from the JPEG path and not from an unrecognised
    // format.
    ASSERT_TRUE(Image::isJpg(bytes.data(), bytes.size()));
    long before = peakRssKb();
    LogCapture log;
    Image img;
    EXPECT_FALSE(img.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(img.getData(), nullptr);
    EXPECT_TRUE(log.contains("JPEG decode failed: unsupported size 2044 x 62983"));
    // 64 * 1024 kilobytes is 64 MB: room for ordinary noise, yet far below the roughly 250 MB of
    // coefficients.
    EXPECT_LT(peakRssKb() - before, 64 * 1024) << "the refusal allocated a picture-sized buffer";
}

TEST_F(ImageTest, TruncatedFileOnDiskIsRefused) {
    std::vector<unsigned char> good = rt::readFile(fixture("rgba_4x2.png"));
    std::string path = rt::tempDir() + "cut.png";
    // Cutting 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
    ASSERT_TRUE(rt::writeFile(path, std::vector<unsigned char>(good.begin(), good.end() - 20)));
    LogCapture log;
    Image img;
    EXPECT_FALSE(img.initWithImageFile(path));
    EXPECT_TRUE(log.contains("cut.png"));
}

TEST_F(ImageTest, RawDataIsTakenAsItIs) {
    const unsigned char data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Image img;
    // 2 x 1 pixels at 4 bytes each need exactly the 8 bytes given. The last argument marks the
    // colours as not premultiplied, and they must come back unchanged.
    ASSERT_TRUE(img.initWithRawData(data, sizeof data, 2, 1, 8, false));
    EXPECT_EQ(img.getFileType(), Image::Format::RAW_DATA);
    EXPECT_FALSE(img.hasPremultipliedAlpha());
    EXPECT_EQ(px(img, 1, 0), Color4B(5, 6, 7, 8));
    LogCapture log;
    Image bad;
    // 3 x 1 pixels would need 12 bytes and only 8 are given. This call and the two after it must
    // each log exactly one line, which the count at the end relies on.
    EXPECT_FALSE(bad.initWithRawData(data, sizeof data, 3, 1));  // too few bytes
    EXPECT_FALSE(bad.initWithRawData(data, sizeof data, 2, 1, 16));
    EXPECT_FALSE(bad.initWithRawData(data, sizeof data, 0, 1));
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(ImageTest, PngRoundTripKeepsPixelsAndCanDropAlpha) {
    Image src;
    ASSERT_TRUE(src.initWithImageFile(fixture("rgba_4x2.png")));
    std::string withAlpha = rt::tempDir() + "rt_rgba.png";
    // The upper-case extension checks that the format is chosen without regard to case.
    std::string noAlpha = rt::tempDir() + "rt_rgb.PNG";
    ASSERT_TRUE(src.saveToFile(withAlpha, false));
    ASSERT_TRUE(src.saveToFile(noAlpha, true));

    // The files hold colours that are already premultiplied. A default decode would multiply
    // again, turning a saved 100 at alpha 128 into 50, and the byte comparison would fail.
    Image::setPremultipliedAlphaEnabled(false);  // read back the stored values
    Image a, b;
    bool okA = a.initWithImageFile(withAlpha);
    bool okB = b.initWithImageFile(noAlpha);
    Image::setPremultipliedAlphaEnabled(true);
    ASSERT_TRUE(okA);
    ASSERT_TRUE(okB);
    EXPECT_EQ(a.getDataLen(), src.getDataLen());
    EXPECT_EQ(0, std::memcmp(a.getData(), src.getData(), src.getDataLen()));
    EXPECT_TRUE(a.hasAlpha());
    EXPECT_FALSE(b.hasAlpha());
    EXPECT_EQ(px(b, 0, 1), Color4B(100, 50, 25, 255));  // colour kept, alpha dropped
}

TEST_F(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    // 16 x 16 quadrants: large flat areas survive JPEG compression well.
    Image src;
    ASSERT_TRUE(src.initWithImageFile(fixture("quadrants_16.png")));
    std::string path = rt::tempDir() + "q.jpg";
    ASSERT_TRUE(src.saveToFile(path));
    std::vector<unsigned char> bytes = rt::readFile(path);
    ASSERT_TRUE(Image::isJpg(bytes.data(), bytes.size()));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(path));
    EXPECT_EQ(back.getFileType(), Image::Format::JPG);
    EXPECT_EQ(back.getWidth(), 16);
    EXPECT_EQ(back.getHeight(), 16);
    EXPECT_FALSE(back.hasAlpha());
    // The sample points lie well inside the 8 x 8 quadrants, away from the edges where JPEG blurs
    // colours together; the tolerance of 24 absorbs the remaining loss.
    EXPECT_TRUE(rt::near(px(back, 3, 3), Color4B(255, 0, 0, 255), 24));
    EXPECT_TRUE(rt::near(px(back, 12, 3), Color4B(0, 255, 0, 255), 24));
    EXPECT_TRUE(rt::near(px(back, 3, 12), Color4B(0, 0, 255, 255), 24));
    EXPECT_TRUE(rt::near(px(back, 12, 12), Color4B(255, 255, 255, 255), 24));

    // Cut short, the same file is refused.
    std::string cut = rt::tempDir() + "cut.jpg";
    ASSERT_TRUE(rt::writeFile(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(bytes.size() / 2))));
    LogCapture log;
    Image broken;
    EXPECT_FALSE(broken.initWithImageFile(cut));
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ImageTest, SavingRefusesUnknownExtensionsAndEmptyImages) {
    Image src;
    ASSERT_TRUE(src.initWithImageFile(fixture("rgb_2x1.png")));
    LogCapture log;
    EXPECT_FALSE(src.saveToFile(rt::tempDir() + "x.bmp"));
    EXPECT_FALSE(src.saveToFile(rt::tempDir() + "no-such-dir/x.png"));
    Image empty;
    EXPECT_FALSE(empty.saveToFile(rt::tempDir() + "e.png"));
    // One line for each refusal: the unknown extension, the missing directory and the image
    // without pixels.
    EXPECT_EQ(log.lines().size(), 3u);
}

// Files can grow to `bytes` only while this lives, as on a disk that fills up.
class FileSizeLimit {
public:
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it first
    // makes the write fail with an error that the code under test can handle.
    explicit FileSizeLimit(rlim_t bytes) {
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_saved);
        rlimit low = _saved;
        // Only the soft limit is lowered. An unprivileged process cannot raise a lowered hard
        // limit again, so the destructor could not restore it.
        low.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    // Undoes the steps in reverse, so the signal stays ignored until the low limit is gone. Both
    // settings belong to the whole process, so no other file should be written while an object
    // lives.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _saved{};
    void (*_oldHandler)(int) = nullptr;
};

TEST_F(ImageTest, AWriteCutShortLeavesTheEarlierFileOrNone) {
    // Noise does not compress: each file is far over the limit below.
    std::vector<unsigned char> noise(128 * 128 * 4);
    uint32_t state = 12345;
    // Unsigned arithmetic wraps at 32 bits, and the top byte of each state is used because the low
    // bits of such a generator repeat quickly. The fixed seed gives the same 65536 bytes on each
    // run, 16 times the 4096-byte limit.
    for (auto& b : noise) b = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
    Image big;
    ASSERT_TRUE(big.initWithRawData(noise.data(), noise.size(), 128, 128));
    Image small;
    ASSERT_TRUE(small.initWithImageFile(fixture("rgb_2x1.png")));
    // A folder of its own lets the count at the end see nothing but what these saves left behind.
    testsupport::TempFolder folder("image-save");
    for (const char* name : {"shot.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        LogCapture log;
        {
            // The inner block lifts the limit before the small picture is saved and files are read
            // back.
            FileSizeLimit full(4096);
            EXPECT_FALSE(big.saveToFile(path, false));
        }
        EXPECT_FALSE(std::filesystem::exists(path));
        // An earlier picture at the place stays as it was.
        ASSERT_TRUE(small.saveToFile(path, false));
        const std::vector<unsigned char> before = rt::readFile(path);
        {
            FileSizeLimit full(4096);
            EXPECT_FALSE(big.saveToFile(path, false));
        }
        EXPECT_EQ(rt::readFile(path), before);
        EXPECT_TRUE(log.contains("cannot be written"));
    }
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.dir())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2);  // no temporary file left behind
}

TEST_F(ImageTest, SwitchOffOnlyAffectsTheLockingThread) {
    std::vector<unsigned char> bytes = rt::readFile(fixture("rgba_4x2.png"));
    // The main thread holds the lock from here until the worker has been joined. The worker may
    // therefore decode and query but must not call the setter, which would block and make the join
    // wait forever.
    Image::setPremultipliedAlphaEnabled(false);
    EXPECT_FALSE(Image::isPremultipliedAlphaEnabled());
    EXPECT_FALSE(Image::decodePremultipliesOnThisThread());
    Color4B onWorker;
    bool workerPremultiplies = false;
    // The worker copies its results out, and they are checked only after the join and after the
    // switch is back on.
    std::thread worker([&] {
        workerPremultiplies = Image::decodePremultipliesOnThisThread();
        Image img;
        if (img.initWithImageData(bytes.data(), bytes.size())) onWorker = px(img, 0, 1);
    });
    worker.join();
    Image here;
    ASSERT_TRUE(here.initWithImageData(bytes.data(), bytes.size()));
    Image::setPremultipliedAlphaEnabled(true);
    EXPECT_TRUE(workerPremultiplies);
    EXPECT_EQ(onWorker, Color4B(100, 50, 25, 128));
    EXPECT_EQ(px(here, 0, 1), Color4B(200, 100, 50, 128));
    EXPECT_TRUE(Image::isPremultipliedAlphaEnabled());
}

TEST_F(ImageTest, SwitchHoldsAProcessWideRecursiveLock) {
    Image::setPremultipliedAlphaEnabled(false);
    Image::setPremultipliedAlphaEnabled(false);  // recursive: the same thread may nest
    // Atomic because the main thread reads it while the other thread may be about to write it.
    std::atomic<bool> otherGotIn{false};
    std::thread other([&] {
        Image::setPremultipliedAlphaEnabled(false);  // blocks until the main thread lets go
        otherGotIn = true;
        Image::setPremultipliedAlphaEnabled(true);
    });
    // Two calls switched off and this undoes one, so the lock is still held once. The other thread
    // cannot have passed its first call yet, whatever the timing, and the check below needs no
    // sleep.
    Image::setPremultipliedAlphaEnabled(true);
    EXPECT_FALSE(Image::isPremultipliedAlphaEnabled()) << "still switched off by the outer call";
    EXPECT_FALSE(otherGotIn.load());
    // The last release has to come before the join, or each thread would wait for the other.
    Image::setPremultipliedAlphaEnabled(true);
    other.join();
    EXPECT_TRUE(otherGotIn.load());
    EXPECT_TRUE(Image::isPremultipliedAlphaEnabled());
}

TEST_F(ImageTest, SwitchingOnWithoutOffIsIgnored) {
    LogCapture log;
    Image::setPremultipliedAlphaEnabled(true);
    EXPECT_TRUE(Image::isPremultipliedAlphaEnabled());
    EXPECT_EQ(log.lines().size(), 1u);
    // The lock is free: another thread can take it.
    std::thread t([] {
        // This has to run on another thread: the lock is recursive, so the test's own thread would
        // get in even if it still held it. A lock left behind would show as a hang here.
        Image::setPremultipliedAlphaEnabled(false);
        Image::setPremultipliedAlphaEnabled(true);
    });
    t.join();
    EXPECT_TRUE(Image::isPremultipliedAlphaEnabled());
}

TEST_F(ImageTest, RealSkeletonAtlasPagesDecode) {
    ZELLY_REQUIRE_REALDATA();
    std::string dir = testsupport::realdata("skeleton-2x/");
    std::string atlas = testsupport::realdata("skeleton-2x/Gauge.atlas");
    // The atlas text names the page and its size on the line after the name.
    std::string text;
    for (unsigned char c : rt::readFile(atlas)) text.push_back(static_cast<char>(c));
    size_t sizeAt = text.find("size:");
    ASSERT_NE(sizeAt, std::string::npos);
    int w = 0, h = 0;
    // Both numbers must parse, so a changed atlas layout stops the test here instead of comparing
    // the page with zeros.
    ASSERT_EQ(std::sscanf(text.c_str() + sizeAt, "size: %d,%d", &w, &h), 2);
    Image img;
    ASSERT_TRUE(img.initWithImageFile(dir + "Gauge.png"));
    EXPECT_EQ(img.getWidth(), w);
    EXPECT_EQ(img.getHeight(), h);
    EXPECT_TRUE(img.hasPremultipliedAlpha());
    // Premultiplied: no colour channel exceeds its alpha.
    const unsigned char* p = img.getData();
    size_t bad = 0;
    // Steps one pixel at a time, with alpha at offset 3. Counting the bad pixels gives one failure
    // with a total instead of one for each pixel.
    for (size_t i = 0; i < img.getDataLen(); i += 4)
        if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3]) ++bad;
    EXPECT_EQ(bad, 0u);
    for (const char* other : {"skeleton-2x/Raggedy Spineboy.png", "skeleton-3x/goblins.png",
                              "skeleton-3x/powerup.png"}) {
        Image more;
        EXPECT_TRUE(more.initWithImageFile(testsupport::realdata(other))) << other;
        EXPECT_GT(more.getWidth(), 0) << other;
    }
}

} // namespace
