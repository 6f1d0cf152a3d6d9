// The town map family: the tile map file and the map layout (TownMap.h).
#include "TownMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "Family.h"
#include "Picture.h"
#include "Shapes.h"

namespace assetgen {

namespace {

// Global ids of the tile map: the meta tileset (fixed by the game) and the
// ground tileset after it.
const char* const kFreeValues[] = {"00", "10", "01", "02", "03", "04"};
// The position in this list is the ground number used all through: groundIndex returns it, the
// cases of paintGround switch on it, and it is the tile id in the ground tileset. A new ground
// goes at the end, with its own case and a larger kGroundCount.
const char* const kGrounds[] = {"grass", "road", "lot", "water", "rail", "railbridge", "crossing"};
// The six FREE values take ids 1 to 6, so the ground tiles start at 7. One more FREE value would
// move this number too.
constexpr int kGroundFirstGid = 7;
constexpr int kGroundCount = 7;

// Gives the id counted from 1, so "00" is 1 and "04" is 6. An unknown text gives 0, which is no
// tile in a tile map, and the legend check refuses it.
int freeGid(const std::string& v) {
    for (int i = 0; i < 6; ++i)
        if (v == kFreeValues[i]) return i + 1;
    return 0;
}

// Unknown names give -1 and not 0, because 0 is grass.
int groundIndex(const std::string& g) {
    for (int i = 0; i < kGroundCount; ++i)
        if (g == kGrounds[i]) return i;
    return -1;
}

Rgba rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Rgba{r, g, b, a}; }

void box(Picture& p, float x, float y, float w, float h, Rgba c, ShapeKind k = ShapeKind::Rect, float radius = 0) {
    paint(p, Shape{.kind = k, .x = x, .y = y, .w = w, .h = h, .radius = radius, .points = {}, .fill = c, .outline = 0,
                   .outlineColor = {}});
}

// Both lists run row by row from the top left, so tile (c, r) is at r * columns + c. They are
// filled together and stay the same length.
struct Grid {
    int columns = 0, rows = 0, tile = 64;
    std::vector<int> free;    // meta gid per tile
    std::vector<int> ground;  // ground index per tile
    // A place off the map reads as the nearest edge tile: column -1 gives column 0. paintGround
    // can so ask for neighbours without bounds checks, and a road that runs off the map gets no
    // kerb at the border.
    int at(const std::vector<int>& v, int c, int r) const {
        c = std::clamp(c, 0, columns - 1);
        r = std::clamp(r, 0, rows - 1);
        return v[static_cast<size_t>(r * columns + c)];
    }
};

// One tile of ground at (x, y) of a picture, `s` pixels a side.
void paintGround(Picture& p, const Grid& g, int c, int r, float x, float y, float s) {
    const int kind = g.at(g.ground, c, r);
    const auto same = [&](int dc, int dr) { return g.at(g.ground, c + dc, r + dr) == kind; };
    // Road and crossing count as one surface, so no kerb cuts a road where the rails pass over it.
    const auto roadLike = [&](int dc, int dr) {
        const int k = g.at(g.ground, c + dc, r + dr);
        return k == 1 || k == 6;
    };
    switch (kind) {
    case 0:  // grass, with a tuft now and then
        box(p, x, y, s, s, rgb(143, 211, 106));
        // The choice depends on the position alone, so the picture is the same on each run. The
        // tufts lie on diagonals, where c - r is a multiple of 5: columns 0, 5, 10 in row 0, then
        // 1, 6, 11 in row 1.
        if ((c * 7 + r * 13) % 5 == 0) box(p, x + s * 0.3f, y + s * 0.4f, s * 0.18f, s * 0.14f, rgb(118, 186, 86), ShapeKind::Ellipse);
        break;
    case 1:
    case 6:  // road; a kerb where it meets something else
        box(p, x, y, s, s, rgb(138, 138, 150));
        // Each side is tested by itself, so a road tile between two lots gets two kerbs and one in
        // the middle of a wide road gets none. A kerb is 8% of the tile.
        if (!roadLike(0, -1)) box(p, x, y, s, s * 0.08f, rgb(225, 225, 230));
        if (!roadLike(0, 1)) box(p, x, y + s * 0.92f, s, s * 0.08f, rgb(225, 225, 230));
        if (!roadLike(-1, 0)) box(p, x, y, s * 0.08f, s, rgb(225, 225, 230));
        if (!roadLike(1, 0)) box(p, x + s * 0.92f, y, s * 0.08f, s, rgb(225, 225, 230));
        // The rails come after the road and the kerbs, so they lie on top. They use the same
        // heights, 0.3 and 0.63, as the rail tiles, which makes the track run on unbroken.
        if (kind == 6) {  // rails across the road
            box(p, x, y + s * 0.3f, s, s * 0.07f, rgb(90, 90, 100));
            box(p, x, y + s * 0.63f, s, s * 0.07f, rgb(90, 90, 100));
        }
        break;
    case 2:  // paved lot under a building
        box(p, x, y, s, s, rgb(216, 200, 160));
        box(p, x + s * 0.05f, y + s * 0.05f, s * 0.9f, s * 0.9f, rgb(206, 190, 150));
        break;
    case 3:  // water with a ripple
        box(p, x, y, s, s, rgb(74, 168, 232));
        // Ripples fall on every second tile, like the dark squares of a chessboard.
        if ((c + r) % 2 == 0) box(p, x + s * 0.2f, y + s * 0.45f, s * 0.4f, s * 0.08f, rgb(150, 210, 250), ShapeKind::Round, s * 0.04f);
        // A bank is drawn on the left and right sides only. A rail bridge (5) does not count as
        // shore, because the water runs on beneath it.
        if (!same(-1, 0) && g.at(g.ground, c - 1, r) != 5) box(p, x, y, s * 0.1f, s, rgb(120, 100, 70));
        if (!same(1, 0) && g.at(g.ground, c + 1, r) != 5) box(p, x + s * 0.9f, y, s * 0.1f, s, rgb(120, 100, 70));
        break;
    case 4:
    case 5:  // rails on gravel, or on a beam bridge over the water
        box(p, x, y, s, s, kind == 4 ? rgb(176, 160, 144) : rgb(74, 168, 232));
        // Three sleepers start at 0.08, 0.41 and 0.74 of the tile and are 0.16 wide, so the last
        // ends at 0.9. They are painted before the rails, which must lie over them.
        for (int i = 0; i < 3; ++i) box(p, x + s * (0.08f + 0.33f * static_cast<float>(i)), y + s * 0.12f, s * 0.16f, s * 0.76f, rgb(120, 84, 56));
        box(p, x, y + s * 0.3f, s, s * 0.07f, rgb(90, 90, 100));
        box(p, x, y + s * 0.63f, s, s * 0.07f, rgb(90, 90, 100));
        break;
    // Magenta shows up at once when a ground number has no case here. The legend lets in known
    // grounds alone, so this needs a new ground without a drawing.
    default: box(p, x, y, s, s, rgb(255, 0, 255)); break;
    }
}

// Escapes text for an attribute in double quotes. It goes through the input one character at a
// time and never reads its own output, so the & of an added entity is not escaped again: A&B
// becomes A&amp;B.
std::string xmlText(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '&') out += "&amp;";
        else if (ch == '<') out += "&lt;";
        else if (ch == '"') out += "&quot;";
        else out += ch;
    }
    return out;
}

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative number such as -0.001 prints as -0.00 and is trimmed to -0, which is turned
    // into a plain 0.
    return s == "-0" ? "0" : s;
}

