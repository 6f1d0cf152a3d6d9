// The town tile map of the pack, read with the engine's tile-map reader and
// walked the way the game walks it: tile conversions, walkable neighbours, the townsfolk's A*
// search with its limit of 20 steps, the patrol graph of neighbours within a
// squared tile distance of 39, event and home points, and the four crossing
// areas that open and close routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ResourceNames.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace {

using Tile = std::pair<int, int>;  // column, row (row 0 at the top)

struct TownMap {
    int cols = 0, rows = 0, tw = 0, th = 0;
    std::vector<std::string> free;  // FREE of each Meta tile, row by row
    std::map<int, std::string> freeOfGid;
    std::map<std::string, bool> layerVisible;
    // Objects by name: map points of the engine's space (y up).
    std::map<std::string, std::pair<float, float>> events, patrol;  // map points, y up
    std::set<std::string> closed;  // crossing areas closed ("01".."04")

    // Read with the engine's tile-map reader, as the game reads it.
    bool load(const std::string& path, std::string& error) {
        std::ifstream in(path, std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<eng::TMXMapInfo> info = eng::TMXMapInfo::parseXML(xml, path);
        if (!info) return (error = "the engine does not read the map"), false;
        cols = static_cast<int>(info->mapSize.width);
        rows = static_cast<int>(info->mapSize.height);
        tw = static_cast<int>(info->tileSize.width);
        th = static_cast<int>(info->tileSize.height);
        for (const auto& [gid, props] : info->tileProperties) {
            auto it = props.find("FREE");
            if (it != props.end()) freeOfGid[static_cast<int>(gid)] = it->second.asString();
        }
        for (const eng::TMXLayerInfo& l : info->layers) {
            layerVisible[l.name] = l.visible;
            if (l.name != "Meta") continue;
            if (l.columns != cols || l.rows != rows) return (error = "Meta is not the map's size"), false;
            for (uint32_t gid : l.tiles) {
                auto it = freeOfGid.find(static_cast<int>(gid & eng::kTMXFlippedMask));
                free.push_back(it == freeOfGid.end() ? "" : it->second);
            }
        }
        if (static_cast<int>(free.size()) != cols * rows) return (error = "no Meta layer of the map's size"), false;
        for (const eng::TMXObjectGroupInfo& g : info->objectGroups) {
            auto& into = g.name == "PatrolPoint" ? patrol : events;
            for (const eng::Value& v : g.objects) {
                const eng::ValueMap& o = v.asValueMap();
                auto field = [&](const char* k) { auto it = o.find(k); return it == o.end() ? eng::Value() : it->second; };
                into[field("name").asString()] = {field("x").asFloat(), field("y").asFloat()};
            }
        }
        return true;
    }

    // As the game converts (positions truncated, rows from the top).
    Tile tileOf(std::pair<float, float> p) const {
        const int a = static_cast<int>(p.first), b = static_cast<int>(static_cast<float>(rows * th) - p.second);
        if (a < 0 || b < 0) return {-1, -1};
        return {a / tw, b / th};
    }
    bool valid(Tile t) const { return t.first >= 0 && t.first < cols && t.second >= 0 && t.second < rows; }
    const std::string& freeAt(Tile t) const { return free[static_cast<size_t>(t.second * cols + t.first)]; }
    bool walkable(Tile t) const {
        if (!valid(t)) return false;
        const std::string& f = freeAt(t);
        if (f == "00") return true;
        return f.size() == 2 && f[0] == '0' && f != "00" && !closed.count(f);  // an open crossing
    }
    // Walkable neighbours in the game's order; a diagonal needs one of its two sides.
    std::vector<Tile> neighbours(Tile t) const {
        std::vector<Tile> out;
        const auto [x, y] = t;
        const bool up = walkable({x, y - 1}), left = walkable({x - 1, y}), down = walkable({x, y + 1}),
                   right = walkable({x + 1, y});
        if (up) out.push_back({x, y - 1});
        if (left) out.push_back({x - 1, y});
        if (down) out.push_back({x, y + 1});
        if (right) out.push_back({x + 1, y});
        if ((up || left) && walkable({x - 1, y - 1})) out.push_back({x - 1, y - 1});
        if ((down || left) && walkable({x - 1, y + 1})) out.push_back({x - 1, y + 1});
        if ((up || right) && walkable({x + 1, y - 1})) out.push_back({x + 1, y - 1});
        if ((down || right) && walkable({x + 1, y + 1})) out.push_back({x + 1, y + 1});
        return out;
    }

    // The townsfolk's search: true when it finds the end within its limit.
    bool townsfolkPath(Tile start, Tile end) const {
        if (start == end) return true;
        if (!walkable(end)) return false;
        struct Step {
            Tile pos;
            int g, h;
        };
        std::vector<Step> open{{start, 0, 0}}, closedSteps;
        auto h = [&](Tile a) { return (std::abs(end.first - a.first) + std::abs(end.second - a.second)) * 10; };
        auto insert = [&](Step s) {
            auto it = std::find_if(open.begin(), open.end(), [&](const Step& o) { return o.g + o.h >= s.g + s.h; });
            open.insert(it, s);
        };
        for (int k = 1;; ++k) {
            const Step current = open.front();
            closedSteps.push_back(current);
            open.erase(open.begin());
            if (current.pos == end) return true;
            for (Tile p : neighbours(current.pos)) {
                if (std::any_of(closedSteps.begin(), closedSteps.end(), [&](const Step& s) { return s.pos == p; })) continue;
                const int cost = p.first == current.pos.first || p.second == current.pos.second ? 10 : 14;
                auto it = std::find_if(open.begin(), open.end(), [&](const Step& s) { return s.pos == p; });
                if (it == open.end()) {
                    insert({p, current.g + cost, h(p)});
                } else if (current.g + cost < it->g) {
                    Step s = *it;
                    s.g = current.g + cost;
                    open.erase(it);
                    insert(s);
                }
            }
            if (k > 19) return false;
            if (open.empty()) return false;
        }
    }

    // Steps of the shortest walk over walkable tiles; -1 when there is none.
    int distance(Tile a, Tile b) const {
        std::map<Tile, int> seen{{a, 0}};
        std::deque<Tile> todo{a};
        while (!todo.empty()) {
            const Tile t = todo.front();
            todo.pop_front();
            if (t == b) return seen[t];
            for (Tile n : neighbours(t))
                if (seen.emplace(n, seen[t] + 1).second) todo.push_back(n);
        }
        return -1;
    }

    static int squared(Tile a, Tile b) {
        const int dx = a.first - b.first, dy = a.second - b.second;
        return dx * dx + dy * dy;
    }

    // The patrol graph: present points p01..p40, the first of a tile kept.
    std::map<Tile, std::vector<Tile>> graph() const {
        std::vector<Tile> points;
        std::map<Tile, std::vector<Tile>> g;
        for (int i = 1; i <= res::townmap::kMaxPatrolPoints; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "p%02d", i);
            auto it = patrol.find(name);
            if (it != patrol.end()) points.push_back(tileOf(it->second));
        }
        for (Tile p : points) {
            if (g.count(p)) continue;
            std::vector<Tile>& n = g[p];
            for (Tile q : points)
                if (q != p && squared(p, q) <= res::townmap::kPatrolNeighbourDistance) n.push_back(q);
        }
        return g;
    }

