#include "world/ShortestPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "world/TileMath.h"
#include "world/TiledMapHelper.h"

// --- steps and their lists -------------------------------------------------------------

ShortestPathStep* ShortestPathStep::createWithPosition(const eng::Vec2& tile) {
    auto* step = new ShortestPathStep();
    step->_position = tile;
    step->autorelease();
    return step;
}

std::string ShortestPathStep::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "pos=[%.0f;%.0f]  g=%d  h=%d  f=%d", static_cast<double>(getPosition().x),
                  static_cast<double>(getPosition().y), getGScore(), getHScore(), getFScore());
    return text;
}

void insertInOpenSteps(ShortestPathSteps& open, ShortestPathStep* step) {
    const int f = step->getFScore();
    auto at = std::find_if(open.begin(), open.end(), [f](const ShortestPathStep* s) { return s->getFScore() >= f; });
    open.insert(at, step);
}

int getStepIndex(const ShortestPathSteps& list, const eng::Vec2& tile) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->getPosition() == tile) return static_cast<int>(i);
    return -1;
}

int getStepIndex(const ShortestPathSteps& list, const ShortestPathStep* step) {
    return step ? getStepIndex(list, step->getPosition()) : -1;
}

// --- scores and the near free tile --------------------------------------------------------

int computeHScore(const eng::Vec2& from, const eng::Vec2& to) {
    const double d = std::fabs(static_cast<double>(to.x) - from.x) + std::fabs(static_cast<double>(to.y) - from.y);
    return truncClamped(d * kPathHeuristicFactor);
}

int computeGScore(const eng::Vec2& from, const eng::Vec2& to) {
    return from.x == to.x || from.y == to.y ? kPathStraightCost : kPathDiagonalCost;
}

namespace {
// The whole numbers from `from` toward `to`, both included, that lie in
// [0, size): first, last and the step; false when none does.
bool clampedRun(double from, double to, int size, long long* first, long long* last, int* step) {
    if (!std::isfinite(from) || !std::isfinite(to) || size <= 0) return false;
    const double hi = size - 1;
    *step = to >= from ? 1 : -1;
    const double a = std::clamp(from, 0.0, hi), b = std::clamp(to, 0.0, hi);
    // A run that lies wholly off one side of the map visits nothing.
    if ((*step > 0 && (from > hi || to < 0)) || (*step < 0 && (from < 0 || to > hi))) return false;
    *first = static_cast<long long>(a);
    *last = static_cast<long long>(b);
    return true;
}
} // namespace

eng::Vec2 findNearFreeCoord(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile) {
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int dx = 1, dy = 1;
    if (!clampedRun(endTile.x, startTile.x, map.getColumns(), &x0, &x1, &dx) ||
        !clampedRun(endTile.y, startTile.y, map.getRows(), &y0, &y1, &dy))
        return eng::Vec2(-1, -1);
    for (long long x = x0;; x += dx) {
        for (long long y = y0;; y += dy) {
            if (map.isFreeCell(static_cast<int>(x), static_cast<int>(y)))
                return eng::Vec2(static_cast<float>(x), static_cast<float>(y));
            if (y == y1) break;
        }
        if (x == x1) break;
    }
    return eng::Vec2(-1, -1);
}

// --- the search's frame ---------------------------------------------------------------------

