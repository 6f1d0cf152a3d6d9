/*
 * Builds small tile maps from rows of text and hands them to the map helper through a real file on
 * disk. A test fills in a TownText, whose xml() turns rows, objects and switches into a complete
 * TMX document. WorldTest::load() writes that text into a temporary folder and has the shared
 * TiledMapHelper instance read it back. Rows and tile size have to be set before objects are
 * placed by tile, because their positions are worked out at once.
 */
#pragma once
// The world tests' fixture and small town maps written as text.
//
// A map is drawn as rows of characters, row 0 at the top:
//   '.' walkable ("00")   '#' wall ("10")   '1'..'4' crossing areas "01".."04"
//   'o' a tile with properties but no "FREE"   'n' a tile without properties
//   ' ' no tile
// Objects are placed by map position (origin bottom left, y up) and written
// into the file as the editor writes them (y down).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "engine/math/Math.h"
#include "engine/platform/UserDefault.h"
#include "support/ConfigFixture.h"
#include "support/TestFiles.h"
#include "world/TiledMapHelper.h"

namespace worldtest {

struct MapObject {
    std::string name;
    float x, y;  // map position, y up
};

struct TownText {
    std::vector<std::string> rows;
    int tileWidth = 64, tileHeight = 64;
    std::vector<MapObject> events, patrol;
    bool withMeta = true, withEventGroup = true, withPatrolGroup = true;

    // The first row sets the width for the whole map, so all rows need the same length; otherwise
    // the CSV holds a different number of tiles than width times height.
    int columns() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }

    // Each result is the tile's id in the tileset plus one, since firstgid is 1. Zero means no
    // tile in TMX, so a blank and an unknown character both leave the cell empty.
    static int gidOf(char c) {
        switch (c) {
        case '.': return 1;
        case '#': return 2;
        case '1': return 3;
        case '2': return 4;
        case '3': return 5;
        case '4': return 6;
        case 'o': return 7;
        case 'n': return 8;
        default: return 0;
        }
    }

    std::string xml() const {
        const int cols = columns(), nrows = static_cast<int>(rows.size());
        const float height = static_cast<float>(nrows * tileHeight);
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.2\" orientation=\"orthogonal\" width=\"" +
                        std::to_string(cols) + "\" height=\"" + std::to_string(nrows) + "\" tilewidth=\"" +
                        std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n";
        s += " <tileset firstgid=\"1\" name=\"meta\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" +
             std::to_string(tileHeight) + "\" tilecount=\"8\" columns=\"8\">\n";
        // Indexed by tile id, which is gid minus one: '1' gives gid 3, so id 2 and the value "01".
        const char* freeOfId[] = {"00", "10", "01", "02", "03", "04"};
        for (int id = 0; id < 6; ++id)
            s += "  <tile id=\"" + std::to_string(id) + "\"><properties><property name=\"FREE\" value=\"" +
                 freeOfId[id] + "\"/></properties></tile>\n";
        // Id 6 is the 'o' tile. Id 7, the 'n' tile, gets no entry and therefore has no properties.
        s += "  <tile id=\"6\"><properties><property name=\"ground\" value=\"grass\"/></properties></tile>\n";
        s += " </tileset>\n";
        s += " <layer name=\"Bg\" width=\"" + std::to_string(cols) + "\" height=\"" + std::to_string(nrows) +
             "\">\n  <data encoding=\"csv\">\n";
        for (int i = 0; i < cols * nrows; ++i) s += (i ? ",8" : "8");
        s += "\n  </data>\n </layer>\n";
        if (withMeta) {
            s += " <layer name=\"Meta\" width=\"" + std::to_string(cols) + "\" height=\"" + std::to_string(nrows) +
                 "\">\n  <data encoding=\"csv\">\n";
            // The flag spans all rows, so a comma also separates the last tile of one row from the
            // first of the next.
            bool first = true;
            for (const std::string& r : rows)
                for (char c : r) {
                    s += (first ? "" : ",") + std::to_string(gidOf(c));
                    first = false;
                }
            s += "\n  </data>\n </layer>\n";
        }
        // Flips y against the map height: with three rows of 64 the height is 192, and an object
        // at y 160 is written as 32.
        auto group = [&](const char* name, const std::vector<MapObject>& objects) {
            s += std::string(" <objectgroup name=\"") + name + "\">\n";
            for (const MapObject& o : objects)
                s += "  <object name=\"" + o.name + "\" x=\"" + number(o.x) + "\" y=\"" + number(height - o.y) +
                     "\"><point/></object>\n";
            s += " </objectgroup>\n";
        };
        // A cleared switch leaves the group out altogether, while an empty list still writes a
        // group without objects.
        if (withEventGroup) group("GameEventPoint", events);
        if (withPatrolGroup) group("PatrolPoint", patrol);
        return s + "</map>\n";
    }

    static std::string number(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
        return b;
    }

    // The centre of a tile as a map position (for placing objects on tiles).
    eng::Vec2 centre(int column, int row) const {
        // With three rows of 64 by 64 tiles, column 1 in row 0 gives x = 64 + 32 = 96 and y = 192
        // - 32 = 160. Halving is in whole numbers, so an odd tile size rounds down.
        return eng::Vec2(static_cast<float>(column * tileWidth + tileWidth / 2),
                         static_cast<float>((static_cast<int>(rows.size()) - row) * tileHeight - tileHeight / 2));
    }
    void addPatrol(const std::string& name, int column, int row) {
        const eng::Vec2 c = centre(column, row);
        patrol.push_back({name, c.x, c.y});
    }
    void addEvent(const std::string& name, int column, int row) {
        const eng::Vec2 c = centre(column, row);
        events.push_back({name, c.x, c.y});
    }
};

class WorldTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        _maps = std::make_unique<testsupport::TempFolder>("world-maps");
    }

    // Writes the map and loads it into the helper.
    bool load(const TownText& town, const std::string& name = "town.tmx") {
        const std::string path = _maps->path() + name;
        // The stream is a temporary, closed at the end of this statement, so the text is flushed
        // before the helper opens the file.
        std::ofstream(path, std::ios::binary) << town.xml();
        return helper()->initTmxData(path);
    }
    static TiledMapHelper* helper() { return TiledMapHelper::getInstance(); }
    // Loads the pack's town map.
    static bool loadPackTown() { return helper()->initTmxData(GameManager::kTileMapPath); }
    static void storeBool(const char* key, bool value) { eng::UserDefault::getInstance()->setBoolForKey(key, value); }
    static void storeText(const char* key, const std::string& text) {
        eng::UserDefault::getInstance()->setStringForKey(key, text);
    }
    // Valid only after SetUp(), which creates the folder.
    const testsupport::TempFolder& maps() const { return *_maps; }

private:
    std::unique_ptr<testsupport::TempFolder> _maps;
};

using Tiles = std::vector<eng::Vec2>;

} // namespace worldtest

namespace eng {
// Placed in the namespace of Vec2 so that GoogleTest finds it by argument-dependent lookup and
// prints coordinates when a comparison fails.
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
} // namespace eng