// --- the layout in the editor's 1.x format ----------------------------------------------------

struct Writer {
    // Builds the layout text in `out`, piece by piece, so the order of calls is the order in the
    // file. The data file and the pack are references and must outlive the writer. An error clears
    // `ok`, and the caller then keeps the text out of the pack.
    const DataFile& file;
    Pack& pack;
    std::vector<std::string> pictures;  // every picture the layout names
    std::ostringstream out;
    bool ok = true;

    // Writes one node and, by calling itself, all its children. `first` says whether a comma must
    // come before it, as JSON allows none before the first entry of a list.
    void node(const JsonValue& n, bool first) {
        const std::string kind = file.str(n, "kind", "layer");
        const std::string name = file.str(n, "name");
        const char* cls = kind == "sprite" ? "ImageView" : kind == "skeleton" ? "QMSpineView" : "Panel";
        const std::vector<double> at = file.numbers(n, "at", {0, 0});
        // A layer is placed by its bottom left corner and the other kinds by their centre, unless
        // the node gives an anchor.
        const std::vector<double> def = kind == "layer" ? std::vector<double>{0, 0} : std::vector<double>{0.5, 0.5};
        const std::vector<double> anchor = file.numbers(n, "anchor", def);
        const std::vector<double> size = file.numbers(n, "size", {0, 0});
        const double scale = file.num(n, "scale", 1);
        // This check comes before any output of the node, so a refused node, with its children,
        // leaves no half-written text behind.
        if (at.size() != 2 || anchor.size() != 2 || size.size() != 2) {
            file.error("layout node %s: at, anchor and size are pairs", name.c_str());
            ok = false;
            return;
        }
        out << (first ? "" : ",") << "{\"classname\":\"" << cls << "\",\"name\":\"" << name << "\",\"children\":[";
        // The children go inside the node's own list, so the whole subtree is written before the
        // options of this node.
        if (const JsonValue* children = file.array(n, "children")) {
            bool f = true;
            for (const JsonValue& c : children->GetArray()) {
                node(c, f);
                f = false;
            }
        }
        out << "],\"options\":{\"classname\":\"" << cls << "\",\"name\":\"" << name << "\",\"x\":" << fmt(at[0])
            << ",\"y\":" << fmt(at[1]) << ",\"width\":" << fmt(size[0]) << ",\"height\":" << fmt(size[1])
            << ",\"anchorPointX\":" << fmt(anchor[0]) << ",\"anchorPointY\":" << fmt(anchor[1]) << ",\"scaleX\":"
            << fmt(scale) << ",\"scaleY\":" << fmt(scale) << ",\"rotation\":0,\"tag\":" << file.integer(n, "tag", 0)
            << ",\"visible\":" << (file.flag(n, "visible", true) ? "true" : "false") << ",\"ZOrder\":"
            << file.integer(n, "z", 0) << ",\"ignoreSize\":true";
        if (kind == "sprite") {
            // The name is kept so that the caller can draw the picture later if the pack has none
            // by then.
            const std::string pic = file.str(n, "picture", "base/none.png");
            pictures.push_back(pic);
            out << ",\"fileNameData\":{\"path\":\"" << pic << "\",\"resourceType\":0}";
        } else if (kind == "skeleton") {
            const std::string sk = file.str(n, "skeleton");
            // Both files must be in the pack already, so the skeletons have to be made before the
            // town map. Writing goes on after the error, so one run can report several bad nodes.
            if (!pack.has(sk + ".json") || !pack.has(sk + ".atlas")) {
                file.error("layout node %s: skeleton %s is not in the pack", name.c_str(), sk.c_str());
                ok = false;
            }
            // The property is JSON inside a JSON string. Its quotes must therefore reach the file
            // with a backslash before them, and that takes three backslashes and a quote here.
            out << ",\"customProperty\":\"{\\\"JsonFile\\\":\\\"" << sk << ".json\\\",\\\"AtlasFile\\\":\\\"" << sk
                << ".atlas\\\",\\\"Animation\\\":\\\"aniIdle\\\",\\\"AniLoop\\\":true}\"";
        }
        out << "}}";
    }

