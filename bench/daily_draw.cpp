// One day's draw of events (GameManager::initNewDay on a later day: the
// candidates, the draw with its ties, the building rule, the townspeople
// search, the points, the characters, the three writes of the stored
// cooldowns and the first-day flag), day after day so the cooldowns move as
// in play, over a small town map with the event points of every type.
// Its peer is a plain loop making the same number of rand() calls (measured
// on the draw first) and the same list sorts (the 19 candidates by cooldown,
// the day's events by their number of townspeople) on plain structs.
// Reports microseconds per day and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/WorldSeam.h"
#include "core/WorldStandIns.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

std::string assetsDir() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../assets";
}

// Event points of every type (the map file's numbers of them: a few each).
class BenchTownMap : public TownTileMap {
public:
    BenchTownMap() {
        const std::pair<const char*, int> types[] = {{"tree", 4}, {"build", 9}, {"farm", 2},
                                                     {"car", 4},  {"wharf", 2}, {"null", 8}};
        float x = 0;
        for (const auto& [type, n] : types)
            for (int k = 1; k <= n; ++k) _points[type].push_back({k, {x += 64, 300.0f + float(k)}});
    }
    bool initTmxData(const std::string&) override { return true; }
    void resetBuidingList() override {}
    std::vector<GameEventPoint> getGameEventPointList(const std::string& type) const override {
        auto it = _points.find(type);
        return it == _points.end() ? std::vector<GameEventPoint>{} : it->second;
    }
    eng::Vec2 getTiledNearPatrolPoint(const eng::Vec2& p) const override { return {p.x / 64, p.y / 64}; }

private:
    std::map<std::string, std::vector<GameEventPoint>> _points;
};

struct Town {
    BenchTownMap map;
    StandInServices world{&map};
    std::filesystem::path store;
    GameManager* gm = nullptr;
    Town() {
        store = std::filesystem::temp_directory_path() / ("zelly-bench-draw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(store);
        eng::FileUtils::getInstance()->setSearchPaths({assetsDir()});
        eng::UserDefault::setStorePath(store.string());
        setWorldServices(&world);
        gm = GameManager::getInstance();
        gm->initCommon();
        Common::saveListByKey(GameManager::kBuildKey, {1, 0, 3, 0, 0, 0, 0, 0, 0});
        eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, false);
    }
    ~Town() {
        GameManager::destroy();
        eng::AutoreleasePool::current()->clear();
        setWorldServices(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(store, ignored);
    }
    void day(unsigned seed) {
        std::srand(seed);
        gm->initNewDay();
        eng::AutoreleasePool::current()->clear();
    }
};

// The rand() calls of one day's draw: the generator's position after it.
double randCallsPerDay(Town& town, int days) {
    long long calls = 0;
    for (int d = 0; d < days; ++d) {
        const unsigned seed = 1000u + unsigned(d);
        town.day(seed);
        const int next = std::rand();
        std::srand(seed);
        long long n = 0;
        while (std::rand() != next && n < 10000000) ++n;
        calls += n;
    }
    return double(calls) / days;
}

void BM_DailyDraw(benchmark::State& state) {
    Town town;
    unsigned seed = 1;
    for (auto _ : state) town.day(seed++);
    state.counters["events"] = double(town.gm->getGameEventList().size());
}
BENCHMARK(BM_DailyDraw)->Arg(1)->Unit(benchmark::kMicrosecond);

struct PlainEvent {
    int game, cd;
    std::vector<int> models;
};

void BM_PlainDraw(benchmark::State& state) {
    double perDay = 0;
    {
        Town town;
        perDay = randCallsPerDay(town, 200);
    }
    const long long calls = (long long)(perDay + 0.5);
    std::vector<int> cds(19);
    unsigned seed = 1;
    for (auto _ : state) {
        std::srand(seed++);
        long long made = 0;
        std::vector<PlainEvent> candidates;
        for (int n = 1; n <= 19; ++n) {
            PlainEvent e{n, cds[size_t(n - 1)], std::vector<int>(size_t(3 + n % 5))};
            for (int& m : e.models) m = std::rand() % 7 + 1, ++made;
            candidates.push_back(std::move(e));
        }
        for (; made < calls; ++made) benchmark::DoNotOptimize(std::rand());
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PlainEvent& a, const PlainEvent& b) { return a.cd < b.cd; });
        std::vector<PlainEvent> today(candidates.begin(), candidates.begin() + 5);
        std::stable_sort(today.begin(), today.end(),
                         [](const PlainEvent& a, const PlainEvent& b) { return a.models.size() < b.models.size(); });
        for (int n = 0; n < 19; ++n) cds[size_t(n)] = (cds[size_t(n)] + 1) % 5;
        benchmark::DoNotOptimize(today.data());
    }
    state.counters["rand_calls"] = double(calls);
}
BENCHMARK(BM_PlainDraw)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, {{"BM_DailyDraw", "BM_PlainDraw", "day", true}});
}
