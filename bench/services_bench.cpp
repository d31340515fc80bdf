// Outside services: the delivery queue's cost per callback, and a frame of
// the menu with and without a simulated video over it.
#include <benchmark/benchmark.h>

#include "engine/core/headless.h"
#include "engine/services/simulated_services.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace {

void DeliveryRoundTrip(benchmark::State& state) {
    Engine::DeliveryQueue queue;
    const int count = static_cast<int>(state.range(0));
    int runs = 0;
    double now = 0;
    for (auto _ : state) {
        // Delays cycle through 0, 0.01 and 0.02, so a batch of 100 mixes 34 immediate callbacks
        // with 33 of each later kind.
        for (int i = 0; i < count; ++i) queue.Post([&runs] { ++runs; }, (i % 3) * 0.01);
        // A step of 1 per round dwarfs the longest delay, 0.02.
        now += 1;
        queue.RunDue(now);
    }
    benchmark::DoNotOptimize(runs);
    // Counts callbacks rather than rounds, so the rates for 1 and 100 compare directly.
    state.SetItemsProcessed(state.iterations() * count);
}

void MenuFrame(benchmark::State& state, bool videoShowing) {
    Engine::HeadlessRunner runner;
    Engine::SimulatedServiceOptions options;
    options.videoSeconds = 1e6;  // stays up for the whole run
    options.loadSeconds = 0.1;
    auto services = Engine::InstallSimulatedServices(runner.runtime, options);
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    // These frames run before the timed loop, so start-up and the simulated load stay out of the
    // measurement.
    runner.Frames(30);
    if (videoShowing) {
        auto* button = runner.runtime.CurrentScene().Find("Canvas/MainScreen/VideoOfferButton");
        if (button == nullptr || !runner.Tap(*button) || !services.ads->Showing()) {
            // Once an error is set, the loop below runs no iterations, so an idle menu is never
            // reported as VideoShowing.
            state.SkipWithError("no video showing");
        }
    }
    for (auto _ : state) runner.Frames(1);
}

}  // namespace

BENCHMARK(DeliveryRoundTrip)->Arg(1)->Arg(100);
BENCHMARK_CAPTURE(MenuFrame, Idle, false);
BENCHMARK_CAPTURE(MenuFrame, VideoShowing, true);
