/*
 * Runs the game's executable through the shell and judges it from outside, by its exit code, its
 * printed text and the files it leaves. ExitCode discards all output, RunWith feeds stdin and
 * keeps stderr, and Output keeps stdout. Bad option values must end with code 2, and accepted ones
 * with 0. Other tests check which data folder a run writes to, which log lines reach the terminal
 * and how screen insets move a control. Arguments reach the shell unquoted, so callers add their
 * own quotes and redirections.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "headless_session.h"

namespace {

// A run that does not exit normally, for example one killed by a signal, gives -1 and so matches
// neither 0 nor 2.
int ExitCode(const std::string& arguments) {
    const int status =
        std::system((std::string(RINGFOLIO_EXE) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
    // Starts at -1 so that a pipe that could not be opened is not taken for a successful run.
    int code = -1;
    std::string stderrText;
};

// The exit code and what the run printed on stderr, given `input` (one
// driver command, say) on stdin.
Outcome RunWith(const std::string& arguments, const std::string& input = "") {
    Outcome run;
    // The order of redirections matters: stderr is sent to the pipe first and only then stdout is
    // dropped; the other way round both would be lost. Empty input gives the game an immediate end
    // of file. The input stands in single quotes, so it must not contain one.
    const std::string command =
        "printf '%s' '" + input + "' | " + RINGFOLIO_EXE + " " + arguments + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.stderrText.append(buffer, n);
    // Waits for the pipeline to end; its status is that of the last command, the game, not of
    // printf.
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PuzzleOption, AMalformedValueIsAUsageError) {
    EXPECT_EQ(ExitCode("--headless --puzzle columns=four"), 2);
    EXPECT_EQ(ExitCode("--puzzle colours=3"), 2);
}

// A level the content check would refuse in a chapter is refused here too,
// in its words, and so are option values outside their range.
TEST(CommandLine, OutOfRangeValuesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* arguments;
        const char* says;
    };
    // The colour limit depends on the columns: 4 with five columns, 2 when none are given. An
    // angle of 7 fails because 360 / 7 leaves 3, while 90 divides 360 but is refused with
    // mechanics=0, which takes 180 only. NaN has its own case because a plain "less than 0" test
    // is false for it.
    const Case cases[] = {
        {"--puzzle columns=99", "--puzzle: \"numberOfColumns\" must be from 3 to 5, not 99"},
        {"--puzzle columns=2,colors=1", "\"numberOfColumns\" must be from 3 to 5, not 2"},
        {"--puzzle colors=3", "\"numberOfColors\" must be from 1 to 2, not 3"},
        {"--puzzle columns=5,colors=0", "\"numberOfColors\" must be from 1 to 4, not 0"},
        {"--puzzle mechanics=7", "--puzzle: \"mechanics\" must be from 0 to 1, not 7"},
        {"--puzzle mechanics=-1", "\"mechanics\" must be from 0 to 1, not -1"},
        {"--puzzle angle=7", "\"rotationAngle\" must divide a full turn (360), not 7"},
        {"--puzzle mechanics=0,angle=90", "\"rotationAngle\" must be 180, not 90"},
        {"--puzzle money=-1", "\"moneyCoef\" must be at least 0"},
        {"--puzzle money=nan", "\"moneyCoef\" must be at least 0"},
        {"--puzzle level=-1", "level must be a level number from 0, not -1"},
        {"--headless --puzzle columns=99", "\"numberOfColumns\" must be from 3 to 5, not 99"},
        {"--quality 9", "--quality needs a level from 0 to 2, not 9"},
        {"--quality -1", "--quality needs a level from 0 to 2, not -1"},
        {"--frames -1", "--frames needs at least 1, not -1"},
        {"--screenshot x.png --frames 0", "--frames needs at least 1, not 0"},
        {"--bench-frames 0", "--bench-frames needs at least 1, not 0"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunWith(c.arguments);
        EXPECT_EQ(run.code, 2) << c.arguments << ": " << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos)
            << c.arguments << ": " << run.stderrText;
    }
    // The first case sits on the upper limits for columns and colours. With no input on stdin, an
    // accepted run ends by itself with 0.
    for (const char* good : {"--headless --puzzle columns=5,colors=4,mechanics=0,angle=180",
                             "--headless --puzzle money=1.5,level=3", "--headless --quality 0"}) {
        const Outcome run = RunWith(good);
        EXPECT_EQ(run.code, 0) << good << ": " << run.stderrText;
    }
}

// A board opened from the command line is a try-out: without --data-dir it
// keeps nothing in the player's data folder.
TEST(PuzzleOption, ABoardLeavesThePlayersProgressAloneUnlessGivenADataFolder) {
    AppTest::TempDir home;
    // Both variables point into the temporary folder, so these runs cannot touch the data of
    // whoever runs the tests.
    const std::string env =
        "env HOME='" + home / "home" + "' XDG_DATA_HOME='" + home / "data" + "' ";
    // Each run really changes a preference, so a missing folder means that nothing was kept, not
    // that there was nothing to keep. The pipe comes before env, which therefore applies to the
    // game alone.
    const std::string save =
        "printf '%s\\n' '{\"cmd\":\"setpref\",\"key\":\"money\",\"int\":7}' | ";
    const std::filesystem::path players = home.Path() / "data" / "ringfolio";
    ASSERT_EQ(std::system((save + env + RINGFOLIO_EXE +
                           " --headless --puzzle columns=4,colors=2 >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_FALSE(std::filesystem::exists(players)) << "the player's data folder was touched";

    const std::string given = home / "given";
    ASSERT_EQ(std::system((save + env + RINGFOLIO_EXE +
                           " --headless --puzzle columns=4,colors=2 --data-dir '" + given +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_FALSE(std::filesystem::exists(players));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(given) / "prefs.db"));

    // The menu keeps progress in the player's folder as before.
    ASSERT_EQ(std::system((save + env + RINGFOLIO_EXE + " --headless >/dev/null 2>&1").c_str()), 0);
    // This also proves that the path is the right one; with a wrong path the two checks for its
    // absence would pass for no reason.
    EXPECT_TRUE(std::filesystem::exists(players / "prefs.db"));
}

// Developer diagnostics stay in the log unless asked for.
TEST(CommandLine, InformationLinesReachTheTerminalOnlyWhenVerbose) {
    AppTest::TempDir dir;
    // This seed's five-tower deal is redrawn at least once.
    const std::string args =
        "--headless --puzzle columns=5,colors=4 --data-dir '" + dir / "data" + "'";
    const std::string frames = "{\"cmd\":\"frames\",\"n\":3}\n";
    // Must be completely empty, so any other line on stderr fails this as well.
    EXPECT_EQ(RunWith(args, frames).stderrText, "");
    const Outcome verbose = RunWith(args + " --verbose", frames);
    EXPECT_EQ(verbose.code, 0);
    EXPECT_NE(verbose.stderrText.find("[info] Регенерация!"), std::string::npos)
        << verbose.stderrText;
}

}  // namespace

namespace {

// Drops stderr and the exit code, which is why the version test runs the program a second time
// through ExitCode. A pipe that cannot be opened gives an empty string.
std::string Output(const std::string& arguments) {
    std::string text;
    FILE* pipe =
        ::popen((std::string(RINGFOLIO_EXE) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST(CommandLine, VersionAndHelpPrintAndExit) {
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the version number open.
    EXPECT_EQ(Output("--version").rfind("ringfolio ", 0), 0u);
    EXPECT_EQ(ExitCode("--version"), 0);
    EXPECT_NE(Output("--help").find("--fullscreen"), std::string::npos);
}

TEST(CommandLine, WindowSizeMustBeWidthByHeightWithinLimits) {
    // Covers a missing height or width, text in place of numbers, and sizes too small, too large
    // and negative.
    for (const char* bad : {"540", "540x", "x960", "abcxdef", "10x960", "540x100000", "-540x960"}) {
        EXPECT_EQ(ExitCode(std::string("--headless --window ") + bad), 2) << bad;
    }
    // A good size is accepted; headless ignores it.
    EXPECT_EQ(ExitCode("--headless --window 1080x1920 </dev/null"), 0);
}

// A simulated notch: the title bar's controls keep clear of it.
TEST(CommandLine, SafeInsetsAreFourPixelCountsAndMoveTheControls) {
    for (const char* bad :
         {"40", "40,0,0", "40,0,0,0,0", "a,0,0,0", "-1,0,0,0", "40,,0,0", "40,0,0,99999"}) {
        EXPECT_EQ(ExitCode(std::string("--headless --safe-insets ") + bad), 2) << bad;
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ringfolio-insets-" + std::to_string(::getpid()));
    // The sign-in button's top edge, from the driver's list of controls.
    const auto signInTop = [&](const std::string& insets) {
        std::filesystem::create_directories(data);
        const std::string commands = (data / "commands.jsonl").string();
        std::FILE* file = std::fopen(commands.c_str(), "w");
        if (file == nullptr) return -1.0;
        std::fputs("{\"cmd\":\"frames\",\"n\":3}\n{\"cmd\":\"controls\"}\n", file);
        std::fclose(file);
        const std::string listing = Output("--headless --data-dir " + (data / "save").string() +
                                           " " + insets + " < " + commands);
        // Matches the listing as text, so it relies on "rect" following "path" directly and on
        // there being no spaces.
        const size_t at = listing.find(R"("path":"Canvas/MainScreen/SignInButton","rect":[)");
        if (at == std::string::npos) return -1.0;
        // Takes the second number of the rectangle: from "[12,34,50,20]" it skips past the first
        // comma and reads 34, stopping at the next comma.
        return std::atof(listing.c_str() + listing.find(',', listing.find('[', at)) + 1);
    };
    const double plain = signInTop("");
    // Clears the save as well, so the second run starts as fresh as the first and only the insets
    // differ.
    std::filesystem::remove_all(data);
    ASSERT_GE(plain, 0);
    // The first count is the top inset, and the button must move down by exactly those 40 pixels.
    // A failed second reading of -1 cannot pass, since the expected value is at least 40.
    EXPECT_NEAR(signInTop("--safe-insets 40,0,0,0"), plain + 40, 0.01);
    std::filesystem::remove_all(data);
}

}  // namespace
