// The map characters' path search on the pack's town map (40 x 24 tiles),
// 1,000 seeded random queries a side:
//  - Zelly: between any two walkable tiles;
//  - a townsperson: to a walkable tile within a patrol hop (squared tile
//    distance at most 39), as the patrol asks;
// beside Boost.Graph's astar_search on the same grid (an edge from every tile
// to each walkable neighbour the game's rule gives, 10 straight, 14 diagonal)
// with an admissible octile estimate and a visitor that stops at the goal,
// and beside the plain-list form of our search. Before the table: for every
// query both answer, our path's cost against Boost's optimal cost (ours may
// be longer: a step reached again more cheaply keeps its first parent, the
// estimate ignores diagonals, and the give-up rules end some searches).
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/GameManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "world/ShortestPath.h"
#include "world/TiledMapHelper.h"

namespace {

using eng::Vec2;
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct Query {
    Vec2 from, to;  // map positions (tile centres)
    Vertex start, goal;
};

struct Town {
    TiledMapHelper* map = nullptr;
    std::vector<Query> zelly, townsperson;
    std::unique_ptr<Graph> graph;  // held by pointer: Boost's graph copies are not wanted
    bool ready = false;
};

Vertex vertexOf(const TiledMapHelper& map, const Vec2& tile) {
    return static_cast<Vertex>(tile.y) * static_cast<Vertex>(map.getColumns()) + static_cast<Vertex>(tile.x);
}

Town makeTown() {
    Town town;
    const std::string here = std::filesystem::path(__FILE__).lexically_normal().string();
    eng::FileUtils::getInstance()->setSearchPaths({here.substr(0, here.rfind('/')) + "/../assets"});
    // A store of its own: every crossing open, no buildings.
    char folder[] = "/tmp/zelly-bench-path-XXXXXX";
    if (mkdtemp(folder)) eng::UserDefault::setStorePath(folder);
    town.map = TiledMapHelper::getInstance();
    if (!town.map->initTmxData(GameManager::kTileMapPath)) return town;
    const TiledMapHelper& map = *town.map;
    const int columns = map.getColumns(), rows = map.getRows();
    town.graph = std::make_unique<Graph>(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TiledMapHelper::Cell next[8];
            const int n = map.walkableNeighbours(c, r, next);
            for (int i = 0; i < n; ++i) {
                const int cost = next[i].column == c || next[i].row == r ? kPathStraightCost : kPathDiagonalCost;
                boost::add_edge(vertexOf(map, Vec2(float(c), float(r))),
                                vertexOf(map, Vec2(float(next[i].column), float(next[i].row))), cost, *town.graph);
            }
        }
    const std::vector<Vec2> free = map.getFreeList();
    std::mt19937 rng(1363768);
    std::uniform_int_distribution<size_t> pick(0, free.size() - 1);
    auto query = [&](const Vec2& a, const Vec2& b) {
        return Query{map.positionForTileCoord(a), map.positionForTileCoord(b), vertexOf(map, a), vertexOf(map, b)};
    };
    while (town.zelly.size() < 1000) {
        const Vec2 a = free[pick(rng)], b = free[pick(rng)];
        if (a != b) town.zelly.push_back(query(a, b));
    }
    while (town.townsperson.size() < 1000) {
        const Vec2 a = free[pick(rng)], b = free[pick(rng)];
        const float dx = a.x - b.x, dy = a.y - b.y;
        if (a != b && dx * dx + dy * dy <= float(TiledMapHelper::kPatrolNeighbourDistance))
            town.townsperson.push_back(query(a, b));
    }
    town.ready = true;
    return town;
}

Town& town() {
    static Town t = makeTown();
    return t;
}

// --- Boost's search -------------------------------------------------------------------------

struct FoundGoal {};

class StopAtGoal : public boost::default_astar_visitor {
public:
    explicit StopAtGoal(Vertex goal) : _goal(goal) {}
    void examine_vertex(Vertex u, const Graph&) const {
        if (u == _goal) throw FoundGoal();
    }

private:
    Vertex _goal;
};

// 10 per straight and 14 per diagonal tile of the best unblocked walk: never more than the cost.
class Octile : public boost::astar_heuristic<Graph, int> {
public:
    Octile(int columns, Vertex goal)
        : _columns(columns), _goalColumn(int(goal % Vertex(columns))), _goalRow(int(goal / Vertex(columns))) {}
    int operator()(Vertex v) const {
        const int dx = std::abs(int(v % Vertex(_columns)) - _goalColumn), dy = std::abs(int(v / Vertex(_columns)) - _goalRow);
        return kPathStraightCost * std::max(dx, dy) + (kPathDiagonalCost - kPathStraightCost) * std::min(dx, dy);
    }

private:
    int _columns, _goalColumn, _goalRow;
};

// The maps of one search, made once and reused (Boost initialises them per search).
struct BoostMaps {
    std::vector<Vertex> predecessor;
    std::vector<int> distance, rank;
    std::vector<boost::default_color_type> colour;
    explicit BoostMaps(size_t n) : predecessor(n), distance(n), rank(n), colour(n) {}
};

// The optimal cost, or -1 when the goal cannot be reached.
int boostCost(const Town& t, const Query& q, BoostMaps& m) {
    const auto index = boost::get(boost::vertex_index, *t.graph);
    try {
        boost::astar_search(
            *t.graph, q.start, Octile(t.map->getColumns(), q.goal),
            boost::predecessor_map(boost::make_iterator_property_map(m.predecessor.begin(), index))
                .distance_map(boost::make_iterator_property_map(m.distance.begin(), index))
                .rank_map(boost::make_iterator_property_map(m.rank.begin(), index))
                .color_map(boost::make_iterator_property_map(m.colour.begin(), index))
                .visitor(StopAtGoal(q.goal)));
    } catch (const FoundGoal&) {
        return m.distance[q.goal];
    }
    return -1;
}

int ourCost(const Town& t, const Query& q, const PathSearchResult& r) {
    int cost = 0;
    Vec2 at = t.map->tileCoordForPosition(q.from);
    for (const Vec2& next : r.tiles) {
        cost += computeGScore(at, next);
        at = next;
    }
    return cost;
}

const std::vector<Query>& queriesOf(PathWalker walker) {
    return walker == PathWalker::Zelly ? town().zelly : town().townsperson;
}

void reportCosts(const char* name, PathWalker walker) {
    Town& t = town();
    BoostMaps maps(boost::num_vertices(*t.graph));
    int both = 0, longer = 0, oursOnly = 0, boostOnly = 0, neither = 0, worst = 0;
    double excess = 0, worstShare = 0;
    for (const Query& q : queriesOf(walker)) {
        const PathSearchResult ours = findShortestPath(*t.map, q.from, q.to, walker);
        const int best = boostCost(t, q, maps);
        const bool found = ours.result == 1;
        if (!found) {
            (best >= 0 ? boostOnly : neither) += 1;
            continue;
        }
        if (best < 0) {
            ++oursOnly;
            continue;
        }
        ++both;
        const int cost = ourCost(t, q, ours);
        if (cost > best) {
            ++longer;
            excess += double(cost - best) / best;
            worst = std::max(worst, cost - best);
            worstShare = std::max(worstShare, double(cost - best) / best);
        }
    }
    std::printf("%s: %zu queries; both found %d; ours longer in %d (%.1f%%), by %.1f%% on average when longer, "
                "at most %d (%.1f%%); given up by ours but found by Boost %d; found by neither %d; ours only %d\n",
                name, queriesOf(walker).size(), both, longer, both ? 100.0 * longer / both : 0.0,
                longer ? 100.0 * excess / longer : 0.0, worst, 100.0 * worstShare, boostOnly, neither, oursOnly);
}

// --- the benchmarks (the argument is the number of queries) ---------------------------------

void runOurs(benchmark::State& state, PathWalker walker, bool plainLists) {
    if (!town().ready) return state.SkipWithError("the pack's town map did not load");
    const std::vector<Query>& queries = queriesOf(walker);
    const size_t n = std::min(queries.size(), size_t(state.range(0)));
    for (auto _ : state)
        for (size_t i = 0; i < n; ++i) {
            const PathSearchResult r =
                plainLists ? findShortestPathPlainLists(*town().map, queries[i].from, queries[i].to, walker)
                           : findShortestPath(*town().map, queries[i].from, queries[i].to, walker);
            benchmark::DoNotOptimize(r.result);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void runBoost(benchmark::State& state, PathWalker walker) {
    if (!town().ready) return state.SkipWithError("the pack's town map did not load");
    const std::vector<Query>& queries = queriesOf(walker);
    const size_t n = std::min(queries.size(), size_t(state.range(0)));
    BoostMaps maps(boost::num_vertices(*town().graph));
    for (auto _ : state)
        for (size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(boostCost(town(), queries[i], maps));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_ZellyPath(benchmark::State& s) { runOurs(s, PathWalker::Zelly, false); }
void BM_ZellyPathPlainLists(benchmark::State& s) { runOurs(s, PathWalker::Zelly, true); }
void BM_ZellyPathBoost(benchmark::State& s) { runBoost(s, PathWalker::Zelly); }
void BM_TownspersonPath(benchmark::State& s) { runOurs(s, PathWalker::Townsperson, false); }
void BM_TownspersonPathPlainLists(benchmark::State& s) { runOurs(s, PathWalker::Townsperson, true); }
void BM_TownspersonPathBoost(benchmark::State& s) { runBoost(s, PathWalker::Townsperson); }

BENCHMARK(BM_ZellyPath)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZellyPathPlainLists)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZellyPathBoost)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownspersonPath)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownspersonPathPlainLists)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownspersonPathBoost)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    registerGameLibraries();
    if (town().ready) {
        reportCosts("Zelly", PathWalker::Zelly);
        reportCosts("townsperson", PathWalker::Townsperson);
    }
    return bench::runBenchmarks(argc, argv,
                                {{"BM_ZellyPath", "BM_ZellyPathBoost", "query", true},
                                 {"BM_TownspersonPath", "BM_TownspersonPathBoost", "query", true},
                                 {"BM_ZellyPath", "BM_ZellyPathPlainLists", "query", true},
                                 {"BM_TownspersonPath", "BM_TownspersonPathPlainLists", "query", true}});
}
