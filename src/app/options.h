#pragma once
// Command-line options of the ringfolio executable.

#include <cstdint>
#include <optional>
#include <string>

namespace App {

struct Options {
    bool headless = false;
    std::uint64_t seed = 20261223;
    std::string dataDir;  // empty: the user's data folder
    std::string recordFile;
    std::string replayFile;
    std::string screenshotFile;
    int frames = 0;  // with --screenshot: frames to render first
    int benchFrames = 0;
    bool benchMenu = false;   // --bench-frames times the menu instead of a board
    bool benchStart = false;  // print the time from launch to the first shown frame, then exit
    std::string puzzle;  // --puzzle KEY=VALUE,... opens a puzzle scene directly
    bool gles = false;     // ask for an OpenGL ES 3.0 context first
    bool overlay = false;  // start with the frame-time overlay shown
    int quality = -1;      // start at this quality level; -1 keeps the default
    bool demo = false;     // the front end's own demo scene instead of the game
    int windowWidth = 0;   // --window WxH; 0 keeps the front end's portrait default
    int windowHeight = 0;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

// Fills `options` or returns a message saying what is wrong.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options);
std::string Usage();
std::string VersionText();

// The modes; each lives in its own file.
int RunHeadless(const Options& options);
int RunWindow(const Options& options);

}  // namespace App
