#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

namespace {

int ExitCode(const std::string& arguments) {
    const int status =
        std::system((std::string(RINGFOLIO_EXE) + " " + arguments + " >/dev/null 2>&1").c_str());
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
    EXPECT_EQ(Output("--version").rfind("ringfolio ", 0), 0u);
    EXPECT_EQ(ExitCode("--version"), 0);
    EXPECT_NE(Output("--help").find("--fullscreen"), std::string::npos);
}

TEST(CommandLine, WindowSizeMustBeWidthByHeightWithinLimits) {
    for (const char* bad : {"540", "540x", "x960", "abcxdef", "10x960", "540x100000", "-540x960"}) {
        EXPECT_EQ(ExitCode(std::string("--headless --window ") + bad), 2) << bad;
    }
    // A good size is accepted; headless ignores it.
    EXPECT_EQ(ExitCode("--headless --window 1080x1920 </dev/null"), 0);
}

// A simulated notch: the title bar's controls keep clear of it.
TEST(CommandLine, SafeInsetsAreFourPixelCountsAndMoveTheControls) {
    for (const char* bad : {"40", "40,0,0", "40,0,0,0,0", "a,0,0,0", "-1,0,0,0", "40,,0,0", "40,0,0,99999"}) {
        EXPECT_EQ(ExitCode(std::string("--headless --safe-insets ") + bad), 2) << bad;
    }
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
        const std::string listing =
            Output("--headless --data-dir " + (data / "save").string() + " " + insets + " < " + commands);
        const size_t at = listing.find(R"("path":"Canvas/MainScreen/SignInButton","rect":[)");
        if (at == std::string::npos) return -1.0;
        return std::atof(listing.c_str() + listing.find(',', listing.find('[', at)) + 1);
    };
    const double plain = signInTop("");
    std::filesystem::remove_all(data);
    ASSERT_GE(plain, 0);
    EXPECT_NEAR(signInTop("--safe-insets 40,0,0,0"), plain + 40, 0.01);
    std::filesystem::remove_all(data);
}

}  // namespace