    Tile nearestPatrol(Tile t) const {
        Tile best{0, 0};
        int d = 1000;
        for (const auto& [k, n] : graph())
            if (squared(k, t) < d) {
                d = squared(k, t);
                best = k;
            }
        return best;
    }
};

class TownMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(map.load(std::string(ZELLY_ASSETS_DIR) + "/" + std::string(res::townmap::kFile), error)) << error;
    }
    TownMap map;
};

TEST_F(TownMapTest, LayersIdsAndSizeThatTheGameFixes) {
    EXPECT_GT(map.cols * map.tw, 1363);
    EXPECT_GT(map.rows * map.th, 768);
    ASSERT_TRUE(map.layerVisible.count("Meta"));
    ASSERT_TRUE(map.layerVisible.count("Bg"));
    EXPECT_FALSE(map.layerVisible["Bg"]);
    EXPECT_EQ(map.freeOfGid[res::townmap::kWalkableGid], res::townmap::kFreeWalkable);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(map.freeOfGid[res::townmap::kFirstAreaGid + i], res::townmap::kCrossingAreas[i]);
    for (const std::string& f : map.free) EXPECT_FALSE(f.empty()) << "a Meta tile without FREE";
    for (std::string_view area : res::townmap::kCrossingAreas)
        EXPECT_GT(std::count(map.free.begin(), map.free.end(), std::string(area)), 0) << "no tiles of area " << area;
}

