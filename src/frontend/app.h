#pragma once
// The windowed ways to run the game, chosen on the command line:
//   ringfolio                                 play in a window
//   ringfolio --screenshot FILE [--frames N]  render N frames, save the last as PNG
//   ringfolio --bench-frames N                time N frames against an empty window
// plus --gles to ask for an OpenGL ES 3.0 context first, and --overlay to
// start with the frame-time overlay shown (F3 toggles it), and --quality N
// to start at quality level N (0 Low, 1 Medium, 2 High).

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/engine.h"

namespace Frontend {

struct Options {
    enum class Mode { Play, Screenshot, Bench };
    Mode mode = Mode::Play;
    std::string screenshotPath;
    int frames = 30;
    int benchFrames = 0;
    bool gles = false;
    bool overlay = false;
    int quality = -1;  // none: the runtime's own choice
};

// Null, with `error` set, for arguments it does not know or cannot read.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

// Registers the scenes on a fresh runtime and loads the first one (and may
// swap in other services, such as the store).
using Setup = std::function<void(Engine::Runtime&)>;

// Runs the mode; returns the process exit code.
int Run(const Options& options, const Setup& setup);

// ParseOptions then Run, with usage on stderr for bad arguments.
int Main(int argc, char** argv, const Setup& setup);

}  // namespace Frontend
