/*
 * Checks that the quality level passes from one runner to the next through a settings file.
 * KeepQualityLevel applies the stored level to a runtime and from then on writes the file when the
 * level changes, so the tests call it first and SetLevel after, except where a level set
 * beforehand is to stand for one run. Problems show up as log lines, which the tests take and
 * count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine_settings.h"
#include "engine/core/headless.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() /
               ("ringfolio-engine-settings-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The path can repeat one from a run that ended before its destructor, and a leftover file
        // would pass for a stored level.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path File() const { return path / Engine::kEngineSettingsFile; }
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
};

}  // namespace

TEST(EngineSettings, TheQualityLevelIsKeptAcrossRuns) {
    Folder folder;
    {
        Engine::HeadlessRunner runner;
        Engine::KeepQualityLevel(runner.runtime, folder.path);
        EXPECT_EQ(runner.runtime.quality.Level(), 2);  // nothing stored: the default
        // Starting with the default writes nothing; the first change creates the file.
        EXPECT_FALSE(fs::exists(folder.File()));
        runner.runtime.quality.SetLevel(0);
    }
    // The first runner is gone by now, so this one can learn of level 0 only from the file.
    Engine::HeadlessRunner next;
    Engine::KeepQualityLevel(next.runtime, folder.path);
    EXPECT_EQ(next.runtime.quality.Level(), 0);
    EXPECT_EQ(next.runtime.quality.activeRenderSettings, next.runtime.quality.levels[0]);

    // A level given for one run is used but not stored until changed.
    Engine::HeadlessRunner oneOff;
    oneOff.runtime.quality.SetLevel(1);
    // With true, the level 1 set just before stands, instead of giving way to the stored 0.
    Engine::KeepQualityLevel(oneOff.runtime, folder.path, true);
    EXPECT_EQ(oneOff.runtime.quality.Level(), 1);
    std::string problem;
    EXPECT_EQ(Engine::ReadQualityLevel(folder.File(), problem), 0);
}

TEST(EngineSettings, ABadFileIsReportedAndTheDefaultApplies) {
    // In order: empty, not JSON, not an object, another format number, a level given as a string,
    // a negative level, an unknown key, and a level past the last one.
    for (const char* text :
         {"", "not json", "[1]", "{\"format\":2,\"qualityLevel\":1}",
          "{\"format\":1,\"qualityLevel\":\"1\"}", "{\"format\":1,\"qualityLevel\":-1}",
          "{\"format\":1,\"qualityLevel\":1,\"extra\":0}", "{\"format\":1,\"qualityLevel\":7}"}) {
        // The path is the same in each round, so the destructor has to clear it before the next
        // text is written.
        Folder folder;
        folder.Write(text);
        Engine::HeadlessRunner runner;
        runner.runtime.log.echoToStderr = false;
        Engine::KeepQualityLevel(runner.runtime, folder.path);
        EXPECT_EQ(runner.runtime.quality.Level(), 2) << text;
        // Taken before the level changes, so the one line counted comes from reading the file.
        const auto lines = runner.runtime.log.TakeLines();
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].level, Engine::Log::Level::Warning);
        // The next change replaces the bad file with a good one.
        runner.runtime.quality.SetLevel(1);
        std::string problem;
        EXPECT_EQ(Engine::ReadQualityLevel(folder.File(), problem), 1) << text << ": " << problem;
    }
}

TEST(EngineSettings, AFailedWriteIsLoggedAndChangesNothingElse) {
    Folder folder;
    Engine::HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    // A file that isn't there is no problem when reading, so the single line below comes from the
    // write, which can't create a file in a folder that doesn't exist.
    Engine::KeepQualityLevel(runner.runtime, folder.path / "missing-folder");
    runner.runtime.quality.SetLevel(0);
    EXPECT_EQ(runner.runtime.quality.Level(), 0);
    const auto lines = runner.runtime.log.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Engine::Log::Level::Error);
}
