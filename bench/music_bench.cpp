// Composing the background music while it plays: the block the mixer pulls
// from inside the sound device's callback (or between the page's frames), a
// bar, a whole track, and drawing a track's score when its clip is made.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scenes/music_composer.h"

namespace {

// The first shipped track.
constexpr std::uint32_t kSeed = 1203;
constexpr int kSeconds = 96;

// Reads the track `samples` at a time, all the way through, and starts it
// again (untimed) when it ends; each iteration is one read.
void ComposeInBlocks(benchmark::State& state, std::size_t samples) {
    const auto score = Scenes::ScoreTrack(kSeed, kSeconds);
    auto music = std::make_unique<Scenes::ComposedMusic>(score);
    std::vector<float> block(samples);
    std::int64_t at = 0;
    for (auto _ : state) {
        if (at >= score->length) {
            state.PauseTiming();
            music = std::make_unique<Scenes::ComposedMusic>(score);
            at = 0;
            state.ResumeTiming();
        }
        music->Read(block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
        at += static_cast<std::int64_t>(samples);
    }
    state.counters["audio_ms"] = 1000.0 * static_cast<double>(samples) / Scenes::kMusicSampleRate;
}

// The mixer's block: 32 ms of music.
void BM_ComposeMusicBlock(benchmark::State& state) { ComposeInBlocks(state, 1024); }
BENCHMARK(BM_ComposeMusicBlock)->Unit(benchmark::kMicrosecond);

// One bar at the slowest tempo (64 beats a minute): 3.75 s of music.
void BM_ComposeMusicBar(benchmark::State& state) {
    ComposeInBlocks(state, 3 * Scenes::kMusicSampleRate * 5 / 4);
}
BENCHMARK(BM_ComposeMusicBar)->Unit(benchmark::kMillisecond);

void BM_ComposeWholeTrack(benchmark::State& state) {
    for (auto _ : state) {
        auto samples = Scenes::ComposeTrack(kSeed, kSeconds);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_ComposeWholeTrack)->Unit(benchmark::kMillisecond);

void BM_ScoreTrack(benchmark::State& state) {
    for (auto _ : state) {
        auto score = Scenes::ScoreTrack(kSeed, kSeconds);
        benchmark::DoNotOptimize(score.get());
    }
}
BENCHMARK(BM_ScoreTrack)->Unit(benchmark::kMicrosecond);

}  // namespace
