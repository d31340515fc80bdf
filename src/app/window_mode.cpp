#include <cstdio>
#include <string>

#include "app/backends.h"

#ifdef RINGFOLIO_HAS_FRONTEND
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "board/puzzle_hint.h"
#include "engine/automation/automation_recording.h"
#include "engine/core/content_dir.h"
#include "engine/store/data_dir.h"
#include "engine/core/engine_settings.h"
#include "frontend/app.h"
#include "frontend/demo_scene.h"
#ifdef __EMSCRIPTEN__
#include "frontend/web_page.h"
#endif
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#endif

namespace App {

#ifdef RINGFOLIO_HAS_FRONTEND
namespace {
constexpr const char* kBenchPuzzle = "columns=5,colors=3";

#ifndef __EMSCRIPTEN__
// The saved progress and the analytics outbox, opened on another core while
// the window and the renderer start: a first start creates both files, tens
// of milliseconds of synced writes. What the outbox says before the
// runtime's log exists waits for it.
class SavedFilesAhead {
public:
    explicit SavedFilesAhead(const Options& options)
        : complaints_(std::make_shared<Complaints>()), opening_([this, &options] {
              store_ = OpenDataFolderStore(options);
              analytics_ =
                  OpenAnalytics(options, [complaints = complaints_](const std::string& message) {
                      complaints->Say(message);
                  });
          }) {}

    // Waits for both, hands them to `runtime` and its log the complaints.
    void Install(Engine::Runtime& runtime) {
        opening_.join();
        runtime.SetStore(std::move(store_));
        runtime.SetAnalytics(std::move(analytics_));
        complaints_->SendTo(runtime.log);
    }

private:
    struct Complaints {
        std::mutex mutex;
        Engine::Log* log = nullptr;
        std::vector<std::string> early;
        void Say(const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex);
            if (log)
                log->Error(message);
            else
                early.push_back(message);
        }
        void SendTo(Engine::Log& to) {
            std::lock_guard<std::mutex> lock(mutex);
            log = &to;
            for (const std::string& message : early) to.Error(message);
            early.clear();
        }
    };
    std::shared_ptr<Complaints> complaints_;
    std::unique_ptr<Engine::SqlitePreferencesStore> store_;
    std::unique_ptr<Engine::AnalyticsService> analytics_;
    std::jthread opening_;  // last: it starts once the rest is made
};
#endif
}  // namespace