    // Adds a member beside the widget tree and starts with a comma, so the tree must be complete
    // before this call. Three loops nest: animations, the tracks of each, and the frames of each
    // track, each with its own flag for commas.
    void animations(const JsonValue& anims) {
        out << ",\"animation\":{\"classname\":null,\"name\":\"AnimationManager\",\"actionlist\":[";
        bool firstAnim = true;
        for (auto& a : anims.GetObject()) {
            out << (firstAnim ? "" : ",") << "{\"classname\":null,\"name\":\"" << a.name.GetString()
                << "\",\"loop\":false,\"unittime\":0.1,\"actionnodelist\":[";
            firstAnim = false;
            bool firstTrack = true;
            if (const JsonValue* tracks = file.array(a.value, "frames"))
                for (const JsonValue& t : tracks->GetArray()) {
                    out << (firstTrack ? "" : ",") << "{\"classname\":null,\"name\":\"" << file.str(t, "node")
                        << "\",\"ActionTag\":" << file.integer(t, "tag", 0) << ",\"actionframelist\":[";
                    firstTrack = false;
                    bool firstFrame = true;
                    if (const JsonValue* frames = file.array(t, "frames"))
                        for (const JsonValue& f : frames->GetArray()) {
                            // One scale serves both directions. A frame that leaves out x or y
                            // gets 0, not the place of the node, so tracks have to give the
                            // position in each frame where it matters.
                            const double s = file.num(f, "scale", 1);
                            out << (firstFrame ? "" : ",") << "{\"frameid\":" << file.integer(f, "frame", 0)
                                << ",\"positionx\":" << fmt(file.num(f, "x", 0)) << ",\"positiony\":"
                                << fmt(file.num(f, "y", 0)) << ",\"scalex\":" << fmt(s) << ",\"scaley\":" << fmt(s)
                                << ",\"rotation\":0,\"opacity\":" << file.integer(f, "opacity", 255)
                                << ",\"tweenType\":0}";
                            firstFrame = false;
                        }
                    out << "]}";
                }
            out << "]}";
        }
        out << "]}";
    }
};