namespace {
// Everything before the search itself: the start and end tiles, the
// same-tile and off-map answers and the move of a blocked target. True when
// a search is to run between *start and *end.
bool prepareSearch(const TiledMapHelper& map, const eng::Vec2& fromPosition, PathSearchResult* r,
                   eng::Vec2* start, eng::Vec2* end) {
    r->result = 2;
    r->tiles.clear();
    *start = map.tileCoordForPosition(fromPosition);
    *end = map.tileCoordForPosition(r->targetPosition);
    // One move of the target at most: its near tile is walkable, unless a map
    // of fractional tile sizes puts the tile's centre on another tile.
    for (int moved = 0;; ++moved) {
        if (*start == *end) {
            r->result = 0;
            return false;
        }
        if (!map.isValidTileCoord(*end)) return false;
        if (map.isFreeAtTileCoord(*end)) return true;
        if (moved > 0) return false;
        const eng::Vec2 near = findNearFreeCoord(map, *start, *end);
        if (near == eng::Vec2(-1, -1)) return false;
        r->targetPosition = map.positionForTileCoord(near);
        *end = map.tileCoordForPosition(r->targetPosition);
    }
}

// The give-up rules, asked after each iteration. `h` is the estimate of the
// step just taken.
class GiveUp {
public:
    GiveUp(PathWalker walker, int h0) : _zelly(walker == PathWalker::Zelly), _h0(h0) {}
    bool after(int iteration, int h) {
        if (!_zelly) return iteration > kTownspersonSearchLimit;
        if (h <= _h0) ++_closer;
        else ++_farther;
        return _farther > _closer && iteration > kZellySearchThreshold;
    }

private:
    bool _zelly;
    int _h0;
    int _closer = 0, _farther = 0;
};

// The estimate between whole cells (as computeHScore, without floats).
inline int hScoreOfCells(long long c0, long long r0, long long c1, long long r1) {
    const long long d = (c0 > c1 ? c0 - c1 : c1 - c0) + (r0 > r1 ? r0 - r1 : r1 - r0);
    return d > INT32_MAX / kPathHeuristicFactor ? INT32_MAX : static_cast<int>(d * kPathHeuristicFactor);
}

// --- the fast search -----------------------------------------------------------------------------

struct Node {
    int column, row;
    int g, h;
    int parent;      // index, -1 for the start
    uint32_t order;  // the insertion counter of its latest entry in the open heap
    bool closed;
};

// Steps by tile: open addressing over (column, row), linear probing.
class StepIndex {
public:
    explicit StepIndex(size_t capacity) { resize(capacity); }
    int find(int column, int row) const {
        const uint64_t key = keyOf(column, row);
        for (size_t i = slotOf(key);; i = (i + 1) & _mask) {
            if (_values[i] < 0) return -1;
            if (_keys[i] == key) return _values[i];
        }
    }
    void add(int column, int row, int value) {
        if ((_count + 1) * 2 > _values.size()) grow();
        put(keyOf(column, row), value);
        ++_count;
    }

private:
    static uint64_t keyOf(int column, int row) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) | static_cast<uint32_t>(row);
    }
    size_t slotOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift); }
    void put(uint64_t key, int value) {
        size_t i = slotOf(key);
        while (_values[i] >= 0) i = (i + 1) & _mask;
        _keys[i] = key;
        _values[i] = value;
    }
    void resize(size_t capacity) {
        _keys.assign(capacity, 0);
        _values.assign(capacity, -1);
        _mask = capacity - 1;
        _shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --_shift;
    }
    void grow() {
        std::vector<uint64_t> keys = std::move(_keys);
        std::vector<int32_t> values = std::move(_values);
        resize(values.size() * 2);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] >= 0) put(keys[i], values[i]);
    }
    std::vector<uint64_t> _keys;
    std::vector<int32_t> _values;  // -1: empty
    size_t _mask = 0;
    int _shift = 64;
    size_t _count = 0;
};

// An entry of the open heap; stale once its node was inserted again or closed.
struct OpenEntry {
    int f;
    uint32_t order;
    int node;
};
// The heap's top is the least F, of equal F the latest inserted.
inline bool comesLater(const OpenEntry& a, const OpenEntry& b) {
    return a.f > b.f || (a.f == b.f && a.order < b.order);
}

int searchFast(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile, PathWalker walker,
               std::vector<eng::Vec2>* tiles) {
    const int endColumn = static_cast<int>(endTile.x), endRow = static_cast<int>(endTile.y);
    // A townsperson reaches at most 1 + 20 x 8 steps.
    std::vector<Node> nodes;
    nodes.reserve(walker == PathWalker::Townsperson ? 192 : 512);
    StepIndex index(walker == PathWalker::Townsperson ? 512 : 1024);
    std::vector<OpenEntry> open;
    open.reserve(256);
    uint32_t counter = 0;
    int openCount = 0;

    nodes.push_back(Node{truncClamped(startTile.x), truncClamped(startTile.y), 0, 0, -1, ++counter, false});
    index.add(nodes[0].column, nodes[0].row, 0);
    open.push_back(OpenEntry{0, counter, 0});
    ++openCount;
    GiveUp giveUp(walker, computeHScore(startTile, endTile));

    for (int k = 1;; ++k) {
        int current = -1;
        while (current < 0) {
            std::pop_heap(open.begin(), open.end(), comesLater);
            const OpenEntry top = open.back();
            open.pop_back();
            const Node& n = nodes[static_cast<size_t>(top.node)];
            if (!n.closed && n.order == top.order) current = top.node;
        }
        nodes[static_cast<size_t>(current)].closed = true;
        --openCount;
        const Node cur = nodes[static_cast<size_t>(current)];
        if (cur.column == endColumn && cur.row == endRow) {
            tiles->clear();
            for (int i = current; nodes[static_cast<size_t>(i)].parent >= 0; i = nodes[static_cast<size_t>(i)].parent)
                tiles->emplace_back(static_cast<float>(nodes[static_cast<size_t>(i)].column),
                                    static_cast<float>(nodes[static_cast<size_t>(i)].row));
            std::reverse(tiles->begin(), tiles->end());
            return tiles->empty() ? 2 : 1;
        }
        TiledMapHelper::Cell next[8];
        const int count = map.walkableNeighbours(cur.column, cur.row, next);
        for (int i = 0; i < count; ++i) {
            const TiledMapHelper::Cell p = next[i];
            const int g = cur.g + (p.column == cur.column || p.row == cur.row ? kPathStraightCost : kPathDiagonalCost);
            const int found = index.find(p.column, p.row);
            if (found < 0) {
                const int h = hScoreOfCells(p.column, p.row, endColumn, endRow);
                const int id = static_cast<int>(nodes.size());
                nodes.push_back(Node{p.column, p.row, g, h, current, ++counter, false});
                index.add(p.column, p.row, id);
                open.push_back(OpenEntry{g + h, counter, id});
                std::push_heap(open.begin(), open.end(), comesLater);
                ++openCount;
            } else {
                Node& s = nodes[static_cast<size_t>(found)];
                if (s.closed || g >= s.g) continue;
                // Cheaper now: inserted again, its first parent kept.
                s.g = g;
                s.order = ++counter;
                open.push_back(OpenEntry{g + s.h, counter, found});
                std::push_heap(open.begin(), open.end(), comesLater);
            }
        }
        if (giveUp.after(k, cur.h)) return 2;
        if (openCount == 0) return 2;
    }
}

