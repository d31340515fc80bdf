// Reads must cost no more than a map lookup (the camera reads its key every
// frame); a commit costs what the file system's sync costs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_store_dir.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

using Bench::Quiet;
using BenchDir = Bench::StoreDir;

// About what a player with three chapters bought has in the store.
void FillLikeAGame(Engine::PreferencesStore& store) {
    // Three chapters of 30 levels with four keys each give 360 ints; the float below makes 361
    // entries.
    for (const char* chapter : {"Dogs", "SprayPaints", "Letters"}) {
        for (int level = 0; level < 30; ++level) {
            const std::string number = std::to_string(level);
            store.SetInt(std::string("chapter") + chapter + "Levels" + number, level);
            store.SetInt(std::string("easyStars") + chapter + number, 3);
            store.SetInt(std::string("hardStars") + chapter + number, 2);
            store.SetInt(std::string("isEasyCompleted") + chapter + number, 1);
        }
    }
    store.SetFloat("cameraSensitivity", 0.4f);
}

// Filling and committing happen before the timed loop, so the loop measures reads alone. Both keys
// it reads were written by FillLikeAGame, so neither read falls back to a default.
template <typename Store>
void ReadOneKey(benchmark::State& state, Store& store) {
    FillLikeAGame(store);
    store.Commit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetFloat("cameraSensitivity", 1));
        benchmark::DoNotOptimize(store.GetInt("easyStarsSprayPaints17"));
    }
    // Each pass does two reads, so the items rate counts single reads, not passes.
    state.SetItemsProcessed(2 * state.iterations());
}

void BM_MemoryStoreRead(benchmark::State& state) {
    Engine::MemoryPreferencesStore store;
    ReadOneKey(state, store);
}
BENCHMARK(BM_MemoryStoreRead);

void BM_SqliteStoreRead(benchmark::State& state) {
    // Declared before the store, so the store is destroyed first, while the directory object still
    // exists.
    BenchDir dir;
    Engine::SqlitePreferencesStore store(dir.Db(), Quiet);
    ReadOneKey(state, store);
}
BENCHMARK(BM_SqliteStoreRead);

void BM_SqliteStoreCommitTenWrites(benchmark::State& state) {
    BenchDir dir;
    Engine::SqlitePreferencesStore store(dir.Db(), Quiet);
    FillLikeAGame(store);
    // Commits the fill here, so that the first timed commit carries only its own ten writes.
    store.Commit();
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) keys.push_back("easyStarsDogs" + std::to_string(i));
    int value = 0;
    for (auto _ : state) {
        // The counter runs on across passes (1 to 10, then 11 to 20), so a key never gets the
        // value it already holds. The keys exist from the fill, so these are overwrites.
        for (const auto& key : keys) store.SetInt(key, ++value);
        store.Commit();
    }
}
// Time spent waiting for the disk is not CPU time, so the wall clock is what counts here.
BENCHMARK(BM_SqliteStoreCommitTenWrites)->UseRealTime();

void BM_SqliteStoreCommitNothingQueued(benchmark::State& state) {
    BenchDir dir;
    Engine::SqlitePreferencesStore store(dir.Db(), Quiet);
    FillLikeAGame(store);
    store.Commit();
    for (auto _ : state) store.Commit();
}
BENCHMARK(BM_SqliteStoreCommitNothingQueued);

}  // namespace
