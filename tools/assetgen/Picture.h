#pragma once
// RGBA pictures of the asset generator and their PNG encoding.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct Picture {
    int w, h;
    std::vector<uint8_t> rgba;
    Picture(int w_, int h_) : w(w_), h(h_), rgba(static_cast<size_t>(w_) * h_ * 4, 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = r; p[1] = g; p[2] = b; p[3] = a;
    }
};

// The PNG file's bytes (empty on failure).
std::vector<uint8_t> encodePng(const Picture& pic);
// Writes bytes to a file, making its folder.
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool writePng(const std::filesystem::path& path, const Picture& pic);

// A glTF 2.0 test model (see Model.cpp): ".gltf" writes the JSON with a
// ".bin" buffer and a ".png" picture beside it, ".glb" one binary file.
bool writeTestModel(const std::filesystem::path& path);
// The same model as one binary glTF file's bytes; stem names its picture.
std::vector<uint8_t> testModelGlb(const std::string& stem);

} // namespace assetgen
