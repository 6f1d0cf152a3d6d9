// Pictures drawn from a description:
//   { "pictures": [ {"path": "button/close.png", "size": [64, 64], "colour": "#dc3c3c",
//                    "shape": "circle"}, ... ] }
// shape: "box" (default), "circle" or "frame" (a box with a darker inside).
#include <algorithm>

#include "Family.h"
#include "Picture.h"

namespace assetgen {
namespace {

Picture shape(int w, int h, Rgba c, const std::string& kind) {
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
                if (!edge) {
                    p.set(x, y, c.r / 2, c.g / 2, c.b / 2, c.a);
                    continue;
                }
            }
            if (in) p.set(x, y, c.r, c.g, c.b, c.a);
        }
    return p;
}

} // namespace

bool generatePictures(const DataFile& file, Pack& pack) {
    const JsonValue* list = file.array(file.root(), "pictures");
    if (!list) return true;
    bool ok = true;
    for (const JsonValue& item : list->GetArray()) {
        const std::string path = file.str(item, "path");
        const std::vector<double> size = file.numbers(item, "size", {64, 64});
        if (path.empty() || size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 2048 || size[1] > 2048) {
            file.error("picture %s needs a path and a size [w, h] of 1 to 2048", path.c_str());
            ok = false;
            continue;
        }
        const Picture p = shape(static_cast<int>(size[0]), static_cast<int>(size[1]),
                                colourOf(file, item, "colour", Rgba{}), file.str(item, "shape", "box"));
        ok = pack.add(path, encodePng(p)) && ok;
    }
    return ok;
}

} // namespace assetgen
