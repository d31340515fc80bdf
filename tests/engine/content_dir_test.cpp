/*
 * Checks where the engine looks for its content: beside the executable by default, or in the
 * folder an environment variable names once that folder holds chapters.json. The fixture makes an
 * empty temporary folder for a test and clears the variable afterwards, so one test's setting
 * can't redirect the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/content_dir.h"

namespace {

struct ContentDirTest : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ringfolio-content-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override {
        ::unsetenv("RINGFOLIO_CONTENT_DIR");
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

TEST_F(ContentDirTest, FoundBesideTheExecutableAsInstalled) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the executable is node itself";
#endif
    // Tests run from <build>/bin, with the content staged in <build>/share.
    const auto found = Engine::ContentDirectory();
    ASSERT_FALSE(found.empty()) << Engine::ContentSearchPath();
    EXPECT_EQ(found.filename(), "ringfolio");
    EXPECT_EQ(found.parent_path().filename(), "share");
    EXPECT_TRUE(std::filesystem::exists(Engine::ContentFile("chapters.json")));
}

TEST_F(ContentDirTest, TheVariableWinsOnlyWhenItHoldsContent) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the content is found through the variable alone";
#endif
    // Read before the variable is set, so that it is the fallback to compare with.
    const auto installed = Engine::ContentDirectory();
    ::setenv("RINGFOLIO_CONTENT_DIR", dir.c_str(), 1);
    EXPECT_EQ(Engine::ContentDirectory(), installed) << "an empty folder is passed over";
    // A bare {} is enough to make the folder count. The next call has to look again, not repeat
    // its earlier answer.
    std::ofstream(dir / "chapters.json") << "{}";
    EXPECT_EQ(Engine::ContentDirectory(), dir);
    EXPECT_EQ(Engine::ContentFile("music/a.ogg"), dir / "music/a.ogg");
}
