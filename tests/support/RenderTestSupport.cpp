/*
 * Makes one-colour images and textures, reads pixels back from the offscreen surface, and moves
 * raw bytes to and from files. Images and textures come back autoreleased, so a test that keeps
 * one past the next pool drain must retain it.
 */
#include "support/RenderTestSupport.h"

#include "support/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/OffscreenSurface.h"

namespace rt {

eng::RenderBackend* backend() { return testsupport::offscreenSurface(kWidth, kHeight); }

bool hasGL() { return backend()->hasGL(); }

eng::Mat4 pixelProjection(int w, int h) {
    return eng::Mat4::orthographic(0, float(w), 0, float(h), -1024, 1024);
}

eng::Color4B pixelAt(int x, int y) {
    uint8_t px[4] = {0, 0, 0, 0};
    backend()->readPixels(x, y, 1, 1, px);
    return eng::Color4B(px[0], px[1], px[2], px[3]);
}

eng::Image* solidImage(int w, int h, const eng::Color4B& c, bool premultiplied) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    auto* img = new eng::Image();
    // The loop stores c unchanged, so with premultiplied set the caller passes colours already
    // multiplied by alpha, such as 128, 0, 0, 128 for half-transparent red.
    EXPECT_TRUE(img->initWithRawData(px.data(), px.size(), w, h, 8, premultiplied));
    img->autorelease();
    return img;
}

eng::Texture2D* solidTexture(int w, int h, const eng::Color4B& c) {
    auto* t = new eng::Texture2D();
    // Uses the image's default of premultiplied colours, so c must follow that rule here too.
    EXPECT_TRUE(t->initWithImage(solidImage(w, h, c)));
    t->autorelease();
    return t;
}

std::string tempDir() {
    static testsupport::TempFolder folder("render");
    return folder.path();
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace rt
