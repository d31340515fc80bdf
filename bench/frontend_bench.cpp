// The front end's CPU work outside GL: mixing a buffer of sound (with the
// music composed in it), laying out text, and making the board's meshes.
#include <benchmark/benchmark.h>

#include "engine/core/meshes.h"

#ifdef RINGFOLIO_HAS_FRONTEND
#include "frontend/audio.h"
#include "frontend/font.h"
#include "frontend/placeholders.h"
#include "scenes/music_composer.h"
#endif

namespace {

void BM_MakeRingAndBands(benchmark::State& state) {
    const Engine::RingShape shape;
    for (auto _ : state) {
        auto ring = Engine::MakeRing(shape);
        benchmark::DoNotOptimize(ring);
        for (int slice = 0; slice < 3; ++slice) {
            auto band = Engine::MakeRingBand(shape, slice, 3);
            benchmark::DoNotOptimize(band);
        }
    }
}
BENCHMARK(BM_MakeRingAndBands);

#ifdef RINGFOLIO_HAS_FRONTEND
// One device buffer (1024 stereo frames) with music and a few effects at once.
void BM_MixBuffer(benchmark::State& state) {
    Frontend::Mixer mixer(48000, 2);
    const auto music = Frontend::MakeTone(Frontend::Tone::MusicLoop);
    const auto lift = Frontend::MakeTone(Frontend::Tone::Lift);
    mixer.Play(*music, 1, true, "Music");
    for (int i = 0; i < state.range(0); ++i) mixer.Play(*lift, 1, true, "Sound");
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBuffer)->Arg(0)->Arg(8);

// The same buffer with the first shipped track composed as it plays: what
// the sound device's callback does for the music.
void BM_MixBufferComposedMusic(benchmark::State& state) {
    Frontend::Mixer mixer(48000, 2);
    const auto music = Scenes::ComposedMusicClip(1203, 96);
    mixer.Play(*music, 1, true, "Music");
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBufferComposedMusic)->Unit(benchmark::kMicrosecond);

// A wrapped paragraph with its glyphs already in the atlas, as every frame sees it.
void BM_LayoutParagraph(benchmark::State& state) {
    auto font = Frontend::Font::Load(Frontend::kDefaultFontPath);
    if (!font) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    const std::string text =
        "Tap the top ring of a tower, then tap a marker to send it there. Stand every colour "
        "on one tower, in picture order.";
    for (auto _ : state) {
        auto quads = font->Layout(text, 28, {0, 0, 500, 400}, Engine::Text::Align::Center);
        benchmark::DoNotOptimize(quads);
    }
}
BENCHMARK(BM_LayoutParagraph);
#endif

}  // namespace
