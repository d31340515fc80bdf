// --headless: the game with no window, driven by JSON lines on stdin
// (docs/automation.md).
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/backends.h"
#include "board/level_records.h"
#include "engine/store/analytics_outbox.h"
#include "engine/automation/automation.h"
#include "engine/automation/automation_services.h"
#include "engine/store/data_dir.h"
#include "engine/core/headless.h"
#include "scenes/start.h"

namespace App {

namespace {

// Writes to stderr because stdout carries the driver's JSON responses; the driver's own
// diagnostics go through here too.
void Complain(const std::string& text) { std::fprintf(stderr, "ringfolio: %s\n", text.c_str()); }

// The level record's fields, in declaration order, for the "level" command.
void VisitLevelData(Engine::FieldVisitor& visitor) {
    // A reference to the shared static record, so the visitor is handed the fields the scenes use
    // and not those of a local copy.
    auto& level = Kelvaro::MenuManagerPuzzleRecords::levelData;
    visitor("difficulty", level.difficulty);
    visitor("chapterName", level.chapterName);
    visitor("numberOfColumns", level.numberOfColumns);
    visitor("numberOfColors", level.numberOfColors);
    visitor("ringMaterial", level.ringMaterial);
    visitor("ringPicture", level.ringPicture);
    visitor("wallPicture", level.wallPicture);
    visitor("money", level.money);
    visitor("isHard", level.isHard);
    visitor("mechanics", level.mechanics);
    visitor("rotationAngle", level.rotationAngle);
}

// Where the menu reopens; the other record that crosses scene loads.
void VisitMenuData(Engine::FieldVisitor& visitor) {
    auto& menu = Kelvaro::MenuManagerPuzzleRecords::menuData;
    visitor("currentChapter", menu.currentChapter);
    visitor("currentLevel", menu.currentLevel);
}

}  // namespace

// Returns 2 when the setup fails before the command loop starts, 1 when the recording or the
// progress could not be written at the end, and 0 otherwise.
int RunHeadless(const Options& options) {
    namespace Automation = Engine::Automation;
    // A driver that goes away must not kill us mid-frame; the loop stops on
    // the failed write instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Read before the runner is built, because the recording supplies the seed its constructor
    // takes.
    Automation::Recording recording;
    const bool replaying = !options.replayFile.empty();
    if (replaying) {
        std::ifstream in(options.replayFile, std::ios::binary);
        if (!in) {
            Complain("cannot open the recording '" + options.replayFile + "'");
            return 2;
        }
        if (auto error = Automation::ReadRecording(in, recording)) {
            Complain("the recording '" + options.replayFile + "' is not usable: " + *error);
            return 2;
        }
    }
    // Checked before it is known whether the run keeps progress, so a folder problem also stops a
    // run that would have stayed in memory.
    if (auto problem = Engine::DataFolderProblem(DataDirectory(options))) {
        Complain(*problem);
        return 2;
    }
    // A replay runs on the seed it was recorded with.
    Engine::HeadlessRunner runner(replaying ? recording.seed : options.seed);
    Engine::Runtime& runtime = runner.runtime;
    runtime.log.echoToStderr = true;
    runtime.canvas.safeInsets = options.safeInsets;
    if (options.verbose) runtime.log.echoFrom = Engine::Log::Level::Info;
    // A replay starts the way its recording did (--puzzle or scene 0).
    std::string start = options.puzzle;
    // This must be settled before KeepsProgress is asked, since the start decides the store. With
    // --puzzle given but an empty recorded start, `start` becomes empty and the replay runs on the
    // data folder's store.
    if (replaying && start != recording.start) {
        if (!start.empty()) Complain("--puzzle is ignored: the replay starts as its recording did");
        start = recording.start;
    }
    // The store's diagnostics join the game's log.
    Engine::Log& log = runtime.log;
    ProgressBackends chosen =
        ChooseProgressBackends(runtime, options, KeepsProgress(options, start),
                               [&log](bool isError, const std::string& message) {
                                   if (isError) {
                                       log.Error(message);
                                   } else {
                                       log.Info(message);
                                   }
                               });
    runtime.SetStore(std::move(chosen.store));
    auto analytics = std::make_unique<Engine::AnalyticsTap>(std::move(chosen.analytics));
    // Taken before the move below. Moving the unique_ptr hands over ownership without moving the
    // object, so the reference stays valid for as long as the runtime keeps this service.
    Engine::AnalyticsTap& sentEvents = *analytics;
    runtime.SetAnalytics(std::move(analytics));

    Automation::Driver driver(runner);
    driver.diagnostics = Complain;
    driver.AddRecord("level", VisitLevelData);
    driver.AddRecord("menu", VisitMenuData);
    Automation::AddServiceCommands(driver, InstallOutsideServices(runtime));
    driver.AddCommand(
        "events", {}, [&sentEvents](const Automation::Json&, Automation::Json& response) {
            Automation::Json events = Automation::Json::array();
            for (const Engine::AnalyticsEvent& event : sentEvents.TakeSent()) {
                Automation::Json shown = Engine::EventJson(event, 0, "");
                // Only the name and the parameters reach the response; the other values passed to
                // EventJson are placeholders for this use.
                events.push_back({{"name", shown["name"]}, {"parameters", shown["parameters"]}});
            }
            response["events"] = std::move(events);
        });
    // The scene starts after the store, the analytics and the services are in place, so its first
    // load already works with them.
    if (auto error = Scenes::StartScene(runtime, start)) {
        Complain(*error);
        return 2;
    }

    std::ofstream recordFile;
    // The writer is bound to the stream before any file is open, and the stream is declared first
    // so that it is destroyed last.
    Automation::RecordingWriter writer(recordFile);
    if (!options.recordFile.empty()) {
        recordFile.open(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!recordFile) {
            Complain("cannot write the recording '" + options.recordFile + "'");
            return 2;
        }
        // Stores the start in effect, not the raw --puzzle value, so recording during a replay
        // yields a file that starts the same way.
        driver.StartRecording(writer, start);
    }
    if (replaying) {
        // The recording is given away here; its seed and start were copied out earlier.
        if (auto error = driver.StartReplay(std::move(recording))) {
            Complain("cannot replay '" + options.replayFile + "': " + *error);
            return 2;
        }
    }

    // Has to come before the first use of cin or cout. From here on cout no longer shares its
    // buffering with stdio, so printf to stdout would mix with the responses in no fixed order.
    std::ios::sync_with_stdio(false);
    Automation::RunLoop(driver, std::cin, std::cout);

    driver.FinishRecording();
    // Shutdown runs before either failure is reported, so a broken recording does not cost the
    // player's progress its last save.
    const bool saved = runtime.Shutdown();
    // The is_open test skips runs without a recording. When both the recording and the save fail,
    // only the recording is reported here, and the exit code is 1 either way.
    if (recordFile.is_open() && !writer.Good()) {
        Complain("writing the recording '" + options.recordFile + "' failed");
        return 1;
    }
    if (!saved) {
        Complain("ending with " + std::to_string(runtime.Prefs().UnsavedChanges()) +
                 " changes to the progress unsaved (see the log)");
        return 1;
    }
    return 0;
}

}  // namespace App