// Pictures of the map layout that no other family made: small drawings.
Picture layoutPicture(const std::string& path) {
    // The length is compared first, because the subtraction would wrap round for a path shorter
    // than the ending. For game/wave.png the last match is at 5, and 13 - 8 is 5 as well.
    auto ends = [&](const char* s) { return path.size() >= std::strlen(s) && path.rfind(s) == path.size() - std::strlen(s); };
    if (ends("wave.png")) {
        Picture p(48, 16);
        box(p, 0, 4, 48, 8, rgb(230, 245, 255, 230), ShapeKind::Round, 4);
        return p;
    }
    if (ends("bridge_deck.png")) {
        Picture p(192, 128);
        box(p, 0, 0, 192, 128, rgb(168, 122, 74));
        // Planks are 20 wide and start every 24, which leaves gaps of 4 in the darker base colour.
        // The last one runs from 170 to 190 of 192.
        for (int i = 0; i < 8; ++i) box(p, static_cast<float>(i) * 24 + 2, 6, 20, 116, rgb(186, 140, 90));
        box(p, 0, 0, 192, 8, rgb(110, 80, 50));
        box(p, 0, 120, 192, 8, rgb(110, 80, 50));
        return p;
    }
    if (ends("stop_line.png")) {
        Picture p(128, 12);
        // Bars of 8 with gaps of 8, red first and then white by turns. The gaps are left
        // unpainted.
        for (int i = 0; i < 8; ++i) box(p, static_cast<float>(i) * 16, 0, 8, 12, i % 2 ? rgb(240, 240, 240) : rgb(220, 40, 40));
        return p;
    }
    if (ends("board.png")) {
        Picture p(220, 150);
        box(p, 0, 0, 220, 150, rgb(120, 110, 100), ShapeKind::Round, 30);
        box(p, 8, 8, 204, 134, rgb(168, 158, 146), ShapeKind::Round, 24);
        return p;
    }
    if (path.find("achievement/gem_") != std::string::npos) {
        // Reads the number after the last underscore and stops at the dot, so gem_2.png gives 2,
        // the green one. Without digits it is 0, and the remainder by 4 below makes gem_5 use the
        // colour of gem_1.
        const int n = std::atoi(path.c_str() + path.rfind('_') + 1);
        static const Rgba kGem[] = {rgb(230, 60, 60), rgb(60, 140, 230), rgb(60, 200, 90), rgb(240, 200, 50)};
        Picture p(28, 28);
        Shape s;
        s.kind = ShapeKind::Polygon;
        // Four x, y pairs make a diamond: top, right, bottom and left. They span 1 to 27, the same
        // square as the box set below.
        s.points = {14, 1, 27, 12, 14, 27, 1, 12};
        s.x = 1;
        s.y = 1;
        s.w = 26;
        s.h = 26;
        s.fill = kGem[n % 4];
        s.outline = 2;
        s.outlineColor = shade(kGem[n % 4], 0.5f);
        paint(p, s);
        return p;
    }
    if (ends("cloud_shadow.png")) {
        Picture p(160, 70);
        box(p, 0, 10, 160, 60, rgb(40, 60, 40, 40), ShapeKind::Ellipse);
        return p;
    }
    if (ends("flowers.png")) {
        Picture p(60, 30);
        box(p, 0, 10, 60, 20, rgb(80, 160, 60), ShapeKind::Ellipse);
        // Even flowers sit at the top and odd ones 6 lower, in two colours by turns. The last one
        // spans 45 to 57 of the 60 wide picture.
        for (int i = 0; i < 4; ++i)
            box(p, 6 + static_cast<float>(i) * 13, static_cast<float>(i % 2) * 6, 12, 12, i % 2 ? rgb(255, 90, 140) : rgb(255, 210, 60), ShapeKind::Ellipse);
        return p;
    }
    // Any other picture (icons of other families): a plain round mark.
    Picture p(64, 64);
    box(p, 4, 4, 56, 56, rgb(250, 250, 250), ShapeKind::Ellipse);
    box(p, 14, 14, 36, 36, rgb(255, 160, 60), ShapeKind::Ellipse);
    return p;
}

} // namespace

