/*
 * Checks how the store's file helpers behave when the data folder holds something other than the
 * player's own plain files: symbolic links, a pipe, a folder in a file's place, wrong modes and
 * owners. The tests share a fixture that builds a fresh private folder with a second file beside
 * it, and they look both at what a call returned and at what it left on disk. The folder test
 * changes the mode and then the owner of that one folder step by step, so its checks depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/store/data_dir.h"
#include "engine/core/engine_settings.h"
#include "engine/store/safe_file.h"

namespace fs = std::filesystem;

namespace {

// A data folder (mode 0700) and, beside it, a file another user's symlink
// would point at.
struct Planted : testing::Test {
    fs::path root, data, victim;
    void SetUp() override {
        // The process id and the test's name keep tests apart when several run at the same time in
        // the shared temporary folder.
        root = fs::temp_directory_path() /
               ("ringfolio-planted-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run may have left a folder of the same name, as process ids are reused.
        fs::remove_all(root);
        data = root / "data";
        // The call returns the problem as text, so "" means success; on failure the ASSERT keeps
        // the test body from running.
        ASSERT_EQ(Engine::CreatePrivateDirectories(data), "");
        victim = root / "victim";
        std::ofstream(victim) << "keep me";
    }
    void TearDown() override { fs::remove_all(root); }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Planted, ASymlinkInTheTemporarysPlaceIsRemovedNotFollowed) {
    // The link sits at the target's name plus ".new", the path the write uses for its temporary;
    // writing through it would overwrite victim.
    fs::create_symlink(victim, data / "engine.json.new");
    std::string problem;
    ASSERT_TRUE(Engine::WriteQualityLevel(data / "engine.json", 1, problem)) << problem;
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_EQ(Engine::ReadQualityLevel(data / "engine.json", problem), 1) << problem;
    // symlink_status looks at the link itself, where a plain exists would follow it to victim.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "engine.json.new")));
    EXPECT_EQ(fs::status(data / "engine.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Planted, AFailedReplaceLeavesTheOldFile) {
    std::ofstream(data / "settings") << "old";
    // A folder, with something in it, where the temporary goes: unlink
    // cannot clear it, and O_EXCL refuses it.
    fs::create_directories(data / "settings.new" / "inside");
    std::string problem;
    EXPECT_FALSE(Engine::ReplaceFile(data / "settings", "new", problem));
    // Naming the temporary in the message shows that the step which failed was making it, not a
    // later one.
    EXPECT_NE(problem.find("settings.new"), std::string::npos) << problem;
    EXPECT_EQ(Read(data / "settings"), "old");
}

TEST_F(Planted, APrefsDbSymlinkIsNotOpened) {
    const fs::path empty = root / "empty";
    // The target has zero bytes, which SQLite accepts as a new database, so following the link
    // would make it grow.
    std::ofstream{empty};
    fs::create_symlink(empty, data / "prefs.db");
    std::string said;
    {
        auto store = Engine::OpenPreferencesStore(
            data, [&said](bool, const std::string& line) { said += line; });
        store->SetInt("money", 5);
        store->Commit();
    }
    EXPECT_NE(said.find("is a symbolic link"), std::string::npos) << said;
    EXPECT_EQ(fs::file_size(empty), 0u) << "nothing was made a database";
}

TEST_F(Planted, OwnFilesAreReadOnlyWhenSmallAndPlain) {
    std::ofstream(data / "entry") << "bytes";
    EXPECT_EQ(Engine::ReadOwnFile(data / "entry", 16), "bytes");
    EXPECT_FALSE(Engine::ReadOwnFile(data / "entry", 4)) << "over the bound";
    // The link leads to a file that was just accepted under the same bound, so only the link
    // itself can cause the refusal.
    fs::create_symlink(data / "entry", data / "link");
    EXPECT_FALSE(Engine::ReadOwnFile(data / "link", 16));
    fs::create_symlink("/dev/zero", data / "zero");
    EXPECT_FALSE(Engine::ReadOwnFile(data / "zero", 16));
#ifndef __EMSCRIPTEN__  // node's file system, under the wasm tests, shows a pipe as a plain file
    // Opening a pipe for reading normally waits until someone opens it for writing; nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Engine::ReadOwnFile(data / "pipe", 16)) << "and without blocking";
#endif
    EXPECT_FALSE(Engine::ReadOwnFile(data / "absent", 16));
}

TEST_F(Planted, OnlyAPrivateFolderOfThisUserHoldsTheData) {
    EXPECT_EQ(Engine::DataFolderProblem(data), std::nullopt);
    EXPECT_EQ(Engine::DataFolderProblem(root / "not-yet"), std::nullopt) << "it is made private";
    struct Case {
        fs::perms mode;
        const char* said;  // nullptr: accepted
    };
    // Reading and entering by others is accepted, as in the second case (mode 0741); what counts
    // is who can write.
    const Case cases[] = {
        {fs::perms::owner_all, nullptr},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec, nullptr},
        // The folder's group is the player's own here (umask 002 with a private group).
        {fs::perms::owner_all | fs::perms::group_write, nullptr},
        {fs::perms::all, "can be written by other users (mode 0777"},
    };
    for (const Case& each : cases) {
        fs::permissions(data, each.mode);
        const auto problem = Engine::DataFolderProblem(data);
        if (each.said == nullptr) {
            EXPECT_EQ(problem, std::nullopt) << *problem;
        } else {
            ASSERT_TRUE(problem);
            // rfind with position 0 matches at the start only, so this checks the beginning of the
            // message.
            EXPECT_EQ(problem->rfind("the data folder " + data.string() + " " + each.said, 0), 0u)
                << *problem;
        }
    }
    // A group-writable folder of some other group is refused; only root can
    // give its folder away to test that.
#ifndef __EMSCRIPTEN__  // (one fictional user and group there)
    if (::geteuid() == 0 && ::chown(data.c_str(), static_cast<uid_t>(-1), ::getegid() + 1) == 0) {
        // This is mode 0720 again, which the loop accepted; the owner is unchanged because chown
        // takes an id of -1 as "leave as is", so the group makes the difference.
        fs::permissions(data, fs::perms::owner_all | fs::perms::group_write);
        const auto problem = Engine::DataFolderProblem(data);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find("can be written by other users (mode 0720"), std::string::npos)
            << *problem;
    }
#endif
    // With mode 0700 restored, the last check can fail on the owner alone.
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_NE(Engine::DataFolderProblem(victim).value_or("").find("is not a folder"),
              std::string::npos);
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm builds know one user only";
#endif
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_EQ(::chown(data.c_str(), 4321, 4321), 0);
    EXPECT_NE(
        Engine::DataFolderProblem(data).value_or("").find("belongs to another user (uid 4321)"),
        std::string::npos);
}

}  // namespace
