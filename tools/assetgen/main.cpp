// Makes the built-in resource pack: placeholder and demo pictures, a bitmap
// font, short sounds for every sound file the game names, and the small data
// files the scenes read. Deterministic: the same input gives the same files.
//
//   zelly-assetgen OUT_DIR [--list-dir DIR]
//   zelly-assetgen --model FILE.gltf|FILE.glb     (the 3D test model alone)
//
// Lists of files to make (one per line, '#' comments) come from DIR, by default
// the folder of this tool's sources: sounds.txt ("path seconds"), pictures.txt
// ("path width height r g b a shape" with shape box|circle|frame), models.txt
// ("path" of the 3D test model, see Model.cpp).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"

namespace fs = std::filesystem;
using assetgen::Picture;
using assetgen::writePng;

namespace {

Picture shape(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, const std::string& kind) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = true;
            if (kind == "circle") {
                float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
                in = dx * dx + dy * dy <= 0.25f;
            } else if (kind == "frame") {
                int border = std::max(1, std::min(w, h) / 8);
                bool edge = x < border || y < border || x >= w - border || y >= h - border;
                if (!edge) { p.set(x, y, r / 2, g / 2, b / 2, a); continue; }
            }
            if (in) p.set(x, y, r, g, b, a);
        }
    return p;
}

// A short tone with a soft start and end, so every sound has its length.
bool writeSound(const fs::path& path, double seconds, int index) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    std::string ext = path.extension().string();
    if (ext == ".mp3") info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else if (ext == ".ogg") info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
    std::vector<float> buf(static_cast<size_t>(frames));
    double freq = 330.0 + 55.0 * (index % 12);
    for (sf_count_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / info.samplerate;
        double env = std::min(1.0, std::min(t, seconds - t) * 50.0);
        buf[static_cast<size_t>(i)] = static_cast<float>(0.25 * env * std::sin(2 * M_PI * freq * t));
    }
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
    return true;
}

// A bitmap font of the given characters, rendered from a TrueType face.
bool writeBitmapFont(const fs::path& fntPath, const std::string& ttf, const std::string& chars, int pixelSize,
                     uint8_t r, uint8_t g, uint8_t b) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    if (FT_New_Face(lib, ttf.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    int base = static_cast<int>(face->size->metrics.ascender >> 6);
    int cell = pixelSize + 4;
    int cols = 8;
    int rows = static_cast<int>((chars.size() + cols - 1) / cols);
    Picture page(cols * cell, rows * cell);
    std::ostringstream fnt;
    fs::path pngName = fntPath.filename();
    pngName.replace_extension(".png");
    fnt << "info face=\"DejaVu Sans\" size=" << pixelSize << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 "
        << "smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page.w << " scaleH=" << page.h
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << pngName.string() << "\"\n";
    fnt << "chars count=" << chars.size() << "\n";
    for (size_t i = 0; i < chars.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(chars[i]);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot gl = face->glyph;
        int cx = static_cast<int>(i % cols) * cell + 2, cy = static_cast<int>(i / cols) * cell + 2;
        for (unsigned y = 0; y < gl->bitmap.rows; ++y)
            for (unsigned x = 0; x < gl->bitmap.width; ++x) {
                uint8_t a = gl->bitmap.buffer[y * static_cast<unsigned>(gl->bitmap.pitch) + x];
                if (a) page.set(cx + static_cast<int>(x), cy + static_cast<int>(y), r, g, b, a);
            }
        fnt << "char id=" << static_cast<int>(c) << " x=" << cx << " y=" << cy << " width=" << gl->bitmap.width
            << " height=" << gl->bitmap.rows << " xoffset=" << gl->bitmap_left << " yoffset=" << (base - gl->bitmap_top)
            << " xadvance=" << (gl->advance.x >> 6) << " page=0 chnl=15\n";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    fs::create_directories(fntPath.parent_path());
    std::ofstream out(fntPath);
    out << fnt.str();
    fs::path pngPath = fntPath;
    pngPath.replace_extension(".png");
    return out.good() && writePng(pngPath, page);
}

std::vector<std::vector<std::string>> readList(const fs::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string w;
        while (words >> w) row.push_back(w);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelly-assetgen OUT_DIR [--list-dir DIR] | zelly-assetgen --model FILE.gltf|FILE.glb\n");
        return 2;
    }
    if (std::string(argv[1]) == "--model") {
        if (argc < 3) return 2;
        const bool ok = assetgen::writeTestModel(argv[2]);
        std::printf("assetgen: model %s %s\n", argv[2], ok ? "written" : "not written");
        return ok ? 0 : 1;
    }
    fs::path out = argv[1];
    fs::path lists = ZELLY_ASSETGEN_LISTS;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--list-dir") lists = argv[++i];
    int failures = 0, made = 0;
    auto check = [&](bool ok, const fs::path& p) {
        if (ok) ++made;
        else { ++failures; std::fprintf(stderr, "assetgen: cannot write %s\n", p.c_str()); }
    };

    for (auto& row : readList(lists / "pictures.txt")) {
        if (row.size() != 8) { std::fprintf(stderr, "assetgen: bad picture line for %s\n", row[0].c_str()); ++failures; continue; }
        Picture p = shape(std::stoi(row[1]), std::stoi(row[2]), static_cast<uint8_t>(std::stoi(row[3])),
                          static_cast<uint8_t>(std::stoi(row[4])), static_cast<uint8_t>(std::stoi(row[5])),
                          static_cast<uint8_t>(std::stoi(row[6])), row[7]);
        check(writePng(out / row[0], p), out / row[0]);
    }
    int index = 0;
    for (auto& row : readList(lists / "sounds.txt")) {
        double seconds = row.size() > 1 ? std::stod(row[1]) : 0.5;
        check(writeSound(out / row[0], seconds, index++), out / row[0]);
    }
    for (auto& row : readList(lists / "models.txt")) check(assetgen::writeTestModel(out / row[0]), out / row[0]);
    const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (auto& row : readList(lists / "fonts.txt")) {
        // path chars size r g b
        if (row.size() != 6) { ++failures; continue; }
        check(writeBitmapFont(out / row[0], ttf, row[1], std::stoi(row[2]), static_cast<uint8_t>(std::stoi(row[3])),
                              static_cast<uint8_t>(std::stoi(row[4])), static_cast<uint8_t>(std::stoi(row[5]))),
              out / row[0]);
    }
    std::printf("assetgen: %d files written, %d failures\n", made, failures);
    return failures ? 1 : 0;
}
