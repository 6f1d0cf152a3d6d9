// Bitmap-font .fnt text. A 4x4 "page.png" sits in the scratch folder so that
// inputs naming it get past the page load too.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

namespace {
// Parses the input as font text, then asks for glyphs, kerning and pages. The setup runs once,
// before the first parse, to make a backend current and write the page picture.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // Static because setCurrent gets its address and later inputs still draw on it.
    static eng::NullRenderBackend backend(64, 64);
    eng::RenderBackend::setCurrent(&backend);
    unsigned char px[4 * 4 * 4] = {};
    eng::Image image;
    if (!image.initWithRawData(px, sizeof px, 4, 4) || !image.saveToFile(fuzz::scratch() + "page.png", false)) abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    setUp();
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::BMFontConfiguration* font = eng::BMFontConfiguration::createWithText(text, fuzz::scratch() + "font.fnt");
    if (font) {
        (void)font->getChar(U'A');
        (void)font->getKerning(U'A', U'V');
        // Runs one past the last page on purpose, to try an index out of range.
        for (size_t i = 0; i <= font->getPageCount(); ++i) {
            (void)font->getPageFile(int(i));
            (void)font->getPageTexture(int(i));
        }
        (void)font->getPageFile(-1);
        (void)font->getPageTexture(-1);
    }
    // No frame loop runs here, so autoreleased objects would pile up between inputs.
    eng::AutoreleasePool::current()->clear();
    return 0;
}
