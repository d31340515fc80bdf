#pragma once
// The windowed ways to run the game: play in a window; render N frames and
// save the last as PNG; time N frames of a scripted scene against an empty
// window. The executable's command line picks one (src/app).

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Frontend {

struct Options {
    enum class Mode { Play, Screenshot, Bench, FirstFrame };
    Mode mode = Mode::Play;
    std::string screenshotPath;
    int frames = 30;  // screenshot: frames rendered, the last one saved
    // Screenshot: presses on objects (by path) at given frames, so a script
    // can show a screen a person reaches by taps.
    struct Tap {
        int frame;
        std::string path;
    };
    std::vector<Tap> taps;
    int benchFrames = 0;
    bool gles = false;
    bool overlay = false;
    int quality = -1;  // none: the runtime's own choice
    int width = 0;     // window size; 0 keeps the window's default
    int height = 0;
    bool fullscreen = false;
    bool verbose = false;  // the log's information lines reach stderr too
    // Called before every frame's update (a screenshot replaying recorded input).
    std::function<void(Engine::Runtime&)> beforeFrame;
    // FirstFrame: true once the frame just run is the one to time (the start
    // scene may hand over to another first); none times the very first frame.
    std::function<bool(Engine::Runtime&)> startedScene;
    // Called once the window is open, before anything is drawn: work for
    // another core to start then (while the window opens, it would slow the
    // GL driver's loading down).
    std::function<void()> windowOpened;
};

// Registers the scenes on a fresh runtime and loads the first one (and may
// swap in other services, such as the store).
using Setup = std::function<void(Engine::Runtime&)>;

// Runs the mode; returns the process exit code. Without a display only a
// screenshot runs (offscreen); the other modes say how to get one.
int Run(const Options& options, const Setup& setup);

}  // namespace Frontend
