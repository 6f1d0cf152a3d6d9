/*
 * Encodes RGBA pictures as PNG bytes in memory and writes byte vectors to disk. writePng chains
 * the two and opens the file only once encoding has given bytes, so a failed encode leaves an
 * existing file untouched. encodePng also serves callers that want the bytes without a file.
 */
#include "Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>

namespace assetgen {

std::vector<uint8_t> encodePng(const Picture& pic) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so any failure in the calls below frees both
    // structs and returns no bytes, even if some were already collected.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.w), static_cast<png_uint_32>(pic.h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; ++y)
        png_write_row(png, const_cast<png_bytep>(&pic.rgba[static_cast<size_t>(y) * static_cast<size_t>(pic.w) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // A bare file name has no parent, so there is no folder to make.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return f.good();
}

bool writePng(const std::filesystem::path& path, const Picture& pic) {
    std::vector<uint8_t> bytes = encodePng(pic);
    return !bytes.empty() && writeFile(path, bytes);
}

} // namespace assetgen
