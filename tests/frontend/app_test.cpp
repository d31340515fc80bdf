/*
 * Runs the built executable through the shell and judges it by its exit status, its output and the
 * pictures it saves. Each command sets its own display and driver environment and sends both
 * output streams to a log, which the test reads back. Where no GL context can be made, the tests
 * that need one skip and do not fail. The tests exist only when RINGFOLIO_EXE is defined, since it
 * supplies the path to run.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/image_io.h"

namespace Frontend {
namespace {

#ifdef RINGFOLIO_EXE
// Per process, since other checkouts may run the same tests at once.
std::filesystem::path TempFile(const std::string& name) {
    // Tests pass different names, so their files do not collide within one process either.
    return std::filesystem::temp_directory_path() /
           ("ringfolio_" + std::to_string(getpid()) + "_" + name);
}

// Gives an empty string when the file cannot be opened, so a missing log shows up as a failed
// search for text.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What CI does: a picture of the game's first screen without any display.
TEST(RingfolioExecutable, SavesAScreenshotOffscreen) {
    const auto picture = TempFile("shot.png");
    const auto log = TempFile("shot.log");
    // Removed first, so that a picture found afterwards can only come from this run.
    std::filesystem::remove(picture);
    const std::string command = std::string(
                                    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "
                                    "SDL_AUDIODRIVER=dummy '") +
                                RINGFOLIO_EXE + "' --screenshot '" + picture.string() +
                                "' --frames 3 >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadAll(log);
    // Skips only when the run failed and the log names this cause; other failures go on to the
    // assertion below.
    if (status != 0 && output.find("no GL context") != std::string::npos) {
        GTEST_SKIP() << "no GL context can be made here: " << output;
    }
    ASSERT_EQ(status, 0) << output;
    std::string error;
    const auto image = Engine::LoadPng(picture.string(), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    std::set<std::uint32_t> colours;
    // Takes every seventh pixel of four bytes, about 74,000 of the 518,400 in a 540x960 picture.
    for (size_t i = 0; i < image->pixels.size(); i += 4 * 7) {
        // Packs red, green and blue into one number; the fourth byte is left out, so it cannot
        // make two equal colours count as different.
        colours.insert(image->pixels[i] << 16 | image->pixels[i + 1] << 8 | image->pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 20u) << "the game's first screen looks blank";
    std::filesystem::remove(picture);
    std::filesystem::remove(log);
}

// A link clicked in a browser that the game cannot play: the window opens
// on the menu, under a card that says why (the command line's usage error
// is for typed codes): a light card in the middle of the dimmed menu.
TEST(RingfolioExecutable, AClickedLinkThatCannotBePlayedOpensTheMenuWithItsReason) {
    const auto picture = TempFile("refused.png");
    const auto log = TempFile("refused.log");
    // The run gets a data directory of its own, which is removed with everything in it at the end.
    const auto data = TempFile("refused-data");
    std::filesystem::remove(picture);
    const std::string command = std::string(
                                    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "
                                    "SDL_AUDIODRIVER=dummy '") +
                                RINGFOLIO_EXE + "' --data-dir '" + data.string() +
                                "' --screenshot '" + picture.string() +
                                "' --frames 30 ringfolio:RBhello >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadAll(log);
    if (status != 0 && output.find("no GL context") != std::string::npos) {
        GTEST_SKIP() << "no GL context can be made here: " << output;
    }
    // Refusing the link is not a failure of the program: it must still exit with 0 and save its
    // picture.
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("challenge code"), std::string::npos) << output;
    std::string error;
    const auto image = Engine::LoadPng(picture.string(), &error);
    ASSERT_TRUE(image) << error;
    // Adds up the three colour channels, from 0 for black to 765 for white. The row offset is
    // computed as size_t, and x and y must lie inside the picture.
    const auto brightness = [&](int x, int y) {
        const auto* pixel = &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4];
        return pixel[0] + pixel[1] + pixel[2];
    };
    // Above 600 means an average of more than 200 a channel, as on a light card; below 400, near
    // the bottom left corner, means less than about 133.
    EXPECT_GT(brightness(60, image->height / 2), 600) << "no card in the middle";
    EXPECT_LT(brightness(8, image->height - 8), 400) << "the menu is not dimmed under it";
    std::filesystem::remove(picture);
    std::filesystem::remove(log);
    std::filesystem::remove_all(data);
}

// Play on SDL's offscreen driver would run for ever with no window: an
// unreachable display (SDL falls back to it) or the driver asked for.
TEST(RingfolioExecutable, PlayRefusesTheOffscreenDriverWithAdvice) {
    const auto log = TempFile("offscreen.log");
    const auto data = TempFile("offscreen-data");
    // The first environment names a display that cannot be reached and no driver; the second asks
    // for the offscreen driver outright. Both must end in the same refusal.
    for (const char* environment :
         {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093 ",
          "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "}) {
        // Should the game start playing, timeout ends it after 60 seconds with a status of 124,
        // which fails the check for 1.
        const std::string command =
            std::string(environment) + "SDL_AUDIODRIVER=dummy timeout 60 '" + RINGFOLIO_EXE +
            "' --data-dir '" + data.string() + "' >'" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = ReadAll(log);
        // A refusal also exits with an error, so here the log's text alone decides whether to
        // skip.
        if (output.find("no GL context") != std::string::npos) {
            GTEST_SKIP() << "no GL context can be made here: " << output;
        }
        // std::system returns a wait status. WEXITSTATUS has a meaning only once WIFEXITED has
        // shown that the shell ended normally.
        ASSERT_TRUE(WIFEXITED(status)) << environment;
        EXPECT_EQ(WEXITSTATUS(status), 1) << environment << output;
        EXPECT_NE(output.find("offscreen driver"), std::string::npos) << output;
        EXPECT_NE(output.find("xvfb-run -a make run"), std::string::npos) << output;
    }
    std::filesystem::remove(log);
    std::filesystem::remove_all(data);
}

// The benchmark's figures come out; their values are the machine's business.
TEST(RingfolioExecutable, BenchmarkPrintsItsFigures) {
    const auto log = TempFile("bench.log");
    const std::string command =
        std::string(
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") +
        RINGFOLIO_EXE + "' --bench-frames 20 >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadAll(log);
    if (status != 0 && output.find("no GL context") != std::string::npos) {
        GTEST_SKIP() << "no GL context can be made here: " << output;
    }
    ASSERT_EQ(status, 0) << output;
    // Looks only for the labels, so the speed of the machine cannot fail the test.
    for (const char* line :
         {"empty frame", "scene frame", "update", "draw", "median", "p99", "scene / empty frame"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << " missing in:\n" << output;
    }
    std::filesystem::remove(log);
}

TEST(RingfolioExecutable, SaysHowToStartWithoutADisplay) {
    // Neither a display nor a video driver is named here, unlike in the runs above, so the program
    // has to notice by itself that it has nowhere to open a window.
    const auto log = TempFile("no_display.log");
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '") + RINGFOLIO_EXE +
        "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_NE(ReadAll(log).find("xvfb-run"), std::string::npos) << ReadAll(log);
    std::filesystem::remove(log);
}
#endif

}  // namespace
}  // namespace Frontend
