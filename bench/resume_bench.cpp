// The cost per move of keeping the level in progress in the store: the
// record is encoded and only its changed words are written, then the
// frame's commit makes them durable. Compare with a bare one-key commit.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "board/saved_position.h"
#include "bench_store_dir.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Kelvaro::SavedPosition;

using Bench::Quiet;
using BenchDir = Bench::StoreDir;

// A 5-tower board of 4 colours in 3 rows, quarter turns, freshly laid out.
SavedPosition Dealt() {
    SavedPosition p;
    p.numberOfColumns = 5;
    p.numberOfColors = 4;
    p.numberOfRows = 3;
    p.rotationAngle = 90;
    p.mechanics = 1;
    p.money = 1.5f;
    p.ringsPerColor = 3;
    p.towerColor = {0, 1, 2, 3, -1};
    for (int k = 0; k < 12; ++k) p.rings.push_back({k % 5, k / 5, k % 4});
    return p;
}

// One legal move of the top ring of one tower to another with room.
void PlayAMove(SavedPosition& p, std::mt19937& random) {
    std::vector<int> height(static_cast<size_t>(p.numberOfColumns), 0);
    for (const auto& cell : p.rings) ++height[static_cast<size_t>(cell.column)];
    for (;;) {
        const int from = static_cast<int>(random() % 5), to = static_cast<int>(random() % 5);
        if (from == to || height[static_cast<size_t>(from)] == 0 ||
            height[static_cast<size_t>(to)] == p.numberOfRows)
            continue;
        for (size_t k = 0; k < p.rings.size(); ++k) {
            SavedPosition::Cell& cell = p.rings[k];
            if (cell.column != from || cell.row != height[static_cast<size_t>(from)] - 1) continue;
            p.history.push_back({static_cast<int>(k), cell});
            cell = {to, height[static_cast<size_t>(to)], (cell.counter + 1) % 4};
            ++p.moveCount;
            return;
        }
    }
}

SavedPosition AfterMoves(int moves) {
    std::mt19937 random(7);
    SavedPosition p = Dealt();
    for (int i = 0; i < moves; ++i) PlayAMove(p, random);
    return p;
}

// A move and its undo, alternately, after `range(0)` moves: what the board
// hands the store at each landing and each undo, without the commit.
void BM_SavePositionPerMove(benchmark::State& state) {
    Engine::MemoryPreferencesStore store;
    const SavedPosition before = AfterMoves(static_cast<int>(state.range(0)));
    SavedPosition after = before;
    std::mt19937 random(3);
    PlayAMove(after, random);
    Kelvaro::StorePosition(store, before);
    bool forth = true;
    for (auto _ : state) {
        Kelvaro::StorePosition(store, forth ? after : before);
        forth = !forth;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePositionPerMove)->Arg(0)->Arg(40)->Arg(400);

// The same with the frame's commit to the SQLite file.
void BM_SavePositionPerMoveOnDisk(benchmark::State& state) {
    BenchDir dir;
    Engine::SqlitePreferencesStore store(dir.Db().string(), Quiet);
    const SavedPosition before = AfterMoves(static_cast<int>(state.range(0)));
    SavedPosition after = before;
    std::mt19937 random(3);
    PlayAMove(after, random);
    Kelvaro::StorePosition(store, before);
    store.Commit();
    bool forth = true;
    for (auto _ : state) {
        Kelvaro::StorePosition(store, forth ? after : before);
        store.Commit();
        forth = !forth;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePositionPerMoveOnDisk)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

// The baseline a frame pays for any save: one key written and committed.
void BM_CommitOfOneKey(benchmark::State& state) {
    BenchDir dir;
    Engine::SqlitePreferencesStore store(dir.Db().string(), Quiet);
    int value = 0;
    for (auto _ : state) {
        store.SetInt("money", ++value);
        store.Commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitOfOneKey)->Unit(benchmark::kMicrosecond);

// Reading and checking a record at start-up.
void BM_LoadStoredPosition(benchmark::State& state) {
    Engine::MemoryPreferencesStore store;
    Kelvaro::StorePosition(store, AfterMoves(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(Kelvaro::LoadStoredPosition(store));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadStoredPosition)->Arg(40)->Arg(400);

}  // namespace
