// The executable when the preferences store is in trouble: another program
// holding its lock. An acknowledged write is on disk; a run that cannot save
// says so and fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

std::vector<std::string> Headless(const TempDir& dir) {
    return {"--headless", "--data-dir", dir / "data"};
}

// Another program's connection holding the store's write lock until released.
class WriteLockHolder {
public:
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // statement. Held() therefore tells whether other writers are already shut out.
    explicit WriteLockHolder(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLockHolder() {
        Release();
        sqlite3_close(db_);
    }
    bool Held() const { return held_; }
    // held_ turns a second call into a no-op, so the destructor may follow an explicit release.
    void Release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Asks a fresh run on the same data directory, so the answer comes from disk and not from an
// earlier session's memory. Gives -1 when the key or its int is missing.
int StoredMoney(const TempDir& dir) {
    std::string out;
    AppTest::Run(Headless(dir), "{\"cmd\":\"prefs\"}\n", &out, nullptr);
    const Json prefs = Json::parse(out).at("prefs");
    return prefs.contains("money") ? prefs["money"].value("int", -1) : -1;
}

}  // namespace

TEST(StoreFailures, AnAcknowledgedWriteOutlastsABriefLockAndSurvivesAKill) {
    TempDir dir;
    Session session(Headless(dir), dir / "stderr");
    ASSERT_EQ(session.Send(R"({"cmd":"frames","n":2})").value("ok", false), true);
    WriteLockHolder lock(dir / "data/prefs.db");
    ASSERT_TRUE(lock.Held());
    // Send blocks until the reply arrives, so a second thread has to release the lock while the
    // write waits. It holds lock by reference and must be joined before lock goes out of scope.
    std::thread releaser([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.Release();
    });
    const Json reply = session.Send(R"({"cmd":"setpref","key":"money","int":777})");
    releaser.join();
    EXPECT_EQ(reply, Json::parse(R"({"ok":true})"));
    // A killed process cannot save on its way out, so 777 must have been stored before the ok
    // reply. Wait ensures it is gone before the next run opens the directory.
    session.Kill();
    session.Wait();
    EXPECT_EQ(StoredMoney(dir), 777);
}

TEST(StoreFailures, AWriteThatCannotBeSavedIsNotAcknowledgedAndTheRunFails) {
    TempDir dir;
    std::string err;
    {
        Session session(Headless(dir), dir / "stderr");
        ASSERT_EQ(session.Send(R"({"cmd":"frames","n":2})").value("ok", false), true);
        WriteLockHolder lock(dir / "data/prefs.db");
        ASSERT_TRUE(lock.Held());
        const Json reply = session.Send(R"({"cmd":"setpref","key":"money","int":555})");
        // The default is true, so a reply without an ok field fails here too.
        EXPECT_EQ(reply.value("ok", true), false) << reply.dump();
        EXPECT_NE(reply.value("error", "").find("could not be saved"), std::string::npos);
        session.Write("{\"cmd\":\"quit\"}\n");
        EXPECT_EQ(session.ReadLine(), "{\"ok\":true}");
        EXPECT_EQ(session.Wait(), 1) << "a run that ends with unsaved writes fails";
        err = AppTest::ReadFile(dir / "stderr");
    }
    EXPECT_NE(err.find("unsaved"), std::string::npos) << err;
    // The lock and the session ended with the block above, so a fresh run can open the store.
    EXPECT_NE(StoredMoney(dir), 555);
}

namespace {

// Another program in exclusive locking mode: nobody else may even read.
class ExclusiveLockHolder {
public:
    explicit ExclusiveLockHolder(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        // sqlite3_exec stops at the first failing statement, so held_ is true only if all three
        // worked. The insert needs a meta table, so an earlier run must have created the store;
        // the row is never committed and vanishes on close.
        held_ = sqlite3_exec(db_,
                             "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                             "INSERT INTO meta VALUES('held', 1);",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveLockHolder() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        // In exclusive locking mode the end of a transaction does not give up the file lock, so a
        // rollback would not be enough. Closing the connection drops both.
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A missing object makes at() throw, so a wrong path fails the test and is not taken for a hidden
// notice.
bool NoticeShows(Session& session) {
    const Json reply = session.Send(R"({"cmd":"object","path":"SaveNoticeCanvas/SaveNotice"})");
    return reply.at("object").at("activeInHierarchy").get<bool>();
}

}  // namespace

// The notice lies over the top bar while it shows; a tap puts it away.
TEST(StoreFailures, ATapPutsTheNoticeAway) {
    TempDir dir;
    ASSERT_EQ(AppTest::Run(Headless(dir), "{\"cmd\":\"setpref\",\"key\":\"money\",\"int\":4200}\n",
                           nullptr, nullptr),
              0);
    ExclusiveLockHolder lock(dir / "data/prefs.db");
    ASSERT_TRUE(lock.Held());
    Session session(Headless(dir), dir / "stderr");
    session.Send(R"({"cmd":"frames","n":3})");
    ASSERT_TRUE(NoticeShows(session));
    EXPECT_EQ(session.Send(R"({"cmd":"tap","path":"SaveNoticeCanvas/SaveNotice"})").at("ok"), true);
    EXPECT_FALSE(NoticeShows(session));
    lock.Release();
}

// The file holds progress but cannot be written at start: the game shows the
// real progress, tells the player once, and saves once the file frees up.
TEST(StoreFailures, AStoreThatCannotBeWrittenShowsTheRealProgressAndANotice) {
    TempDir dir;
    ASSERT_EQ(AppTest::Run(Headless(dir), "{\"cmd\":\"setpref\",\"key\":\"money\",\"int\":4200}\n",
                           nullptr, nullptr),
              0);
    ExclusiveLockHolder lock(dir / "data/prefs.db");
    ASSERT_TRUE(lock.Held());
    Session session(Headless(dir), dir / "stderr");
    session.Send(R"({"cmd":"frames","n":3})");
    EXPECT_TRUE(NoticeShows(session));
    EXPECT_EQ(session.Send(R"({"cmd":"object","path":"SaveNoticeCanvas/SaveNotice/Label"})")
                  .at("object")
                  .at("components")
                  .back()
                  .at("fields")
                  .at("text"),
              "Progress is not being saved");
    EXPECT_EQ(session.Send(R"({"cmd":"prefs"})").at("prefs").at("money").at("int"), 4200)
        << "the real progress, not the start values";
    // The lock is still held here, so the notice goes away by time alone and not because saving
    // works again.
    session.Send(R"({"cmd":"seconds","s":7})");
    EXPECT_FALSE(NoticeShows(session)) << "told once, then out of the way";

    lock.Release();
    session.Send(R"({"cmd":"seconds","s":1.5})");
    EXPECT_EQ(session.Send(R"({"cmd":"setpref","key":"tokens","int":9})"),
              Json::parse(R"({"ok":true})"));
    session.Write("{\"cmd\":\"quit\"}\n");
    session.ReadLine();
    EXPECT_EQ(session.Wait(), 0);
    // Saving tokens after the lock must not have replaced the stored money with a start value.
    EXPECT_EQ(StoredMoney(dir), 4200);
}

// A save cut short (a bad sector, a copy that stopped): the game starts with
// the progress from the last good copy and says so once, on screen.
TEST(StoreFailures, ADamagedStoreIsRestoredFromItsBackupWithANotice) {
    TempDir dir;
    ASSERT_EQ(AppTest::Run(Headless(dir), "{\"cmd\":\"setpref\",\"key\":\"money\",\"int\":4200}\n",
                           nullptr, nullptr),
              0);
    std::filesystem::resize_file(dir / "data/prefs.db", 16);
    Session session(Headless(dir), dir / "stderr");
    session.Send(R"({"cmd":"frames","n":3})");
    EXPECT_TRUE(NoticeShows(session));
    const std::string text =
        session.Send(R"({"cmd":"object","path":"SaveNoticeCanvas/SaveNotice/Label"})")
            .at("object")
            .at("components")
            .back()
            .at("fields")
            .at("text");
    EXPECT_EQ(text.rfind("Progress restored from a backup of ", 0), 0u) << text;
    EXPECT_EQ(session.Send(R"({"cmd":"prefs"})").at("prefs").at("money").at("int"), 4200);
    session.Send(R"({"cmd":"seconds","s":7})");
    EXPECT_FALSE(NoticeShows(session)) << "told once";
    session.Write("{\"cmd\":\"quit\"}\n");
    session.ReadLine();
    EXPECT_EQ(session.Wait(), 0);
}

// The data folder deleted while the game runs: writes would go to a file
// nobody can open again, so they are not acknowledged; once the folder is
// back, everything the session holds is saved there.
TEST(StoreFailures, ADataFolderDeletedMidSessionIsNotSavedToUntilItIsBack) {
    TempDir dir;
    Session session(Headless(dir), dir / "stderr");
    ASSERT_EQ(session.Send(R"({"cmd":"setpref","key":"money","int":700})"),
              Json::parse(R"({"ok":true})"));
    std::filesystem::remove_all(dir / "data");
    const Json lost = session.Send(R"({"cmd":"setpref","key":"tokens","int":5})");
    EXPECT_EQ(lost.value("ok", true), false) << lost.dump();
    session.Send(R"({"cmd":"frames","n":20})");
    EXPECT_TRUE(NoticeShows(session));

    std::filesystem::create_directory(dir / "data");
    EXPECT_EQ(session.Send(R"({"cmd":"setpref","key":"tokens","int":6})"),
              Json::parse(R"({"ok":true})"));
    session.Write("{\"cmd\":\"quit\"}\n");
    session.ReadLine();
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(StoredMoney(dir), 700) << "written again into the new folder";
}