// Checks the data first and returns at once when the rows or the legend are bad, before anything
// is added to the pack. After that a failure only clears `ok` and the work goes on, so more errors
// are reported in one run. The steps are the tileset pictures, the tile map, the ground picture,
// the layout and last the pictures still lacking.
bool generateTownMap(const DataFile& file, Pack& pack) {
    const JsonValue& root = file.root();
    const std::string tmx = file.str(root, "tmx");
    const std::string layoutPath = file.str(root, "layout");
    Grid g;
    g.tile = file.integer(root, "tileSize", 64);
    const std::vector<std::string> rows = file.strings(root, "rows");
    if (tmx.empty() || rows.empty() || g.tile <= 0 || g.tile > 512) {
        file.error("a town map needs \"tmx\", \"rows\" and a tile size of 1 to 512");
        return false;
    }
    g.rows = static_cast<int>(rows.size());
    // The first row sets the width, and the loop below refuses rows of another length. The index r
    // * columns + c would point at wrong tiles otherwise.
    g.columns = static_cast<int>(rows[0].size());
    std::map<char, std::pair<int, int>> legend;
    if (const JsonValue* l = file.object(root, "legend"))
        for (auto& e : l->GetObject()) {
            const std::string key = e.name.GetString();
            const int fg = freeGid(file.str(e.value, "free"));
            const int gi = groundIndex(file.str(e.value, "ground"));
            // Rows are read byte by byte, so a key must be one byte long. An accented letter takes
            // two in UTF-8 and is refused here.
            if (key.size() != 1 || fg == 0 || gi < 0) {
                file.error("legend entry '%s': one character, a FREE value and a known ground", key.c_str());
                return false;
            }
            legend[key[0]] = {fg, gi};
        }
    for (int r = 0; r < g.rows; ++r) {
        if (static_cast<int>(rows[static_cast<size_t>(r)].size()) != g.columns) {
            file.error("row %d has %zu tiles, not %d", r, rows[static_cast<size_t>(r)].size(), g.columns);
            return false;
        }
        // Tiles are added in reading order, which gives the row by row layout that Grid::at and
        // the layers count on.
        for (char ch : rows[static_cast<size_t>(r)]) {
            auto it = legend.find(ch);
            if (it == legend.end()) {
                file.error("row %d: '%c' is not in the legend", r, ch);
                return false;
            }
            g.free.push_back(it->second.first);
            g.ground.push_back(it->second.second);
        }
    }
    const int mapH = g.rows * g.tile;
    // Keeps the slash: maps/town.tmx gives maps/. With no slash, rfind returns npos, adding 1
    // wraps to 0, and the folder is empty. The tile map names its pictures without a folder, so
    // they must lie beside it.
    const std::string folder = tmx.substr(0, tmx.rfind('/') + 1);

    // Tileset pictures.
    Picture meta(6 * g.tile, g.tile);
    static const Rgba kMeta[] = {rgb(60, 200, 60, 120), rgb(200, 40, 40, 160), rgb(240, 200, 40, 160),
                                 rgb(240, 140, 40, 160), rgb(60, 120, 240, 160), rgb(150, 60, 240, 160)};
    for (int i = 0; i < 6; ++i) box(meta, static_cast<float>(i * g.tile), 0, static_cast<float>(g.tile), static_cast<float>(g.tile), kMeta[i]);
    Picture groundTiles(kGroundCount * g.tile, g.tile);
    // In a grid of one tile each neighbour is clamped to the tile itself. The tileset pictures so
    // get no kerbs or banks and fit beside any other tile.
    Grid one;
    one.columns = 1;
    one.rows = 1;
    for (int i = 0; i < kGroundCount; ++i) {
        one.ground = {i};
        paintGround(groundTiles, one, 0, 0, static_cast<float>(i * g.tile), 0, static_cast<float>(g.tile));
    }
    bool ok = pack.add(folder + "meta_tiles.png", encodePng(meta));
    // The call stands left of && so that it runs even after an earlier failure. The other lines
    // that add to the pack keep to this order too.
    ok = pack.add(folder + "ground_tiles.png", encodePng(groundTiles)) && ok;

    // The tile map.
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.2\" orientation=\"orthogonal\" "
      << "renderorder=\"right-down\" width=\"" << g.columns << "\" height=\"" << g.rows << "\" tilewidth=\"" << g.tile
      << "\" tileheight=\"" << g.tile << "\" infinite=\"0\">\n";
    x << " <tileset firstgid=\"1\" name=\"meta\" tilewidth=\"" << g.tile << "\" tileheight=\"" << g.tile
      << "\" tilecount=\"6\" columns=\"6\">\n  <image source=\"meta_tiles.png\" width=\"" << 6 * g.tile
      << "\" height=\"" << g.tile << "\"/>\n";
    // Tile ids inside a tileset start at 0, and the first id of the set is added to get the global
    // one. "10" is tile 1 here and 2 in the layer, as freeGid gives it.
    for (int i = 0; i < 6; ++i)
        x << "  <tile id=\"" << i << "\"><properties><property name=\"FREE\" value=\"" << kFreeValues[i]
          << "\"/></properties></tile>\n";
    x << " </tileset>\n <tileset firstgid=\"" << kGroundFirstGid << "\" name=\"ground\" tilewidth=\"" << g.tile
      << "\" tileheight=\"" << g.tile << "\" tilecount=\"" << kGroundCount << "\" columns=\"" << kGroundCount
      << "\">\n  <image source=\"ground_tiles.png\" width=\"" << kGroundCount * g.tile << "\" height=\"" << g.tile
      << "\"/>\n";
    for (int i = 0; i < kGroundCount; ++i)
        x << "  <tile id=\"" << i << "\"><properties><property name=\"ground\" value=\"" << kGrounds[i]
          << "\"/></properties></tile>\n";
    x << " </tileset>\n";
    // `offset` turns the stored numbers into global ids. Ground numbers start at 0 and need 7
    // added, so road (1) is written as 8; FREE values are stored as global ids and take 0.
    auto layer = [&](const char* name, const std::vector<int>& ids, int offset, bool visible) {
        x << " <layer name=\"" << name << "\" width=\"" << g.columns << "\" height=\"" << g.rows << "\""
          << (visible ? "" : " visible=\"0\"") << ">\n  <data encoding=\"csv\">\n";
        for (int r = 0; r < g.rows; ++r) {
            for (int c = 0; c < g.columns; ++c) {
                x << ids[static_cast<size_t>(r * g.columns + c)] + offset;
                // The commas run on across line ends, and only the very last tile goes without
                // one.
                if (r != g.rows - 1 || c != g.columns - 1) x << ",";
            }
            x << "\n";
        }
        x << "  </data>\n </layer>\n";
    };
    layer("Bg", g.ground, kGroundFirstGid, false);
    layer("Meta", g.free, 0, true);
    // Counts on through both groups, so no two objects of the map share an id.
    int id = 1;
    // Each member pairs a key of the data file with a flag: true for points given as column and
    // row, false for map points. A missing list adds nothing, but the group itself is still
    // written.
    auto group = [&](const char* name, std::initializer_list<std::pair<const char*, bool>> members) {
        x << " <objectgroup name=\"" << name << "\">\n";
        for (auto [key, cells] : members) {
            const JsonValue* list = file.object(root, key);
            if (!list) continue;
            for (auto& e : list->GetObject()) {
                std::vector<double> p;
                if (e.value.IsArray() && e.value.Size() == 2 && e.value[0].IsNumber() && e.value[1].IsNumber())
                    p = {e.value[0].GetDouble(), e.value[1].GetDouble()};
                // A bad point is reported and left out while the rest are still written, and the
                // whole run then counts as failed.
                if (p.size() != 2) {
                    file.error("point %s is not a pair", e.name.GetString());
                    ok = false;
                    continue;
                }
                // Cells name a tile (its centre); plain points are map points, y up.
                const double px = cells ? p[0] * g.tile + g.tile / 2.0 : p[0];
                // The tile map counts y downwards. Cell rows already count from the top, so only
                // map points are flipped. With tiles of 64 and 10 rows, cell [2, 3] lands at 160,
                // 224 and map point [100, 40] at 100, 600.
                const double py = cells ? p[1] * g.tile + g.tile / 2.0 : mapH - p[1];
                x << "  <object id=\"" << id++ << "\" name=\"" << xmlText(e.name.GetString()) << "\" x=\"" << fmt(px)
                  << "\" y=\"" << fmt(py) << "\">\n   <point/>\n  </object>\n";
            }
        }
        x << " </objectgroup>\n";
    };
    group("GameEventPoint", {{"eventPoints", true}, {"homePoints", false}});
    group("PatrolPoint", {{"patrolPoints", true}});
    x << "</map>\n";
    ok = pack.addText(tmx, x.str()) && ok;

    // The ground picture of the layout: half a pixel per point.
    const float s = static_cast<float>(g.tile) / 2;
    Picture ground(static_cast<int>(s) * g.columns, static_cast<int>(s) * g.rows);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) paintGround(ground, g, c, r, static_cast<float>(c) * s, static_cast<float>(r) * s, s);
    // This has to be in the pack before the loop over the layout's pictures. A sprite that names
    // it would otherwise get the plain round mark under the same path.
    ok = pack.add("game/p000_map/map_bg.png", encodePng(ground)) && ok;

    // The map layout.
    if (!layoutPath.empty()) {
        Writer w{file, pack, {}, {}, true};
        w.out << "{\"classname\":null,\"name\":null,\"designWidth\":1363,\"designHeight\":768,\"version\":\"1.2.0.1\","
              << "\"textures\":[],\"texturesPng\":[],\"widgetTree\":{\"classname\":\"Panel\",\"name\":\"p000_map\","
              << "\"children\":[";
        bool first = true;
        if (const JsonValue* nodes = file.array(root, "layoutNodes"))
            for (const JsonValue& n : nodes->GetArray()) {
                w.node(n, first);
                first = false;
            }
        // The root panel is as large as the map in points, with its anchor at the bottom left, so
        // the nodes directly in it use the same y-up points as "homePoints".
        w.out << "],\"options\":{\"classname\":\"Panel\",\"name\":\"p000_map\",\"x\":0,\"y\":0,\"width\":"
              << g.columns * g.tile << ",\"height\":" << mapH
              << ",\"anchorPointX\":0,\"anchorPointY\":0,\"scaleX\":1,\"scaleY\":1,\"rotation\":0,\"tag\":0,"
              << "\"visible\":true,\"ZOrder\":0,\"ignoreSize\":false}}";
        if (const JsonValue* anims = file.object(root, "layoutAnimations")) w.animations(*anims);
        w.out << "}\n";
        // A layout with a bad node is not added at all, as its text may lack parts.
        ok = w.ok && pack.addText(layoutPath, w.out.str()) && ok;
        // Many sprites can name the same picture. Sorting puts equal names side by side, which
        // std::unique needs, and makes the order of drawing independent of the order of the nodes.
        std::sort(w.pictures.begin(), w.pictures.end());
        w.pictures.erase(std::unique(w.pictures.begin(), w.pictures.end()), w.pictures.end());
        for (const std::string& pic : w.pictures)
            if (!pack.has(pic)) ok = pack.add(pic, encodePng(layoutPicture(pic))) && ok;
    }
    // The error count is checked as well, so an error reported through the file fails the run even
    // where no step cleared `ok`.
    return ok && file.errors() == 0;
}

} // namespace assetgen
