/*
 * Runs the executable through a shell and judges its command line by exit code and printed text
 * alone. Both helpers silence the error stream, so usage messages do not mix with the test's
 * output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int ExitCode(const std::string& arguments) {
    const int status =
        std::system((std::string(RINGFOLIO_EXE) + " " + arguments + " >/dev/null 2>&1").c_str());
    // The raw status packs several things together. A run ended by a signal has no exit code and
    // gives -1, which matches no expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PuzzleOption, AMalformedValueIsAUsageError) {
    EXPECT_EQ(ExitCode("--headless --puzzle columns=four"), 2);
    EXPECT_EQ(ExitCode("--puzzle colours=3"), 2);
}

}  // namespace

namespace {

std::string Output(const std::string& arguments) {
    std::string text;
    FILE* pipe = ::popen((std::string(RINGFOLIO_EXE) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST(CommandLine, VersionAndHelpPrintAndExit) {
    // rfind from position 0 can match only at the start, so the version line must begin with the
    // name.
    EXPECT_EQ(Output("--version").rfind("ringfolio ", 0), 0u);
    EXPECT_EQ(ExitCode("--version"), 0);
    EXPECT_NE(Output("--help").find("--fullscreen"), std::string::npos);
}

TEST(CommandLine, WindowSizeMustBeWidthByHeightWithinLimits) {
    // Covers a missing side, letters, a side too small, one too large, and a negative one.
    for (const char* bad : {"540", "540x", "x960", "abcxdef", "10x960", "540x100000", "-540x960"}) {
        EXPECT_EQ(ExitCode(std::string("--headless --window ") + bad), 2) << bad;
    }
    // A good size is accepted; headless ignores it.
    EXPECT_EQ(ExitCode("--headless --window 1080x1920 </dev/null"), 0);
}

}  // namespace
