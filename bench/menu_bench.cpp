// Building the menu scene, one frame of it, and reading the chapter content.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/core/headless.h"
#include "content/chapters.h"
#include "engine/store/memory_store.h"
#include "menu/menu_manager_puzzle.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/pictures.h"
#include "scenes/scene_table.h"

namespace {

void BM_MenuSceneLoad(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    for (auto _ : state) runner.runtime.LoadSceneNow(Scenes::kMenuScene);
}
BENCHMARK(BM_MenuSceneLoad);

void BM_MenuFrame(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    runner.Frames(2);
    for (auto _ : state) runner.runtime.RunFrame(Engine::HeadlessRunner::kFrameSeconds);
}
BENCHMARK(BM_MenuFrame);

// The first menu load makes every picture of the chapters: one chapter's
// worth (11 level, locked and wall pictures), never seen before.
void BM_GenerateChapterPictures(benchmark::State& state) {
    static int chapter = 0;  // pictures are cached for good: a new name each time
    for (auto _ : state) {
        ++chapter;
        const std::string name = "Bench" + std::to_string(chapter);
        for (int i = 0; i < 11; ++i) {
            for (auto kind : {Scenes::PictureKind::Level, Scenes::PictureKind::Locked,
                              Scenes::PictureKind::Wall})
                benchmark::DoNotOptimize(Scenes::ChapterPicture(name, kind, i));
        }
    }
}
BENCHMARK(BM_GenerateChapterPictures)->Iterations(10)->Unit(benchmark::kMillisecond);

// Opening a chapter's level screen: the carousel rebuilt from the store
// (three levels unlocked) and its first frame.
void BM_OpenLevelScreen(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
    for (int i = 0; i < 3; ++i)
        runner.runtime.Prefs().SetInt(Kelvaro::Keys::ChapterLevels("Dogs", i * 3), i);
    runner.runtime.Prefs().SetInt(Kelvaro::Keys::Order("Dogs"), 3);
    Scenes::RegisterContent(runner.runtime);
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kMenuScene);
    runner.Frames(2);
    auto& manager = *runner.runtime.CurrentScene().FindAll<Kelvaro::MenuManagerPuzzle>().at(0);
    for (auto _ : state) {
        manager.ChapterSelector(0);
        runner.runtime.RunFrame(Engine::HeadlessRunner::kFrameSeconds);
        manager.Back();
    }
}
BENCHMARK(BM_OpenLevelScreen)->Unit(benchmark::kMicrosecond);

void BM_ParseChapterContent(benchmark::State& state) {
    std::ifstream file(Scenes::DefaultChapterFile());
    std::ostringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    for (auto _ : state) benchmark::DoNotOptimize(Scenes::ParseChapterTable(json));
}
BENCHMARK(BM_ParseChapterContent);

}  // namespace
