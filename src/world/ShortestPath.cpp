#include "world/ShortestPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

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
    uint32_t order;  // the order of its latest insertion into the open steps
    bool closed;
};

// Steps by map tile on maps of up to kTableTiles tiles: a table of every
// tile's step (-1 for none) by its place in the map's row-by-row order, made
// afresh for each search. (A start off the map has no place and is not kept:
// no step ever reaches it, as every neighbour lies on the map.)
class TileTable {
public:
    static constexpr size_t kTableTiles = size_t(1) << 14;

    explicit TileTable(const TiledMapHelper& map)
        : _columns(static_cast<uint32_t>(map.getColumns())),
          _steps(new int[static_cast<size_t>(map.getColumns()) * static_cast<size_t>(map.getRows())]) {
        // All bytes 0xff: -1 everywhere.
        std::memset(_steps.get(), 0xff,
                    static_cast<size_t>(map.getColumns()) * static_cast<size_t>(map.getRows()) * sizeof(int));
    }
    uint32_t placeOf(int column, int row) const {
        return static_cast<uint32_t>(row) * _columns + static_cast<uint32_t>(column);
    }
    int find(uint32_t place) const { return _steps[place]; }
    void add(uint32_t place, int step) { _steps[place] = step; }

private:
    uint32_t _columns;
    std::unique_ptr<int[]> _steps;
};

// Steps by map tile on larger maps: a hash index over the tile's place in
// the map's row-by-row order, Fibonacci hashing, linear probing, at most 7
// slots in 10 taken; it grows with the search, not with the map.
class StepIndex {
public:
    explicit StepIndex(const TiledMapHelper& map) : _columns(static_cast<uint32_t>(map.getColumns())) {
        resize(256);
    }
    uint32_t placeOf(int column, int row) const {
        return static_cast<uint32_t>(row) * _columns + static_cast<uint32_t>(column);
    }
    int find(uint32_t place) const {
        for (size_t i = slotOf(place);; i = (i + 1) & _mask) {
            const Slot& s = _slots[i];
            if (s.placeAfter == place + 1) return s.step;
            if (s.placeAfter == 0) return -1;
        }
    }
    void add(uint32_t place, int step) {
        if ((_count + 1) * 10 > _capacity * 7) grow();
        put(place, step);
        ++_count;
    }

private:
    // All bytes 0 is an empty slot (a map holds at most kMaxTilesPerLayer
    // tiles, so place + 1 never wraps).
    struct Slot {
        uint32_t placeAfter;  // place + 1; 0 for an empty slot
        int32_t step;
    };
    size_t slotOf(uint32_t place) const { return static_cast<size_t>((place * 0x9E3779B1u) >> _shift); }
    void put(uint32_t place, int step) {
        size_t i = slotOf(place);
        while (_slots[i].placeAfter != 0) i = (i + 1) & _mask;
        _slots[i] = Slot{place + 1, step};
    }
    void resize(size_t capacity) {
        _slots.reset(new Slot[capacity]);
        std::memset(_slots.get(), 0, capacity * sizeof(Slot));
        _capacity = capacity;
        _mask = capacity - 1;
        _shift = 32;
        for (size_t c = capacity; c > 1; c >>= 1) --_shift;
    }
    void grow() {
        std::unique_ptr<Slot[]> old = std::move(_slots);
        const size_t oldCapacity = _capacity;
        resize(oldCapacity * 2);
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].placeAfter != 0) put(old[i].placeAfter - 1, old[i].step);
    }
    uint32_t _columns;
    std::unique_ptr<Slot[]> _slots;
    size_t _capacity = 0;
    size_t _mask = 0;
    int _shift = 32;
    size_t _count = 0;
};

// The open steps, ordered by (F, insertion order): least F first, of equal F
// the latest inserted. Each F below kStackedF has a stack of its own (the
// latest insertion on top), found through an array by F; the lowest stack
// with an entry is taken, and as F may fall below the least taken so far (the
// estimate can exceed the cost left) the search for it starts again at the
// least F inserted since. F at or above kStackedF (only on maps far larger
// than a town) goes to a binary heap of (F, order) keys, taken when no stack
// holds an entry. An entry is stale once its step was inserted again (a newer
// order) or closed; the search skips those.
class OpenSteps {
public:
    static constexpr size_t kStackedF = size_t(1) << 16;