int RunWindow(const Options& options) {
    Frontend::Options window;
    if (!options.screenshotFile.empty()) {
        window.mode = Frontend::Options::Mode::Screenshot;
        window.screenshotPath = options.screenshotFile;
        if (options.frames > 0) window.frames = options.frames;
        for (const std::string& tap : options.taps) {
            const size_t colon = tap.find(':');
            window.taps.push_back({std::stoi(tap.substr(0, colon)), tap.substr(colon + 1)});
        }
    } else if (options.benchFrames > 0) {
        window.mode = Frontend::Options::Mode::Bench;
        window.benchFrames = options.benchFrames;
    }
    if (options.benchStart) {
        window.mode = Frontend::Options::Mode::FirstFrame;
        // The boot scene only hands over: start-up ends on the menu's frame.
        if (options.puzzle.empty() && !options.demo) {
            window.startedScene = [](Engine::Runtime& runtime) {
                return runtime.HasCurrentScene() &&
                       runtime.CurrentScene().Index() == Scenes::kMenuScene;
            };
        }
    }
    window.gles = options.gles;
    window.overlay = options.overlay;
    window.quality = options.quality;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.fullscreen = options.fullscreen;
    window.verbose = options.verbose;
    const bool play = window.mode == Frontend::Options::Mode::Play;
    // A screenshot can replay a recording's input, to picture a screen that
    // only taps reach. Its commands are not applied: prepare the data
    // folder with a headless session instead.
    std::map<int, std::vector<Engine::InputEvent>> replayInput;
    if (!options.replayFile.empty()) {
        if (window.mode != Frontend::Options::Mode::Screenshot) {
            std::fputs("ringfolio: --replay without --headless needs --screenshot\n", stderr);
            return 2;
        }
        Engine::Automation::Recording recording;
        std::optional<std::string> error;
        std::string text;
        if (std::FILE* file = std::fopen(options.replayFile.c_str(), "rb")) {
            char block[4096];
            for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
                text.append(block, got);
            if (std::ferror(file)) error = "the file could not be read";
            std::fclose(file);
        } else {
            error = "cannot be opened";
        }
        if (!error) error = Engine::Automation::ReadRecording(std::string_view(text), recording);
        if (error) {
            std::fprintf(stderr, "ringfolio: the recording '%s' is not usable: %s\n",
                         options.replayFile.c_str(), error->c_str());
            return 2;
        }
        for (const auto& entry : recording.entries) {
            if (entry.input) replayInput[entry.frame].push_back(*entry.input);
        }
        window.beforeFrame = [&replayInput](Engine::Runtime& runtime) {
            auto due = replayInput.find(runtime.time.frameCount + 1);
            if (due == replayInput.end()) return;
            for (const Engine::InputEvent& event : due->second) runtime.QueueInput(event);
        };
    }
#ifndef __EMSCRIPTEN__
    if (play || !options.dataDir.empty()) {
        if (auto problem = Engine::DataFolderProblem(DataDirectory(options))) {
            std::fprintf(stderr, "ringfolio: %s\n", problem->c_str());
            return 2;
        }
    }
#endif
    // The benchmark plays a full five-tower board unless told which.
    std::string puzzle = options.puzzle;
    if (window.mode == Frontend::Options::Mode::Bench && puzzle.empty() && !options.demo &&
        !options.benchMenu) {
        puzzle = kBenchPuzzle;
    }
#ifndef __EMSCRIPTEN__
    std::optional<SavedFilesAhead> savedFiles;
    if (!options.dataDir.empty() || (play && KeepsProgress(options, puzzle)))
        savedFiles.emplace(options);
    // While the renderer starts and the menu is built, another core paints
    // the menu's first icons.
    std::jthread iconsAhead;
    if (puzzle.empty() && !options.demo)
        window.windowOpened = [&iconsAhead] { iconsAhead = Scenes::PaintMainScreenIconsAhead(); };
#endif
    return Frontend::Run(window, [&](Engine::Runtime& runtime) {
        runtime.random.Seed(options.seed);
        // The page feeds the browser's own insets every frame.
        runtime.canvas.safeInsets = options.safeInsets;
        // Pictures, timings and --puzzle try-outs leave the player's saved
        // progress alone (the runtime's in-memory store).
#ifdef __EMSCRIPTEN__
        // No threads on the page: searches take a slice of each frame.
        Kelvaro::PuzzleHint::searchPlace = Kelvaro::SearchPlace::InSlices;
        (void)play;  // the page always plays
        ProgressBackends chosen = ChooseProgressBackends(runtime, options, true);
        runtime.SetStore(std::move(chosen.store));
        runtime.SetAnalytics(std::move(chosen.analytics));
        Engine::SetContentArrival(Frontend::WebPage::ContentStillArriving,
                                  Frontend::WebPage::TakeArrivedPicture);
        Frontend::WebPage::ReadDevice(runtime);
#else
        // Pictures repeat exactly: their searches run in the step that asks.
        Kelvaro::PuzzleHint::searchPlace =
            options.screenshotFile.empty() ? Kelvaro::SearchPlace::OnThread : Kelvaro::SearchPlace::InStep;
        if (savedFiles) {
            savedFiles->Install(runtime);
            // --quality holds for this run only, unless the player changes it.
            Engine::KeepQualityLevel(runtime, DataDirectory(options), options.quality >= 0);
        }
#endif
        InstallOutsideServices(runtime);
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
