#pragma once
// Command-line options of the ringfolio executable.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace App {

struct Options {
    bool headless = false;
    std::uint64_t seed = 20261223;
    std::string dataDir;  // empty: the user's data folder
    std::string recordFile;
    std::string replayFile;
    std::string screenshotFile;
    int frames = 0;                 // with --screenshot: frames to render first
    std::vector<std::string> taps;  // with --screenshot: "FRAME:PATH" presses
    int benchFrames = 0;
    bool benchMenu = false;   // --bench-frames times the menu instead of a board
    bool benchStart = false;  // print the time from launch to the first shown frame, then exit
    std::string puzzle;       // --puzzle KEY=VALUE,... opens a puzzle scene directly
    // The challenge came as a bare ringfolio: link, from the desktop's URL
    // handler: a player clicked it, and no terminal shows what went wrong.
    bool challengeFromLink = false;
    std::string date;      // --date: today for the daily deal, YYYY-MM-DD
    std::string linkBase;  // --link-base: before the code in a shared challenge link
    bool gles = false;     // ask for an OpenGL ES 3.0 context first
    bool overlay = false;  // start with the frame-time overlay shown
    int quality = -1;      // start at this quality level; -1 keeps the default
    bool demo = false;     // the front end's own demo scene instead of the game
    int windowWidth = 0;   // --window WxH; 0 keeps the front end's portrait default
    int windowHeight = 0;
    bool fullscreen = false;
    Engine::SafeInsets safeInsets;  // --safe-insets T,R,B,L: a simulated notch, in window pixels
    bool help = false;
    bool events = false;  // print the analytics outbox and exit
    bool version = false;
    bool verbose = false;                       // echo the log's information lines to stderr too
    bool analyse = false;                       // --analyse: solve every shipped difficulty step
    int analyseDeals = 10;                      // --deals N
    std::size_t analyseStateLimit = 4'000'000;  // the hint's own limit
    std::string exportProgress;  // --export-progress FILE: write the progress code and exit
    std::string importProgress;  // --import-progress FILE: restore from a progress code and exit
};

// Fills `options` or returns a message saying what is wrong.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options);
std::string Usage();
std::string VersionText();

// The modes; each lives in its own file.
int RunHeadless(const Options& options);
// --events: the analytics outbox as JSON lines (events_mode.cpp).
int PrintEvents(const Options& options);
int RunWindow(const Options& options);
int RunAnalysis(const Options& options);
// --export-progress / --import-progress (progress_mode.cpp).
int ExportProgress(const Options& options);
int ImportProgress(const Options& options);

}  // namespace App