    OpenSteps() {
        _entries.reserve(256);
        _entries.push_back(Entry{-1, 0});  // orders count from 1
        _tops.resize(1024);
    }
    // Inserts a step; returns the insertion's order.
    uint32_t push(int f, int step) {
        const auto order = static_cast<uint32_t>(_entries.size());
        const auto at = static_cast<size_t>(f);
        if (at >= kStackedF) {
            _entries.push_back(Entry{step, 0});
            // A later order makes a smaller key.
            _heap.push_back((static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32) | (UINT32_MAX - order));
            std::push_heap(_heap.begin(), _heap.end(), std::greater<uint64_t>());
            return order;
        }
        if (at >= _tops.size()) _tops.resize(std::min(kStackedF, std::max(at + 1, _tops.size() * 2)), 0);
        _entries.push_back(Entry{step, _tops[at]});
        _tops[at] = order;
        ++_stacked;
        _least = std::min(_least, at);
        return order;
    }
    // The least entry's step and order; there must be one.
    std::pair<int, uint32_t> pop() {
        uint32_t order = 0;
        if (_stacked > 0) {
            while (_tops[_least] == 0) ++_least;
            order = _tops[_least];
            _tops[_least] = _entries[order].below;
            --_stacked;
        } else {
            std::pop_heap(_heap.begin(), _heap.end(), std::greater<uint64_t>());
            order = UINT32_MAX - static_cast<uint32_t>(_heap.back());
            _heap.pop_back();
        }
        return {_entries[order].step, order};
    }

private:
    struct Entry {
        int step;
        uint32_t below;  // the entry under it on its stack, 0 for none
    };
    std::vector<Entry> _entries;  // by order
    std::vector<uint32_t> _tops;  // by F: the latest entry on its stack, 0 for none
    size_t _stacked = 0;          // entries on the stacks
    size_t _least = SIZE_MAX;     // no stack below it holds an entry
    std::vector<uint64_t> _heap;  // F at or above kStackedF
};

template <class Index>
int searchWith(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile, PathWalker walker,
               std::vector<eng::Vec2>* tiles) {
    const int endColumn = static_cast<int>(endTile.x), endRow = static_cast<int>(endTile.y);
    // A townsperson reaches at most 1 + 20 x 8 steps; Zelly's searches grow.
    std::vector<Node> nodes;
    nodes.reserve(192);
    Index index(map);
    OpenSteps open;
    int openCount = 0;

    nodes.push_back(Node{truncClamped(startTile.x), truncClamped(startTile.y), 0, 0, -1, 0, false});
    if (map.isValidTileCoord(startTile)) index.add(index.placeOf(nodes[0].column, nodes[0].row), 0);
    nodes[0].order = open.push(0, 0);
    ++openCount;
    GiveUp giveUp(walker, computeHScore(startTile, endTile));

    for (int k = 1;; ++k) {
        int current = -1;
        while (current < 0) {
            const auto [id, order] = open.pop();
            const Node& n = nodes[static_cast<size_t>(id)];
            if (!n.closed && n.order == order) current = id;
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
            const uint32_t place = index.placeOf(p.column, p.row);
            const int found = index.find(place);
            if (found < 0) {
                const int h = hScoreOfCells(p.column, p.row, endColumn, endRow);
                const int id = static_cast<int>(nodes.size());
                nodes.push_back(Node{p.column, p.row, g, h, current, 0, false});
                index.add(place, id);
                nodes.back().order = open.push(g + h, id);
                ++openCount;
            } else {
                Node& s = nodes[static_cast<size_t>(found)];
                if (s.closed || g >= s.g) continue;
                // Cheaper now: inserted again, its first parent kept.
                s.g = g;
                s.order = open.push(g + s.h, found);
            }
        }
        if (giveUp.after(k, cur.h)) return 2;
        if (openCount == 0) return 2;
    }
}

int searchFast(const TiledMapHelper& map, const eng::Vec2& startTile, const eng::Vec2& endTile, PathWalker walker,
               std::vector<eng::Vec2>* tiles) {
    const size_t tileCount = static_cast<size_t>(map.getColumns()) * static_cast<size_t>(map.getRows());
    return tileCount <= TileTable::kTableTiles ? searchWith<TileTable>(map, startTile, endTile, walker, tiles)
                                               : searchWith<StepIndex>(map, startTile, endTile, walker, tiles);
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