TEST_F(TownMapTest, PatrolGraphIsConnectedAndEveryEdgeIsWalkedWithinTheTownsfolksLimit) {
    const auto graph = map.graph();
    ASSERT_GE(graph.size(), 10u);
    for (const auto& [p, n] : graph) {
        SCOPED_TRACE(testing::Message() << "patrol tile " << p.first << "," << p.second);
        EXPECT_TRUE(map.walkable(p));
        // A single neighbour would make the patrol draw its last point for ever.
        EXPECT_GE(n.size(), 2u);
        for (Tile q : n) EXPECT_TRUE(map.townsfolkPath(p, q)) << "to " << q.first << "," << q.second;
    }
    // Every patrol point reaches every other along the graph's edges.
    std::set<Tile> seen{graph.begin()->first};
    std::deque<Tile> todo{graph.begin()->first};
    while (!todo.empty()) {
        const Tile t = todo.front();
        todo.pop_front();
        for (Tile q : graph.at(t))
            if (seen.insert(q).second) todo.push_back(q);
    }
    EXPECT_EQ(seen.size(), graph.size());
    for (const auto& [p, n] : graph) EXPECT_GE(map.distance(graph.begin()->first, p), 0);
}

TEST_F(TownMapTest, EventPointsOfEveryTypeForFiveEventsADayNearThePatrol) {
    std::set<Tile> used;
    const auto graph = map.graph();
    for (const res::townmap::EventPointType& type : res::townmap::kEventPointTypes) {
        int n = 0;
        for (;; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%.*s_%02d", static_cast<int>(type.type.size()), type.type.data(), n + 1);
            auto it = map.events.find(name);
            if (it == map.events.end()) break;
            SCOPED_TRACE(name);
            const Tile t = map.tileOf(it->second);
            EXPECT_TRUE(map.walkable(t));
            EXPECT_TRUE(used.insert(t).second) << "two event points on one tile";
            // The helped townsperson walks from here to a neighbour of the
            // nearest patrol point.
            const Tile near = map.nearestPatrol(t);
            ASSERT_NE(near, Tile(0, 0));
            const auto& next = graph.at(near);
            EXPECT_TRUE(std::any_of(next.begin(), next.end(), [&](Tile q) { return map.townsfolkPath(t, q); }));
        }
        EXPECT_GE(n, type.least) << type.type;
    }
}

TEST_F(TownMapTest, HomePointsLieOnTheWalkableTown) {
    const Tile anyPatrol = map.graph().begin()->first;
    for (std::string_view name : res::townmap::kHomePoints) {
        auto it = map.events.find(std::string(name));
        ASSERT_NE(it, map.events.end()) << name;
        const Tile t = map.tileOf(it->second);
        ASSERT_TRUE(map.valid(t)) << name;
        if (name == "zellyMain_02") continue;  // inside the door
        EXPECT_TRUE(map.walkable(t)) << name;
        EXPECT_GE(map.distance(anyPatrol, t), 0) << name;
    }
}

// Each crossing cuts the patrol route across it; with one crossing closed the
// town stays connected by a detour; both road blocks closed (a train) part the
// north from the south, both bridges closed the west from the east, and with
// all four closed each quarter of the town is on its own.
TEST_F(TownMapTest, CrossingsCutTheirRoutesAndForceADetour) {
    const auto graph = map.graph();
    const Tile first = graph.begin()->first;
    for (std::string_view a : res::townmap::kCrossingAreas) {
        SCOPED_TRACE(std::string(a));
        std::vector<std::pair<Tile, Tile>> cut;
        map.closed = {std::string(a)};
        for (const auto& [p, n] : graph)
            for (Tile q : n)
                if (!map.townsfolkPath(p, q)) cut.emplace_back(p, q);
        ASSERT_FALSE(cut.empty()) << "closing the crossing cuts no patrol route";
        for (const auto& [p, n] : graph) EXPECT_GE(map.distance(first, p), 0) << "a closed crossing strands a point";
        const auto [p, q] = cut.front();
        const int around = map.distance(p, q);
        map.closed.clear();
        const int across = map.distance(p, q);
        EXPECT_GT(around, 3 * across) << "the detour is no detour";
    }
    auto parts = [&](std::set<std::string> closed) {
        map.closed = std::move(closed);
        std::set<int> groups;
        std::map<Tile, int> group;
        for (const auto& [p, n] : graph) {
            int g = -1;
            for (const auto& [q, gq] : group)
                if (map.distance(p, q) >= 0) g = gq;
            if (g < 0) g = static_cast<int>(groups.size());
            group[p] = g;
            groups.insert(g);
        }
        map.closed.clear();
        return groups.size();
    };
    EXPECT_EQ(parts({"01", "02"}), 2u);
    EXPECT_EQ(parts({"03", "04"}), 2u);
    EXPECT_EQ(parts({"01", "02", "03", "04"}), 4u);
}

} // namespace
