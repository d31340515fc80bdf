#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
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
