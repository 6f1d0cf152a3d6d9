#pragma once
// Shared bits of the tile-map tests: a scratch folder, small TMX texts built
// from a table of tile ids, and the real-data guard.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/Codec.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace tmxtest {

// The real sample maps' folder, ending with "/"; the test skips when it is absent.
#define TMX_REQUIRE_REALDATA(var)                                                        \
    ZELLY_REQUIRE_REALDATA();                                                            \
    const std::string var = testsupport::realdata("tmx/");                               \
    if (!std::filesystem::is_directory(var)) GTEST_SKIP() << "real sample folder absent: " << var

// A scratch folder with a writer of text files.
class ScratchDir : public testsupport::TempFolder {
public:
    ScratchDir() : TempFolder("tmx") {}
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path() + name, std::ios::binary) << text;
        return path() + name;
    }
};

// The tile ids as little-endian 32-bit words.
inline std::string tileBytes(const std::vector<uint32_t>& gids) {
    std::string b;
    for (uint32_t g : gids) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((g >> (8 * i)) & 0xff));
    }
    return b;
}

// zlib (windowBits 15) or gzip (31) deflate of `bytes`.
inline std::string deflateBytes(const std::string& bytes, bool gzip) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

enum class Encoding { Xml, Csv, Base64, Zlib, Gzip };

// The <data> element of a layer holding `gids`.
inline std::string dataElement(Encoding e, const std::vector<uint32_t>& gids) {
    switch (e) {
    case Encoding::Xml: {
        std::string s = "<data>";
        for (uint32_t g : gids) s += "<tile gid=\"" + std::to_string(g) + "\"/>";
        return s + "</data>";
    }
    case Encoding::Csv: {
        std::string s = "<data encoding=\"csv\">\n";
        for (size_t i = 0; i < gids.size(); ++i) s += (i ? "," : "") + std::to_string(gids[i]);
        return s + "\n</data>";
    }
    case Encoding::Base64:
        return "<data encoding=\"base64\">\n  " + eng::base64Encode(tileBytes(gids)) + "\n</data>";
    case Encoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">" + eng::base64Encode(deflateBytes(tileBytes(gids), false)) +
               "</data>";
    case Encoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">" + eng::base64Encode(deflateBytes(tileBytes(gids), true)) +
               "</data>";
    }
    return {};
}

// A 4 x 3 map of 16 x 16 tiles with an inline 4 x 4 tileset ("tiles.png",
// 64 x 64) and the given layers (each a full <layer> text).
inline std::string smallMap(const std::string& layers, const std::string& extra = "") {
    return "<?xml version=\"1.0\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\">\n"
           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">\n"
           "  <image source=\"tiles.png\" width=\"64\" height=\"64\"/>\n"
           "  <tile id=\"2\"><properties><property name=\"FREE\" value=\"00\"/></properties></tile>\n"
           " </tileset>\n" +
           extra + layers + "</map>\n";
}

inline std::string layer(const std::string& name, const std::string& data, const std::string& attrs = "") {
    return " <layer name=\"" + name + "\" width=\"4\" height=\"3\"" + attrs + ">" + data + "</layer>\n";
}

} // namespace tmxtest
