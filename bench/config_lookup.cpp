// Lookups in the configuration tables: 10,000 random keys per iteration, with
// the per-lookup language check of the table pattern. Reports ns per lookup.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "config/ConfigLanguageSetting.h"
#include "config/MessageTemplate.h"
#include "config/SoundTemplate.h"
#include "BenchSupport.h"
#include "engine/platform/FileUtils.h"

namespace {

// The key list is built to this length and the counters multiply by it, so both must keep using
// this one constant for the time per lookup to come out right.
constexpr int kLookups = 10000;

// Built from the source path the compiler was given, not from where the program is started.
std::string assetsDir() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../assets";
}

// Random keys drawn from the table, with one in ten absent.
template <typename Row>
std::vector<std::string> randomKeys(const std::string& missingPrefix) {
    // The table has to be filled before its keys are copied out of mapdata below.
    Row::InitData();
    std::vector<std::string> all;
    for (const auto& entry : ConfigDataTemplate<Row>::mapdata) all.push_back(entry.first);
    // The fixed seed gives the same sequence of picks in every run, so that runs over the same
    // table can be compared.
    std::mt19937 rng(42);
    std::vector<std::string> keys;
    keys.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i) {
        // Indices 9, 19, ... 9999 take the missing prefix: 1,000 misses to 9,000 picks from the
        // table. The index in the suffix keeps the missing keys distinct; the picks may repeat.
        if (i % 10 == 9) keys.push_back(missingPrefix + std::to_string(i));
        else keys.push_back(all[rng() % all.size()]);
    }
    return keys;
}

void BM_SoundKeyLookup(benchmark::State& state) {
    std::vector<std::string> keys = randomKeys<SoundTemplate>("Zelly:missing_");
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) found += SoundTemplate::getRow(key) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
    // A rate divides the lookups by the measured time, and the inversion turns that into seconds
    // per lookup: 100 iterations in 0.2 s are 1,000,000 lookups, so 2e-7, or 200 ns.
    state.counters["ns_per_lookup"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLookups,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoundKeyLookup)->Unit(benchmark::kMicrosecond);

void BM_HasSoundKey(benchmark::State& state) {
    std::vector<std::string> keys = randomKeys<SoundTemplate>("Zelly:missing_");
    size_t found = 0;
    for (auto _ : state) {
        // The bool adds 0 or 1, which gives each call's result a use that DoNotOptimize then keeps
        // alive after the loop.
        for (const std::string& key : keys) found += SoundTemplate::hasSoundKey(key);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["ns_per_lookup"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLookups,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HasSoundKey)->Unit(benchmark::kMicrosecond);

void BM_MessageKeyLookup(benchmark::State& state) {
    // Set before randomKeys, whose InitData loads the message table from under this folder.
    eng::FileUtils::getInstance()->setSearchPaths({assetsDir()});
    std::vector<std::string> keys = randomKeys<MessageTemplate>("zelly:missing_");
    if (ConfigDataTemplate<MessageTemplate>::mapdata.empty()) {
        state.SkipWithError("message table is empty: assets/configXml not found");
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) found += MessageTemplate::getRow(key) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["ns_per_lookup"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLookups,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageKeyLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

// No pairs are passed, so the plain table is printed without ratios.
int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
