#include <cstdio>
#include <string>

#include "app/options.h"

#ifdef RINGFOLIO_HAS_FRONTEND
#include <fstream>
#include <memory>

#include "engine/automation_recording.h"
#include "engine/data_dir.h"
#include "engine/engine_settings.h"
#include "frontend/app.h"
#include "frontend/demo_scene.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#endif

namespace App {

#ifdef RINGFOLIO_HAS_FRONTEND
namespace {
constexpr const char* kBenchPuzzle = "columns=5,colors=3";
}  // namespace

// --replay with --screenshot: the recording's input events, each queued
// before its frame, so a picture can show any screen a player reaches.
std::optional<std::string> ReplayInputInto(const std::string& file, Frontend::Options& window,
                                           std::uint64_t& seed) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot open the recording '" + file + "'";
    auto recording = std::make_shared<Engine::Automation::Recording>();
    if (auto error = Engine::Automation::ReadRecording(in, *recording)) {
        return "the recording '" + file + "' is not usable: " + *error;
    }
    for (const auto& entry : recording->entries) {
        if (!entry.input) return "the recording '" + file + "' has commands; a picture replays input only";
    }
    seed = recording->seed;
    window.beforeFrame = [recording](Engine::Runtime& runtime, int frame) {
        for (const auto& entry : recording->entries) {
            if (entry.frame == frame) runtime.QueueInput(*entry.input);
        }
    };
    return std::nullopt;
}

int RunWindow(const Options& options) {
    Frontend::Options window;
    std::uint64_t seed = options.seed;
    if (!options.replayFile.empty()) {
        if (options.screenshotFile.empty()) {
            std::fputs("ringfolio: --replay needs --headless or --screenshot\n", stderr);
            return 2;
        }
        if (auto error = ReplayInputInto(options.replayFile, window, seed)) {
            std::fprintf(stderr, "ringfolio: %s\n", error->c_str());
            return 2;
        }
    }
    if (!options.screenshotFile.empty()) {
        window.mode = Frontend::Options::Mode::Screenshot;
        window.screenshotPath = options.screenshotFile;
        if (options.frames > 0) window.frames = options.frames;
    } else if (options.benchFrames > 0) {
        window.mode = Frontend::Options::Mode::Bench;
        window.benchFrames = options.benchFrames;
    }
    window.gles = options.gles;
    window.overlay = options.overlay;
    window.quality = options.quality;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.fullscreen = options.fullscreen;
    const bool play = window.mode == Frontend::Options::Mode::Play;
    // The benchmark plays a full five-tower board unless told which.
    std::string puzzle = options.puzzle;
    if (window.mode == Frontend::Options::Mode::Bench && puzzle.empty() && !options.demo) {
        puzzle = kBenchPuzzle;
    }
    return Frontend::Run(window, [&](Engine::Runtime& runtime) {
        runtime.random.Seed(seed);
        // Pictures and timings leave the player's saved progress alone.
        if (play || !options.dataDir.empty()) {
            const std::filesystem::path folder = options.dataDir.empty()
                                                     ? Engine::DefaultDataDirectory()
                                                     : std::filesystem::path(options.dataDir);
            runtime.SetStore(Engine::OpenPreferencesStore(folder));
            // --quality holds for this run only, unless the player changes it.
            Engine::KeepQualityLevel(runtime, folder, options.quality >= 0);
        }
        if (options.demo) {
            Scenes::RegisterContent(runtime);
            Scenes::RegisterAll(runtime);
            Frontend::StartDemo(runtime, Frontend::kDemoSceneIndex);
        } else if (auto error = Scenes::StartScene(runtime, puzzle)) {
            // main() has checked --puzzle already; this is for the record.
            runtime.log.Error(*error);
        }
    });
}
#else
int RunWindow(const Options&) {
    std::fputs(
        "ringfolio: built without the window front end (RINGFOLIO_FRONTEND=OFF); try --headless.\n",
        stderr);
    return 1;
}
#endif

}  // namespace App
