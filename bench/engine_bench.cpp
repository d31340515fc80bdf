// One frame of a scene with a few hundred objects, a ray cast into it, and
// an object's path among many siblings.
#include <benchmark/benchmark.h>

#include "engine/core/headless.h"

namespace {

class Spinner final : public Engine::ComponentOf<Spinner, Engine::Behaviour> {
public:
    static const char* KindName() { return "Spinner"; }
    void OnFixedStep() override { GetTransform().RotateAroundWorldAxis({0, 1, 0}, 1); }
    void OnFrame() override {
        const Engine::Vec3 position = GetTransform().Position();
        GetTransform().SetPosition(Engine::MoveTowards(position, {0, 5, 0}, 0.001f));
    }
};

void BuildCrowd(Engine::Scene& scene, int count) {
    auto& camera = scene.CreateObject("camera");
    camera.AddComponent<Engine::Camera>();
    camera.GetTransform().localPosition = {0, 2, -12};
    for (int i = 0; i < count; ++i) {
        auto& object = scene.CreateObject("ring" + std::to_string(i));
        object.GetTransform().localPosition = {static_cast<float>(i % 20) - 10,
                                               static_cast<float>(i / 20) * 0.5f, 0};
        object.AddComponent<Engine::CylinderCollider>().radius = 0.4f;
        object.AddComponent<Engine::Renderer>();
        object.AddComponent<Spinner>();
        object.AddChild("face").AddComponent<Engine::Renderer>();
    }
}

void BM_FrameOfCrowdedScene(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    const int count = static_cast<int>(state.range(0));
    runner.runtime.RegisterScene(0, [count](Engine::Scene& scene) { BuildCrowd(scene, count); });
    runner.runtime.LoadSceneNow(0);
    runner.Frames(2);
    for (auto _ : state) runner.runtime.RunFrame(Engine::HeadlessRunner::kFrameSeconds);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOfCrowdedScene)->Arg(100)->Arg(300);

void BM_RaycastThroughScreen(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    const int count = static_cast<int>(state.range(0));
    runner.runtime.RegisterScene(0, [count](Engine::Scene& scene) { BuildCrowd(scene, count); });
    runner.runtime.LoadSceneNow(0);
    runner.Frames(1);
    const Engine::Ray ray = runner.runtime.ScreenPointToRay(runner.runtime.ScreenSize() / 2.0f);
    for (auto _ : state) benchmark::DoNotOptimize(runner.runtime.Raycast(ray));
    state.SetComplexityN(count);
}
// 50 to 1,000 colliders; the fit shows the growth.
BENCHMARK(BM_RaycastThroughScreen)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Complexity();

// Path() of one object at a time among `count` siblings under one parent,
// five names repeated (so every path carries its "[k]"), asked in turn.
void BM_PathAmongSiblings(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    const int count = static_cast<int>(state.range(0));
    runner.runtime.RegisterScene(0, [count](Engine::Scene& scene) {
        auto& board = scene.CreateObject("Board");
        for (int i = 0; i < count; ++i)
            board.AddChild("Ring" + std::to_string(i % 5)).AddChild("Picture");
    });
    runner.runtime.LoadSceneNow(0);
    const Engine::GameObject& board = *runner.runtime.CurrentScene().Roots().at(0);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.Child(next)->Child(0)->Path());
        next = next + 1 < board.ChildCount() ? next + 1 : 0;
    }
    state.SetComplexityN(count);
}
// 50 to 1,000 siblings; the fit shows the growth per call.
BENCHMARK(BM_PathAmongSiblings)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Complexity();

}  // namespace
