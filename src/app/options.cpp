/*
 * Turns the command line into an Options struct and holds the usage and version texts.
 * ParseOptions walks the arguments once, left to right; a branch sets a flag, or takes the next
 * argument through a local helper and checks it. The first problem ends the walk and comes back as
 * a message, and no message means success. No mode is started here: main picks one from the filled
 * struct, and later code relies on the ranges checked here.
 */
#include "app/options.h"

#include <string_view>

#include "board/daily_deal.h"
#include "engine/core/parse_number.h"

namespace App {

namespace {
// Below this the UI cannot be read; above it no screen exists.
constexpr int kMinWindowSide = 160;
constexpr int kMaxWindowSide = 16384;
// Four whole pixel counts, top, right, bottom, left, as CSS lists them.
std::optional<std::string> ParseSafeInsets(const std::string& text, Engine::SafeInsets& insets) {
    int sides[4] = {};
    size_t start = 0;
    bool parsed = true;
    for (int k = 0; k < 4 && parsed; ++k) {
        // The first three values end at a comma and the last takes the rest of the text. With
        // 10,20,30 the third value finds no comma, so end is npos and the test below fails before
        // substr is reached.
        const size_t end = k < 3 ? text.find(',', start) : text.size();
        // Half of kMaxWindowSide is 8192, so two opposite insets add up to at most 16384, the
        // widest window accepted.
        parsed = end != std::string::npos &&
                 Engine::ParseNumber(text.substr(start, end - start), sides[k]) && sides[k] >= 0 &&
                 sides[k] <= kMaxWindowSide / 2;
        // After a missing comma this wraps round to 0, but that start is not used: parsed is false
        // and ends the loop.
        start = end + 1;
    }
    if (!parsed) {
        return "--safe-insets needs T,R,B,L, four whole pixel counts from 0 to " +
               std::to_string(kMaxWindowSide / 2) + ", not '" + text + "'";
    }
    // The braces fill the struct by position, in the order first, third, fourth, second:
    // 10,20,30,40 is stored as 10,30,40,20. Reordering the fields of SafeInsets would swap edges
    // without a compile error.
    insets = {static_cast<float>(sides[0]), static_cast<float>(sides[2]),
              static_cast<float>(sides[3]), static_cast<float>(sides[1])};
    return std::nullopt;
}

}  // namespace

// main prints this on stdout for --help and on stderr after a parse error. The text is kept by
// hand, so a new branch in ParseOptions needs its own entry here.
std::string Usage() {
    return "Usage: ringfolio [options]\n"
           "  --headless            run without a window, JSON commands on stdin "
           "(docs/automation.md)\n"
           "  --seed N              seed of the random source (default 20261223)\n"
           "  --data-dir DIR        where the saved progress lives\n"
           "  --record FILE         record the seed and every input event\n"
           "  --replay FILE         feed a recording back\n"
           "  --puzzle K=V,...      open a puzzle board directly (columns, colors, mechanics, "
           "angle,\n"
           "                        hard, chapter, level, money, picture)\n"
           "  --challenge CODE      play the board of a challenge code or link (also "
           "ringfolio:CODE alone)\n"
           "  --date YYYY-MM-DD     play as if today (UTC) were this date (the daily deal)\n"
           "  --link-base TEXT      what goes before the code in a shared challenge link\n"
           "  --screenshot FILE     render and save the last frame as PNG\n"
           "  --frames N            frames to render before the screenshot\n"
           "  --tap FRAME:PATH      with --screenshot: press the object (or FRAME:X,Y, a point "
           "from\n"
           "                        0 to 1) at that frame; repeatable\n"
           "  --bench-frames N      time N frames of a scripted puzzle and print the figures\n"
           "  --bench-menu          with --bench-frames: time the menu instead of a board\n"
           "  --bench-start         print the time from launch to the first shown frame and exit\n"
           "  --gles                ask for an OpenGL ES 3.0 context first\n"
           "  --overlay             show the frame-time overlay from the start (F3 toggles it)\n"
           "  --quality N           start at quality level N (0 Low, 1 Medium, 2 High)\n"
           "  --demo                show the front end's demo scene instead of the game\n"
           "  --window WxH          open the window at this size (default 540x960)\n"
           "  --fullscreen          fill the screen\n"
           "  --safe-insets T,R,B,L window pixels a notch or home bar covers at each edge\n"
           "  --events              print the analytics outbox of the data folder as JSON lines\n"
           "  --export-progress FILE  write the data folder's progress code to FILE and exit\n"
           "  --import-progress FILE  replace the data folder's progress with the code in FILE\n"
           "  --analyse [--deals N] optimal solution lengths of every shipped difficulty step "
           "over\n"
           "                        N seeded deals (default 10), from --seed on; --states N stops\n"
           "                        a search after N states (default 4000000, the hint's)\n"
           "  --verbose             print the log's information lines too (errors always show)\n"
           "  --version             print the version and exit\n"
           "  --help                print this text and exit\n"
           "Keys: Escape goes back (pauses a board), F3 frame times, Ctrl+Q quits.\n";
}

// The std::string on the left makes the plus signs join text even when the version macro is a bare
// string literal.
std::string VersionText() { return std::string("ringfolio ") + RINGFOLIO_VERSION + "\n"; }

// A repeated option overwrites its earlier value, except --tap, which collects. On an error,
// options keeps what was set before it, so the caller must not use it then.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i past the value, so the loop does not read it as an option. Whatever comes next
        // is taken, even text that starts with dashes: --record --gles records to a file named
        // --gles. With nothing left, out stays untouched.
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (i + 1 >= argc) return std::string(arg) + " needs a value";
            out = argv[++i];
            return std::nullopt;
        };
        // The auto parameter lets one helper fill both the 64-bit seed and the int options. It
        // checks only that the text is a number; ranges are up to each branch.
        auto number = [&](auto& out) -> std::optional<std::string> {
            std::string text;
            if (auto error = value(text)) return error;
            if (!Engine::ParseNumber(text, out))
                return std::string(arg) + " needs a whole number, not '" + text + "'";
            return std::nullopt;
        };
        std::optional<std::string> error;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--seed") {
            error = number(options.seed);
        } else if (arg == "--data-dir") {
            error = value(options.dataDir);
        } else if (arg == "--record") {
            error = value(options.recordFile);
        } else if (arg == "--replay") {
            error = value(options.replayFile);
        } else if (arg == "--puzzle") {
            error = value(options.puzzle);
        } else if (arg == "--challenge") {
            std::string code;
            error = value(code);
            // Shares the field of --puzzle, so the later of the two wins. The code ABC becomes
            // challenge=ABC, which main checks with ParsePuzzleOption.
            if (!error) options.puzzle = "challenge=" + code;
        } else if (arg.substr(0, 10) == "ringfolio:") {
            // A challenge link handed over by the desktop's URL handler.
            options.puzzle = "challenge=" + std::string(arg);
            // Lets main open the menu with the reason when the link is refused, where a typed
            // --challenge ends with a usage error.
            options.challengeFromLink = true;
        } else if (arg == "--date") {
            error = value(options.date);
            // Checked here because main calls DayOfDate again and would pass over a date without a
            // day in silence, leaving today as it was.
            if (!error && !Kelvaro::DayOfDate(options.date))
                error = "--date needs YYYY-MM-DD, not '" + options.date + "'";
        } else if (arg == "--link-base") {
            error = value(options.linkBase);
        } else if (arg == "--screenshot") {
            error = value(options.screenshotFile);
        } else if (arg == "--frames") {
            // The default 0 stands for not given, and RunWindow keeps its own frame count then, so
            // a typed value has to be at least 1.
            error = number(options.frames);
            if (!error && options.frames < 1)
                error = "--frames needs at least 1, not " + std::to_string(options.frames);
        } else if (arg == "--tap") {
            std::string tap;
            error = value(tap);
            int frame = 0;
            const size_t colon = tap.find(':');
            // The frame is parsed only to test it; the whole text is stored, and RunWindow splits
            // it again at the first colon with std::stoi, which throws when there is no number.
            // For 12:0.5,0.5 the frame is 12 and the rest is the target. Testing error first keeps
            // the message about a missing value.
            if (!error && (colon == std::string::npos || colon + 1 == tap.size() ||
                           !Engine::ParseNumber(tap.substr(0, colon), frame) || frame < 1)) {
                error =
                    "--tap needs FRAME:PATH (a frame from 1 and an object path), not '" + tap + "'";
            }
            if (!error) options.taps.push_back(tap);
        } else if (arg == "--bench-frames") {
            error = number(options.benchFrames);
            if (!error && options.benchFrames < 1) {
                error =
                    "--bench-frames needs at least 1, not " + std::to_string(options.benchFrames);
            }
        } else if (arg == "--bench-menu") {
            options.benchMenu = true;
        } else if (arg == "--bench-start") {
            options.benchStart = true;
        } else if (arg == "--gles") {
            options.gles = true;
        } else if (arg == "--overlay") {
            options.overlay = true;
        } else if (arg == "--quality") {
            error = number(options.quality);
            // The limit follows the list of level names, so adding a name there widens the range:
            // three names allow 0 to 2. A typed -1 is refused, although it is the default that
            // means no choice.
            const int highest = static_cast<int>(Engine::QualitySettings{}.names.size()) - 1;
            if (!error && (options.quality < 0 || options.quality > highest)) {
                error = "--quality needs a level from 0 to " + std::to_string(highest) + ", not " +
                        std::to_string(options.quality);
            }
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--window") {
            std::string size;
            error = value(size);
            if (!error) {
                const size_t x = size.find('x');
                // Splits at the first x, so 540x960 gives 540 and 960. The test for npos must come
                // first, since the substr calls depend on x.
                const bool parsed = x != std::string::npos &&
                                    Engine::ParseNumber(size.substr(0, x), options.windowWidth) &&
                                    Engine::ParseNumber(size.substr(x + 1), options.windowHeight);
                // Both limits are themselves allowed. The sizes are written straight into options,
                // so a refused size is still in there when the error returns.
                if (!parsed || options.windowWidth < kMinWindowSide ||
                    options.windowHeight < kMinWindowSide || options.windowWidth > kMaxWindowSide ||
                    options.windowHeight > kMaxWindowSide) {
                    error = "--window needs WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) +
                            " to " + std::to_string(kMaxWindowSide) + ", not '" + size + "'";
                }
            }
        } else if (arg == "--safe-insets") {
            std::string text;
            error = value(text);
            if (!error) error = ParseSafeInsets(text, options.safeInsets);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--events") {
            options.events = true;
        } else if (arg == "--export-progress") {
            error = value(options.exportProgress);
        } else if (arg == "--import-progress") {
            error = value(options.importProgress);
        } else if (arg == "--analyse") {
            options.analyse = true;
        } else if (arg == "--deals") {
            error = number(options.analyseDeals);
            if (!error && options.analyseDeals < 1) error = "--deals needs at least 1";
        } else if (arg == "--states") {
            // Read as a signed int so that a negative count is caught before the cast; -1 cast to
            // size_t would become a huge limit.
            int states = 0;
            error = number(states);
            if (!error && states < 1) error = "--states needs at least 1";
            if (!error) options.analyseStateLimit = static_cast<std::size_t>(states);
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--version") {
            // Only a flag, like --help: parsing goes on, so a bad option after it still ends in an
            // error instead of the version.
            options.version = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            // Catches stray words too, since no option takes a bare argument except the ringfolio:
            // link above.
            error = "unknown option '" + std::string(arg) + "'";
        }
        if (error) return error;
    }
    // Success says nothing about combinations. Those are judged later, such as --replay without
    // --screenshot in RunWindow.
    return std::nullopt;
}

}  // namespace App
