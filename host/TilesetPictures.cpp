/*
 * Paints substitute pictures for tilesets whose image is neither on disk nor in the texture cache,
 * giving each tile a flat colour with a darker rim. loadMapWithStandIns parses the map once, has
 * the pictures cached under the tilesets' own image paths, and only then initialises the map from
 * the same parsed info.
 */
#include "TilesetPictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace host {

eng::Color4B standInTileColour(uint32_t id) {
    // Hues a golden angle apart, so neighbouring ids differ clearly.
    const float h = std::fmod(float(id) * 137.508f, 360.0f) / 60.0f;
    // Saturation is 0.55, 0.725 or 0.9 by id % 3; brightness is 0.95, 0.825 or 0.7 and changes
    // every third id, so the pair repeats after nine ids.
    const float s = 0.55f + 0.35f * float(id % 3) / 2.0f, v = 0.95f - 0.25f * float((id / 3) % 3) / 2.0f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    // h counts sixths of the colour circle. Id 1 has hue 137.508 degrees, so h is about 2.29 and
    // case 2 applies: green strongest, with some blue.
    switch (int(h) % 6) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return eng::Color4B(byte(r + m), byte(g + m), byte(b + m), 255);
}

namespace {
// The picture of one tileset: its own size when the file gives it, else
// enough for its tile count (or 16 x 16 tiles).
bool makePicture(const eng::TMXTilesetInfo& ts) {
    const int tw = std::max(1, int(ts.tileSize.width)), th = std::max(1, int(ts.tileSize.height));
    int cols = ts.columns > 0 ? ts.columns : 16;
    // Rounded up so that a partly filled last row counts: 20 tiles in 16 columns give (20 + 15) /
    // 16 = 2 rows.
    int rows = ts.tileCount > 0 ? (ts.tileCount + cols - 1) / cols : 16;
    int w = int(ts.imageSize.width), h = int(ts.imageSize.height);
    if (w <= 0 || h <= 0) {
        w = 2 * ts.margin + cols * tw + (cols - 1) * ts.spacing;
        h = 2 * ts.margin + rows * th + (rows - 1) * ts.spacing;
    } else {
        // n tiles have n - 1 gaps, so one spacing is added before dividing: width 68, margin 1,
        // spacing 2 and tiles 32 wide give (68 - 2 + 2) / 34 = 2 columns.
        cols = std::max(1, (w - 2 * ts.margin + ts.spacing) / (tw + ts.spacing));
        rows = std::max(1, (h - 2 * ts.margin + ts.spacing) / (th + ts.spacing));
    }
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    // Starting from zero leaves the margins and the gaps between tiles fully transparent.
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const eng::Color4B fill = standInTileColour(uint32_t(r * cols + c));
            const eng::Color4B rim(fill.r / 2, fill.g / 2, fill.b / 2, 255);
            const int x0 = ts.margin + c * (tw + ts.spacing), y0 = ts.margin + r * (th + ts.spacing);
            // At least one row and column are painted even when a tile is larger than the given
            // image, so the far ends are clipped to stay inside px.
            for (int y = y0; y < std::min(h, y0 + th); ++y) {
                for (int x = x0; x < std::min(w, x0 + tw); ++x) {
                    const bool edge = x == x0 || y == y0 || x == x0 + tw - 1 || y == y0 + th - 1;
                    const eng::Color4B& p = edge ? rim : fill;
                    unsigned char* d = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    d[0] = p.r;
                    d[1] = p.g;
                    d[2] = p.b;
                    d[3] = p.a;
                }
            }
        }
    }
    eng::Image* image = new eng::Image();
    bool ok = image->initWithRawData(px.data(), px.size(), w, h, 8, true) &&
              eng::TextureCache::getInstance()->addImage(image, ts.imagePath) != nullptr;
    image->release();
    return ok;
}
} // namespace

int provideTilesetPictures(const eng::TMXMapInfo& info) {
    int made = 0;
    for (const eng::TMXTilesetInfo& ts : info.tilesets) {
        if (ts.imagePath.empty() || eng::FileUtils::getInstance()->isFileExist(ts.imagePath)) continue;
        // A picture cached earlier under this path, perhaps for another tileset sharing the image,
        // is kept and not counted as made.
        if (eng::TextureCache::getInstance()->getTextureForKey(ts.imagePath)) continue;
        if (makePicture(ts)) ++made;
    }
    return made;
}

eng::TMXTiledMap* loadMapWithStandIns(const std::string& file) {
    std::unique_ptr<eng::TMXMapInfo> info = eng::TMXMapInfo::parseFile(file);
    if (!info) return nullptr;
    provideTilesetPictures(*info);
    return eng::createInitialisedBy<eng::TMXTiledMap>([&](eng::TMXTiledMap* m) { return m->initWithMapInfo(*info); });
}

} // namespace host