// --- the reference search over plain lists ----------------------------------------------------------

int searchPlainLists(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile,
                     PathWalker walker, std::vector<eng::Vec2>* tiles) {
    ShortestPathSteps open, closed;
    auto finish = [&](int result) {
        for (ShortestPathStep* s : open) s->release();
        for (ShortestPathStep* s : closed) s->release();
        return result;
    };
    // Each list holds the one reference a new step is made with.
    auto newStep = [](const eng::Vec2& tile) {
        ShortestPathStep* s = ShortestPathStep::createWithPosition(tile);
        s->retain();
        return s;
    };
    insertInOpenSteps(open, newStep(startTile));
    GiveUp giveUp(walker, computeHScore(startTile, endTile));
    for (int k = 1;; ++k) {
        ShortestPathStep* current = open.front();
        closed.push_back(current);
        open.erase(open.begin());
        if (current->getPosition() == endTile) {
            tiles->clear();
            for (ShortestPathStep* s = current; s->getParent(); s = s->getParent())
                tiles->insert(tiles->begin(), s->getPosition());
            return finish(tiles->empty() ? 2 : 1);
        }
        for (const eng::Vec2& p : map.getWalkableTileCoord(current->getPosition())) {
            if (getStepIndex(closed, p) >= 0) continue;
            const int g = current->getGScore() + computeGScore(current->getPosition(), p);
            const int at = getStepIndex(open, p);
            if (at < 0) {
                ShortestPathStep* s = newStep(p);
                s->setParent(current);
                s->setGScore(g);
                s->setHScore(computeHScore(p, endTile));
                insertInOpenSteps(open, s);
            } else if (g < open[static_cast<size_t>(at)]->getGScore()) {
                ShortestPathStep* s = open[static_cast<size_t>(at)];
                open.erase(open.begin() + at);
                s->setGScore(g);
                insertInOpenSteps(open, s);
            }
        }
        if (giveUp.after(k, current->getHScore())) return finish(2);
        if (open.empty()) return finish(2);
    }
}

template <class Search>
PathSearchResult runSearch(const TiledMapHelper& map, const eng::Vec2& fromPosition, const eng::Vec2& targetPosition,
                           PathWalker walker, Search search) {
    PathSearchResult r;
    r.targetPosition = targetPosition;
    eng::Vec2 start, end;
    if (prepareSearch(map, fromPosition, &r, &start, &end)) r.result = search(map, start, end, walker, &r.tiles);
    if (r.result != 1) r.tiles.clear();
    return r;
}
} // namespace

PathSearchResult findShortestPath(const TiledMapHelper& map, const eng::Vec2& fromPosition,
                                  const eng::Vec2& targetPosition, PathWalker walker) {
    return runSearch(map, fromPosition, targetPosition, walker, searchFast);
}

PathSearchResult findShortestPathPlainLists(const TiledMapHelper& map, const eng::Vec2& fromPosition,
                                            const eng::Vec2& targetPosition, PathWalker walker) {
    return runSearch(map, fromPosition, targetPosition, walker, searchPlainLists);
}
