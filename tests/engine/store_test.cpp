/*
 * Tests the preference stores, in memory and in SQLite, from plain reads and writes to killed
 * writers, full disks, locks, foreign files and damaged pages. A shared list of cases runs against
 * both kinds; the rest opens the SQLite store on files prepared in a temporary folder, then
 * compares its values, its log lines and the files left beside it. Work that needs a crash or
 * lesser rights runs in a child process, which reports back through a pipe. Many tests close one
 * store and open another on the same path, because only a fresh handle shows what really reached
 * the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/store/data_dir.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Engine::MemoryPreferencesStore;
using Engine::PreferencesStore;
using Engine::SqlitePreferencesStore;
using Engine::StoreLog;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Type = PreferencesStore::ValueType;

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer; if it
        // fails, the path stays empty.
        std::string pattern = (fs::temp_directory_path() / "ringfolio-store-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct LogCapture {
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    // The returned function keeps a pointer to this object, so the capture must outlive every
    // store that logs to it, including the lines a store may write while it closes.
    StoreLog Sink() {
        return [this](bool isError, const std::string& line) {
            (isError ? errors : infos).push_back(line);
        };
    }
};

// Binary mode keeps the bytes exact; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using Row = std::tuple<std::string, Type, int, float>;

// Turns the entries into tuples, which the test library can compare and print; the value that does
// not belong to an entry's type is set to zero and so plays no part.
std::vector<Row> Rows(const PreferencesStore& store) {
    std::vector<Row> rows;
    for (const auto& entry : store.Entries()) {
        rows.emplace_back(entry.key, entry.type, entry.type == Type::Int ? entry.intValue : 0,
                          entry.type == Type::Float ? entry.floatValue : 0.0f);
    }
    return rows;
}

// Keys are outside input: none of these may change the SQL that stores them.
const std::vector<std::string>& AwkwardKeys() {
    // Two literals need care. The hex escape before "de" would swallow those letters as further
    // hex digits, so the string is split there; and the key with a NUL gives its length, 3 + 1 + 6
    // = 10, as it would otherwise end at the NUL.
    static const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE int_prefs; --",
        "x' OR '1'='1",
        "?1 ?2 :name @name $name",
        "",
        "\xc3\x9cnic\xc3\xb8"
        "de \xe7\x94\xbb",
        std::string("nul\0inside", 10),
        "not UTF-8: \xff\xfe\xc3",
        std::string(1000, 'k'),
    };
    return keys;
}

// One case of the behaviour every store shares: writes, then checks that
// must hold right away and, for a file store, after a reopen as well.
struct StoreCase {
    const char* name;
    // The check is separate from the write so that it can run a second time on a reopened store,
    // which has to give the same answers without any new write.
    std::function<void(PreferencesStore&)> write;
    std::function<void(const PreferencesStore&)> check;
};

const std::vector<StoreCase>& SharedCases() {
    static const std::vector<StoreCase> cases = {
        {"absent keys read the caller's default", [](PreferencesStore&) {},
         [](const PreferencesStore& store) {
             EXPECT_EQ(store.GetInt("money", 3000), 3000);
             // Without a default from the caller, an absent key reads as zero.
             EXPECT_EQ(store.GetInt("tokens"), 0);
             EXPECT_EQ(store.GetFloat("musicVolume", 75), 75);
             EXPECT_EQ(store.GetFloat("soundVolume"), 0);
             EXPECT_THAT(store.Entries(), IsEmpty());
         }},
        {"an int and a float of the same name are separate entries",
         [](PreferencesStore& store) {
             store.SetInt("x", 7);
             store.SetFloat("x", 2.5f);
             store.SetInt("onlyInt", 1);
             store.SetFloat("onlyFloat", 1.5f);
         },
         [](const PreferencesStore& store) {
             EXPECT_EQ(store.GetInt("x"), 7);
             EXPECT_EQ(store.GetFloat("x"), 2.5f);
             // A key stored only under the other type counts as absent: the value is not
             // converted, and the caller's default of -1 comes back.
             EXPECT_EQ(store.GetFloat("onlyInt", -1), -1);
             EXPECT_EQ(store.GetInt("onlyFloat", -1), -1);
             EXPECT_THAT(store.Entries(), SizeIs(4));
         }},
        {"a second write replaces the first",
         [](PreferencesStore& store) {
             store.SetInt("money", 3000);
             store.SetFloat("cameraSensitivity", 0.1f);
             store.SetInt("money", 2500);
             store.SetFloat("cameraSensitivity", 0.7f);
         },
         [](const PreferencesStore& store) {
             EXPECT_EQ(store.GetInt("money"), 2500);
             EXPECT_EQ(store.GetFloat("cameraSensitivity"), 0.7f);
             // Two keys written twice must leave two entries, not four.
             EXPECT_THAT(store.Entries(), SizeIs(2));
         }},
        {"entries are sorted by key, ints before floats",
         [](PreferencesStore& store) {
             store.SetFloat("b", 1);
             store.SetInt("c", 3);
             store.SetInt("b", 2);
             store.SetFloat("a", 4);
             store.SetInt("B", 5);
         },
         [](const PreferencesStore& store) {
             // Keys are ordered by their bytes, so the capital "B" comes before "a". For the
             // shared name "b" the int comes first, although the float was written earlier.
             EXPECT_EQ(Rows(store), (std::vector<Row>{{"B", Type::Int, 5, 0.0f},
                                                      {"a", Type::Float, 0, 4.0f},
                                                      {"b", Type::Int, 2, 0.0f},
                                                      {"b", Type::Float, 0, 1.0f},
                                                      {"c", Type::Int, 3, 0.0f}}));
         }},
        {"values at the ends of their range come back exactly",
         [](PreferencesStore& store) {
             store.SetInt("min", std::numeric_limits<int>::min());
             store.SetInt("max", std::numeric_limits<int>::max());
             // SQLite keeps reals as doubles; each float fits in a double exactly, so the way
             // there and back must not change a bit, even for 0.1f or the smallest denormal.
             store.SetFloat("tenth", 0.1f);
             store.SetFloat("max", std::numeric_limits<float>::max());
             store.SetFloat("denormal", std::numeric_limits<float>::denorm_min());
             store.SetFloat("inf", -std::numeric_limits<float>::infinity());
         },
         [](const PreferencesStore& store) {
             EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
             EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
             EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
             EXPECT_EQ(store.GetFloat("max"), std::numeric_limits<float>::max());
             EXPECT_EQ(store.GetFloat("denormal"), std::numeric_limits<float>::denorm_min());
             EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
         }},
        {"keys with quotes, SQL text and odd bytes are kept unchanged",
         [](PreferencesStore& store) {
             int n = 0;
             for (const auto& key : AwkwardKeys()) {
                 // Each key gets its own number, the third one 3 and 3.5 for example, so a key
                 // that was cut short or mixed up with another would read back a wrong value.
                 store.SetInt(key, ++n);
                 store.SetFloat(key, n + 0.5f);
             }
         },
         [](const PreferencesStore& store) {
             int n = 0;
             for (const auto& key : AwkwardKeys()) {
                 ++n;
                 EXPECT_EQ(store.GetInt(key), n) << key;
                 EXPECT_EQ(store.GetFloat(key), n + 0.5f) << key;
             }
             // Ten keys with an int and a float each make 20 entries; two keys merged into one
             // would lower the count.
             EXPECT_THAT(store.Entries(), SizeIs(2 * AwkwardKeys().size()));
         }},
    };
    return cases;
}

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PreferencesStore>(const fs::path&, StoreLog)> open;
    // Decides whether a case is checked again after a reopen; a store in memory has nothing to
    // reopen.
    bool persistent;
};

// The test library finds this overload by its name and prints the kind's name instead of the
// object's raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class StoreContract : public ::testing::TestWithParam<StoreKind> {};

TEST_P(StoreContract, SharedCases) {
    for (const StoreCase& c : SharedCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's entries out of the next one's counts.
        TempDir dir;
        LogCapture log;
        const fs::path path = dir.Path() / "prefs.db";
        auto store = GetParam().open(path, log.Sink());
        c.write(*store);
        c.check(*store);
        if (GetParam().persistent) {
            store->Commit();
            // The first handle is closed before the second opens, so the second check can draw
            // only on the file.
            store.reset();
            SCOPED_TRACE("after reopening");
            // The reopened store is a temporary that lives to the end of this statement, long
            // enough for the check to use it.
            c.check(*GetParam().open(path, log.Sink()));
        }
        EXPECT_THAT(log.errors, IsEmpty());
    }
}

// The memory store ignores the path and the log it is offered, which lets both kinds share one
// signature. The last function names the test instances, and those names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&, StoreLog) {
                                    return std::make_unique<MemoryPreferencesStore>();
                                },
                                false},
                      StoreKind{"Sqlite",
                                [](const fs::path& path, StoreLog log) {
                                    return std::make_unique<SqlitePreferencesStore>(path,
                                                                                    std::move(log));
                                },
                                true}),
    [](const auto& test) { return std::string(test.param.name); });

class SqliteStoreTest : public ::testing::Test {
protected:
    // Each call gives an independent handle on the same file, and a test may hold several at once.
    std::unique_ptr<SqlitePreferencesStore> Open() {
        return std::make_unique<SqlitePreferencesStore>(path, log.Sink());
    }

    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path path = dir.Path() / "prefs.db";
    LogCapture log;
};

TEST_F(SqliteStoreTest, OnlyCommittedWritesReachTheFile) {
    auto writer = Open();
    ASSERT_TRUE(writer->IsPersistent());
    writer->SetInt("money", 100);
    writer->Commit();
    // These two writes stay uncommitted until the second Commit; the handles opened in between
    // must still see 100 and no volume at all.
    writer->SetInt("money", 250);
    writer->SetFloat("musicVolume", 40);

    // A second handle sees the file, not the writer's memory.
    EXPECT_EQ(Open()->GetInt("money"), 100);
    EXPECT_EQ(Open()->GetFloat("musicVolume", 75), 75);
    EXPECT_EQ(writer->GetInt("money"), 250);

    writer->Commit();
    EXPECT_EQ(Open()->GetInt("money"), 250);
    EXPECT_EQ(Open()->GetFloat("musicVolume", 75), 40);

    // No Commit follows this write, so only the closing of the store can bring it to disk.
    writer->SetInt("tokens", 9);
    writer.reset();
    EXPECT_EQ(Open()->GetInt("tokens"), 9) << "the destructor commits";
    EXPECT_THAT(log.errors, IsEmpty());
}

TEST_F(SqliteStoreTest, NanIsKeptInMemoryAndDoesNotBlockOtherWrites) {
    auto store = Open();
    store->SetFloat("cameraSensitivity", 0.5f);
    store->Commit();
    // SQLite turns a bound NaN into NULL, so this value cannot be stored as a real. It shares a
    // commit with the money, which must be saved all the same.
    store->SetFloat("cameraSensitivity", std::nanf(""));
    store->SetInt("money", 7);
    store->Commit();
    EXPECT_TRUE(std::isnan(store->GetFloat("cameraSensitivity")));
    ASSERT_THAT(log.errors, SizeIs(1));
    EXPECT_THAT(log.errors[0], HasSubstr("cameraSensitivity"));

    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("money"), 7);
    // The refused value leaves the older row alone, so the file still holds 0.5 while the first
    // store read NaN from memory.
    EXPECT_EQ(reopened->GetFloat("cameraSensitivity"), 0.5f);
}

// A child writes the frame number under several keys each frame and commits;
// killed at a random point, the file must hold one whole frame.
TEST_F(SqliteStoreTest, KilledWriterLeavesTheLastCommittedFrame) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build has no child processes";
#endif
    const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The frame the round before left behind, or 0 in the first round. This handle is closed
        // again before the fork, as an SQLite connection must not be carried into a child process.
        int resume = Open()->GetInt("a");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SqlitePreferencesStore store(path, [](bool, const std::string&) {});
            for (int frame = store.GetInt("a") + 1;; ++frame) {
                // All eight keys and one float get the same number within one commit, so a
                // half-written frame would show up as differing values.
                for (const auto& key : keys) store.SetInt(key, frame);
                store.SetFloat("a", static_cast<float>(frame));
                store.Commit();
                // The number is sent only after Commit has returned, so whatever the parent reads
                // was committed before. On a failed write the child leaves through _exit, without
                // running the rest of the test program.
                if (::write(fds[1], &frame, sizeof frame) != sizeof frame) ::_exit(1);
            }
        }
        ::close(fds[1]);
        int committed = 0;
        // The child is let run a little further each round: 10 frames beyond the start, then 17,
        // 24 and 31, so the kill does not keep hitting the same spot.
        const int target = resume + 10 + 7 * round;
        while (committed < target) {
            // The parent has closed its own writing end, so if the child dies early the read
            // returns 0 and the test fails instead of waiting for ever.
            ASSERT_EQ(::read(fds[0], &committed, sizeof committed),
                      static_cast<ssize_t>(sizeof committed));
        }
        ::kill(child, SIGKILL);
        // Waiting makes sure that the child is gone, and its file locks with it, before the file
        // is opened again.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        auto store = Open();
        int frame = store->GetInt("a");
        // The child keeps running between the last number read and the kill, so the file may be
        // ahead of committed but not behind it.
        EXPECT_GE(frame, committed);
        for (const auto& key : keys) EXPECT_EQ(store->GetInt(key), frame) << key;
        // The float lives in another table than the ints, so this shows that one commit covers
        // both tables.
        EXPECT_EQ(store->GetFloat("a"), static_cast<float>(frame));
    }
    EXPECT_THAT(log.errors, IsEmpty());
}

// Stands in for a full disk: files may not grow past the cap.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        // Going over the limit raises this signal, which would end the process; with it ignored,
        // the write fails with an error, as it does on a full disk.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit capped = old_;
        // Only the soft limit is lowered, because a process without special rights can raise it
        // again up to the hard limit but could not raise the hard limit itself.
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() { Lift(); }
    // A test may call this early and the destructor calls it again; both times the same saved
    // limit and handler are put back.
    void Lift() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST_F(SqliteStoreTest, FailedCommitIsLoggedOnceAndRetried) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build cannot cap a file's size";
#endif
    auto store = Open();
    store->SetInt("money", 1);
    store->Commit();
    // At 200 KiB the key cannot fit into the 16 KiB of room that the cap leaves.
    const std::string bigKey(200 * 1024, 'k');
    {
        // The cap is measured from the -wal because new commits are appended there while the store
        // is open.
        FileSizeCap cap(fs::file_size(path.string() + "-wal") + 16 * 1024);
        store->SetInt(bigKey, 2);
        store->SetInt("money", 3);
        store->Commit();
        // The second attempt fails like the first but must add no second line to the log.
        store->Commit();
        ASSERT_THAT(log.errors, SizeIs(1));
        // The two changes are the big key and the money: the failed commit counts both, although
        // the money alone would have fitted.
        EXPECT_THAT(log.errors[0], HasSubstr("could not save 2 changes"));
        EXPECT_EQ(store->GetInt("money"), 3) << "the value stays in memory";
        // A fresh handle still reads 1, so the commit was undone as a whole.
        EXPECT_EQ(Open()->GetInt("money"), 1) << "nothing of the failed commit is on disk";
    }
    // The cap went away with its scope, so this attempt succeeds. It has no new writes to save,
    // only the two that were kept from before.
    store->Commit();
    EXPECT_THAT(log.errors, SizeIs(1));
    EXPECT_THAT(log.infos, testing::Contains(HasSubstr("saving again")));
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("money"), 3);
    EXPECT_EQ(reopened->GetInt(bigKey), 2);
}

// Builds a database with SQLite directly, as another program might.
void MakeDatabase(const fs::path& path, const char* sql, bool leaveWal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite normally copies the -wal into the main file and deletes it when the last connection
    // closes; this switch makes it stay behind, as after a crash.
    if (leaveWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Holds the three tables without a format row; the cases that need one insert it themselves, so
// they can also choose its number.
constexpr const char* kGoodSchema =
    "CREATE TABLE meta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE int_prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE float_prefs(key TEXT NOT NULL PRIMARY KEY, value REAL NOT NULL);";

std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    // A fixed start value makes the bytes the same on every run, so a file can later be compared
    // with a second call. The upper bits are taken because the low bits of such a generator repeat
    // after a few steps.
    for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    return bytes;
}

struct BadFile {
    const char* name;
    // Makes the file at the given path; the store is opened on it only afterwards.
    std::function<void(const fs::path&)> make;
    const char* reason;   // part of the error line
    size_t salvaged = 0;  // valid rows still readable in it
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class SqliteBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(SqliteBadFileTest, IsMovedAsideUntouchedAndTheStoreStartsEmpty) {
    TempDir dir;
    const fs::path path = dir.Path() / "prefs.db";
    const fs::path wal = path.string() + "-wal";
    GetParam().make(path);
    // The bytes are read before the store opens the file, as this copy is what the moved file is
    // compared with.
    const std::string original = ReadBytes(path);
    // Left empty when the file has no -wal, in which case there is nothing to compare for it.
    const std::optional<std::string> originalWal =
        fs::exists(wal) ? std::optional(ReadBytes(wal)) : std::nullopt;

    LogCapture log;
    auto store = std::make_unique<SqlitePreferencesStore>(path, log.Sink());
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_THAT(store->Entries(), SizeIs(GetParam().salvaged));

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // The -wal and -shm files that move along carry the same prefix, so they are left out; one
        // bad database must give exactly one name.
        if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            aside.push_back(entry.path());
        }
    }
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(ReadBytes(aside[0]), original);
    if (originalWal) {
        EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), *originalWal);
    }

    // A single line has to tell the whole story: the old path, the new one and the reason.
    ASSERT_THAT(log.errors, SizeIs(1));
    EXPECT_THAT(log.errors[0], HasSubstr(path.string()));
    EXPECT_THAT(log.errors[0], HasSubstr(aside[0].string()));
    EXPECT_THAT(log.errors[0], HasSubstr(GetParam().reason));

    // The new file at the old path is a working store.
    store->SetInt("money", 3000);
    // Closing saves the write, so the next store can find it on disk.
    store.reset();
    LogCapture again;
    SqlitePreferencesStore reopened(path, again.Sink());
    EXPECT_EQ(reopened.GetInt("money"), 3000);
    EXPECT_THAT(again.errors, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqliteBadFileTest,
    ::testing::Values(
        BadFile{"GarbageBytes", [](const fs::path& p) { WriteBytes(p, Garbage(8192)); },
                "not a database"},
        BadFile{"ShortText", [](const fs::path& p) { WriteBytes(p, "my notes\n"); },
                "not a database"},
        BadFile{"DamagedPage",
                [](const fs::path& p) {
                    MakeDatabase(p, kGoodSchema);
                    // With pages of 4096 bytes, the first one holds the file header and the
                    // schema. The tables therefore still appear to exist, and the damage shows
                    // only when their own pages are read.
                    std::string bytes = ReadBytes(p);
                    // Page 1 intact, every later page (the tables) overwritten.
                    bytes.replace(4096, bytes.size() - 4096, Garbage(bytes.size() - 4096));
                    WriteBytes(p, bytes);
                },
                ""},
        BadFile{"OtherSchema",
                [](const fs::path& p) {
                    // This is a sound database that SQLite opens without complaint; only a look at
                    // its tables tells that it belongs to something else.
                    MakeDatabase(p,
                                 "CREATE TABLE scores(player TEXT, points INTEGER);"
                                 "INSERT INTO scores VALUES('ann', 12);");
                },
                "unexpected table 'scores'"},
        BadFile{"MissingTable",
                [](const fs::path& p) {
                    MakeDatabase(p,
                                 "CREATE TABLE meta(name TEXT NOT NULL PRIMARY KEY, value "
                                 "INTEGER NOT NULL); INSERT INTO meta VALUES('format', 1);");
                },
                "no table 'int_prefs'"},
        BadFile{"WrongColumnType",
                [](const fs::path& p) {
                    // The names all fit and one type differs: value in int_prefs is TEXT where the
                    // store keeps integers.
                    MakeDatabase(p,
                                 "CREATE TABLE meta(name TEXT NOT NULL PRIMARY KEY, value "
                                 "INTEGER NOT NULL); INSERT INTO meta VALUES('format', 1);"
                                 "CREATE TABLE int_prefs(key TEXT NOT NULL PRIMARY KEY, value "
                                 "TEXT NOT NULL);"
                                 "CREATE TABLE float_prefs(key TEXT NOT NULL PRIMARY KEY, value "
                                 "REAL NOT NULL);");
                },
                "unexpected columns in table 'int_prefs'"},
        BadFile{
            "NewerFormat",
            [](const fs::path& p) {
                // The joined string is a temporary, but it lasts until the call has returned, so
                // its c_str stays valid throughout.
                MakeDatabase(
                    p,
                    (std::string(kGoodSchema) + "INSERT INTO meta VALUES('format', 2);").c_str());
            },
            "format version 2"},
        // The key index says "money" where the row says "sound": a write of
        // money would change sound. Only the full integrity check sees it.
        BadFile{"IndexDisagreesWithItsTable",
                [](const fs::path& p) {
                    // The page size comes before the tables, since it has no effect once the
                    // database has content.
                    MakeDatabase(p, (std::string("PRAGMA page_size=512;") + kGoodSchema +
                                     "INSERT INTO meta VALUES('format', 1);"
                                     "INSERT INTO int_prefs VALUES('money', 3000);")
                                        .c_str());
                    std::string bytes = ReadBytes(p);
                    // The table's row holds the key followed by its value 3000.
                    const size_t row = bytes.find(std::string("money\x0b\xb8", 7));
                    // The value 3000 is stored as the bytes 0x0b 0xb8 (11 * 256 + 184). Searching
                    // for the key together with them finds the table's row and not the index
                    // entry, which holds the same key without that value.
                    ASSERT_NE(row, std::string::npos);
                    // Both words have five letters, so nothing else on the page moves and its
                    // layout stays valid.
                    bytes.replace(row, 5, "sound");
                    WriteBytes(p, bytes);
                },
                "failed the integrity check", 1},
        BadFile{"TriggerOnATable",
                [](const fs::path& p) {
                    // The tables and the format are right, but this trigger would empty the floats
                    // with each new int, so checking the tables alone is not enough.
                    MakeDatabase(p, (std::string(kGoodSchema) +
                                     "INSERT INTO meta VALUES('format', 1);"
                                     "CREATE TRIGGER wipe AFTER INSERT ON int_prefs "
                                     "BEGIN DELETE FROM float_prefs; END;")
                                        .c_str());
                },
                "unexpected trigger 'wipe'"},
        // The foreign rows live only in the WAL: opening must not checkpoint
        // them into the main file, and the WAL must move with it.
        BadFile{"OtherSchemaWithWal",
                [](const fs::path& p) {
                    MakeDatabase(p,
                                 "PRAGMA journal_mode=WAL;"
                                 "CREATE TABLE scores(player TEXT, points INTEGER);"
                                 "INSERT INTO scores VALUES('ann', 12);",
                                 true);
                    // Without a -wal left behind, this case would merely repeat OtherSchema.
                    ASSERT_TRUE(fs::exists(p.string() + "-wal"));
                },
                "unexpected table 'scores'"}),
    [](const auto& test) { return std::string(test.param.name); });

// One bad row must not cost the player every other value: the file goes
// aside as it is, and the new store starts with every valid row.
TEST_F(SqliteStoreTest, MalformedRowsAreDroppedAndTheValidOnesCarriedOver) {
    // Five rows are bad: two texts in number columns, which SQLite stores as they are; 4294967296,
    // which is 2 to the 32nd and too large for an int; a key that is a blob; and 1e300, beyond the
    // largest float. Money, counterDogs and musicVolume are the three good ones.
    MakeDatabase(path, (std::string(kGoodSchema) +
                        "INSERT INTO meta VALUES('format', 1);"
                        "INSERT INTO int_prefs VALUES('money', 9100);"
                        "INSERT INTO int_prefs VALUES('tokens', 'lots');"
                        "INSERT INTO int_prefs VALUES('orderDogs', 4294967296);"
                        "INSERT INTO int_prefs VALUES(x'6b6579', 1);"
                        "INSERT INTO int_prefs VALUES('counterDogs', 3);"
                        "INSERT INTO float_prefs VALUES('musicVolume', 40.5);"
                        "INSERT INTO float_prefs VALUES('soundVolume', 1e300);"
                        "INSERT INTO float_prefs VALUES('cameraSensitivity', 'fast');")
                           .c_str());
    const std::string original = ReadBytes(path);
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(Rows(*store), (std::vector<Row>{{"counterDogs", Type::Int, 3, 0.0f},
                                                  {"money", Type::Int, 9100, 0.0f},
                                                  {"musicVolume", Type::Float, 0, 40.5f}}));
    }
    ASSERT_THAT(log.errors, SizeIs(1));
    EXPECT_THAT(log.errors[0], HasSubstr("5 malformed rows"));
    EXPECT_THAT(log.errors[0], HasSubstr("its 3 valid rows (5 rows dropped)"));
    // Starts as false, so the check also fails when no moved file is found at all.
    bool asideIntact = false;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            asideIntact = ReadBytes(entry.path()) == original;
        }
    }
    EXPECT_TRUE(asideIntact) << "the damaged file is kept aside as it was";
    // Empties the capture, so that the final check sees only what the reopening logs.
    log = LogCapture();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("money"), 9100) << "carried rows are on disk";
    EXPECT_EQ(reopened->GetFloat("musicVolume"), 40.5f);
    EXPECT_THAT(log.errors, IsEmpty());
}

TEST_F(SqliteStoreTest, MovingAsideNeverReplacesAnExistingFile) {
    WriteBytes(path, Garbage(4096));
    // Take the plain name for this second and the next few.
    std::vector<fs::path> taken;
    // The store's name for a moved file carries the time in seconds. Five names from now onwards
    // are taken, so the clock may tick on before the store opens and it still meets a used name.
    for (std::time_t t = std::time(nullptr), end = t + 5; t < end; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(path.string() + ".corrupt-" + stamp);
        WriteBytes(taken.back(), "taken");
    }
    auto store = Open();
    // Older moved-aside files may be pruned, but none is ever overwritten.
    for (const auto& name : taken) {
        if (fs::exists(name)) {
            EXPECT_EQ(ReadBytes(name), "taken") << name;
        }
    }
    ASSERT_THAT(log.errors, SizeIs(1));
    bool found = false;
    // Which second the store hit is not known, so each taken name is tried with "-2" behind it;
    // one of them must hold the garbage and be named in the log.
    for (const auto& name : taken) {
        const fs::path second = name.string() + "-2";
        if (fs::exists(second)) {
            EXPECT_EQ(ReadBytes(second), Garbage(4096));
            EXPECT_THAT(log.errors[0], HasSubstr(second.string()));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(SqliteStoreTest, EmptyFileIsInitialisedInPlace) {
    // To SQLite a file of zero bytes is a new database, so nothing is lost by using it, and it is
    // not treated as damaged.
    WriteBytes(path, "");
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_THAT(log.errors, IsEmpty());
    store->SetInt("money", 5);
    store.reset();
    EXPECT_EQ(Open()->GetInt("money"), 5);
}

// The customary number of the "nobody" user on Linux; the tests use it as user and as group.
constexpr uid_t kNobody = 65534;

// Runs `body` in a child process without root's power to read any file
// (as "nobody" when the tests run as root), with `dir` handed to that user;
// returns what the child wrote, or nullopt when it could not run.
std::optional<std::string> RunUnprivileged(const fs::path& dir,
                                           const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const bool root = ::geteuid() == 0;
    // The child must be able to create files in the folder, which still belongs to root at this
    // point.
    if (root && ::chown(dir.c_str(), kNobody, kNobody) != 0) return std::nullopt;
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(fds[0]);
        // The group has to change first: once the user is no longer root, the process may not
        // change its group any more.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        // A failed check inside the child would not reach the parent's test result, so body
        // returns what it saw as text and the caller compares that.
        const std::string result = body();
        // Leaving through _exit skips the destructors copied from the parent; otherwise the
        // child's TempDir would delete the folder that the parent still uses.
        ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    // Reading goes on until the child's end of the pipe closes, and comes before waitpid: a child
    // with more text than the pipe holds would otherwise wait for a reader while the parent waits
    // for it.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (root) [[maybe_unused]]
        int ignored = ::chown(dir.c_str(), 0, 0);
    // Exit codes 3 and 4 mark a failed change of user and a failed write; a crash counts as a
    // failure here too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return result;
}

// Files the environment keeps from us are not damaged files: they stay where
// they are, so the progress is there again once the cause is mended.
TEST_F(SqliteStoreTest, FileThatCannotBeOpenedIsNeverMovedAside) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build has no child processes";
#endif
    {
        // The store closes at the end of this block, so the file is complete before its bytes are
        // noted.
        auto store = Open();
        store->SetInt("money", 4200);
    }
    const std::string original = ReadBytes(path);
    // Counts any name with the marker in it, the -wal and -shm files included, as here nothing at
    // all may be moved.
    auto asideCount = [this] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            count += entry.path().filename().string().find(".corrupt-") != std::string::npos;
        return count;
    };

    SCOPED_TRACE("unreadable file");
    // Root can read a file even with no permission bits set, so the store has to be opened by the
    // unprivileged child.
    fs::permissions(path, fs::perms::none);
    const std::optional<std::string> seen = RunUnprivileged(dir.Path(), [this] {
        std::string lines;
        SqlitePreferencesStore store(path, [&lines](bool isError, const std::string& line) {
            if (isError) lines += line + "\n";
        });
        // A store that could read nothing answers with the default 3000; the error lines follow in
        // the same text.
        return std::to_string(store.GetInt("money", 3000)) + "\n" + lines;
    });
    ASSERT_TRUE(seen.has_value());
    EXPECT_THAT(*seen, HasSubstr("left it untouched"));
    EXPECT_THAT(*seen, ::testing::Not(HasSubstr("moved it")));
    EXPECT_EQ(asideCount(), 0);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(Open()->GetInt("money"), 4200) << "the progress is back once readable";

    SCOPED_TRACE("a directory in the file's place");
    const fs::path kept = dir.Path() / "kept.db";
    // The real file is moved out of the way first, because its path is needed for the folder.
    fs::rename(path, kept);
    fs::create_directory(path);
    // A folder with something in it cannot be removed by a plain rmdir, and its content shows
    // later whether the store touched it.
    fs::create_directory(path / "inside");
    // Checks that follow look at the first error line, so the earlier lines are dropped.
    log = LogCapture();
    EXPECT_FALSE(Open()->IsPersistent());
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_EQ(asideCount(), 0);
    ASSERT_THAT(log.errors, ::testing::Not(IsEmpty()));
    EXPECT_THAT(log.errors[0], HasSubstr("left it untouched"));
}

// Another connection in exclusive locking mode: nobody else may even read.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const fs::path& path) {
        sqlite3_open(path.c_str(), &db_);
        // sqlite3_exec stops at the first statement that fails, so held_ is true only if the lock
        // was taken and the insert went through.
        held_ = sqlite3_exec(db_,
                             "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                             "INSERT INTO meta VALUES('held', 1);",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ExclusiveLock() { Release(); }
    bool Held() const { return held_; }
    // Clearing the pointer lets the destructor call this again after an early release without
    // closing twice.
    void Release() {
        if (db_) sqlite3_close_v2(db_);  // rolls the insert back
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// The file holds real progress but cannot be written for now. The store
// shows what it holds, keeps writes in memory and saves them once it can.
TEST_F(SqliteStoreTest, FileThatCannotBeWrittenIsReadAndSavedOnceItCan) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build has no child processes";
#endif
    struct Cause {
        // Each start function makes one kind of trouble and hands back the way to end it; an empty
        // function means that the trouble could not be made.
        const char* name;
        // Starts the trouble; the returned function ends it.
        std::function<std::function<void()>(const fs::path& dir, const fs::path& file)> start;
    };
    const Cause causes[] = {
        {"disk full at start",
         [](const fs::path&, const fs::path&) -> std::function<void()> {
             // At a cap of zero, no write to a regular file gets through. The cap is shared
             // because a std::function must be copyable, and it lasts as long as the function that
             // lifts it.
             auto cap = std::make_shared<FileSizeCap>(0);
             return [cap] { cap->Lift(); };
         }},
        {"read-only data folder",
         [](const fs::path& folder, const fs::path&) -> std::function<void()> {
             // The file itself stays writable; what SQLite cannot do is create its -wal and -shm
             // beside it.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             return [folder] { fs::permissions(folder, fs::perms::owner_all); };
         }},
        {"a lock held past a second",
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             auto lock = std::make_shared<ExclusiveLock>(file);
             if (!lock->Held()) return {};
             return [lock] { lock->Release(); };
         }},
    };
    for (const Cause& cause : causes) {
        SCOPED_TRACE(cause.name);
        TempDir folder;
        const fs::path file = folder.Path() / "prefs.db";
        // In a child without root's power to write anywhere; it reports
        // what it saw as words.
        const std::optional<std::string> seen = RunUnprivileged(folder.Path(), [&] {
            {
                // This first store puts real progress on disk, and it is closed before the trouble
                // begins.
                SqlitePreferencesStore store(file, [](bool, const std::string&) {});
                store.SetInt("money", 4200);
                store.SetFloat("musicVolume", 20);
            }
            std::string errors;
            // The trouble is in place before the next store opens, so that store meets it from its
            // very start.
            auto end = cause.start(folder.Path(), file);
            if (!end) return std::string("the trouble could not be made");
            std::string report;
            {
                SqlitePreferencesStore store(file, [&errors](bool isError, const std::string& l) {
                    if (isError) errors += l + "\n";
                });
                // The defaults 3000 and 75 differ from the saved 4200 and 20, so the text tells
                // whether the file was really read.
                report += "money " + std::to_string(store.GetInt("money", 3000)) + ", music " +
                          std::to_string(static_cast<int>(store.GetFloat("musicVolume", 75))) +
                          (store.IsSaving() ? ", saving" : ", not saving");
                store.SetInt("money", 4300);
                // This commit cannot reach the disk yet, and the store has to keep its change for
                // later.
                store.Commit();
                // Adds words only if the flush succeeds, so the expected text without them shows
                // that Flush owned up to the failure.
                report += store.Flush() ? ", flushed in trouble" : "";
                end();
                report += store.Flush() ? ", flushed after" : ", still unsaved";
                report += store.IsSaving() ? ", saving" : ", not saving";
            }
            // A new store reads 4300 only if the flush after the trouble really wrote it.
            SqlitePreferencesStore reopened(file, [](bool, const std::string&) {});
            return report + "; reopened money " + std::to_string(reopened.GetInt("money")) + "\n" +
                   errors;
        });
        ASSERT_TRUE(seen.has_value());
        // The errors come after the first line break, so the start of the text can be compared
        // exactly and the log wording searched apart from it.
        EXPECT_THAT(*seen, ::testing::StartsWith("money 4200, music 20, not saving, flushed after, "
                                                 "saving; reopened money 4300\n"));
        EXPECT_THAT(*seen, HasSubstr("saving is retried"));
        EXPECT_THAT(*seen, ::testing::Not(HasSubstr("moved it")));
    }
}

// A file the player may read but not write (mode 0444, or made by another
// user): every start shows its progress, and the writes wait in memory.
TEST_F(SqliteStoreTest, ReadOnlyFileIsReadAndWritesWaitInMemory) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build has no child processes";
#endif
    struct Case {
        const char* name;
        bool leaveWal;        // the last writer was killed: -wal and -shm stay
        bool otherUsersFile;  // else the player's own file at mode 0444
    };
    for (const Case& c :
         {Case{"mode 0444", false, false}, Case{"mode 0444 with a WAL", true, false},
          Case{"another user's file", false, true},
          Case{"another user's file with a WAL", true, true}}) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path file = folder.Path() / "prefs.db";
        // A child writes the file, because ending it without closing the store is the way to leave
        // a -wal behind.
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Allocated with new so that closing it is a choice: without the delete, _exit ends
            // the process with the store still open.
            auto* store = new SqlitePreferencesStore(file, [](bool, const std::string&) {});
            store->SetInt("money", 4200);
            store->Commit();
            if (!c.leaveWal) delete store;
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        // Makes sure that the preparation worked, as a missing -wal would turn two of the cases
        // into copies of the others.
        ASSERT_EQ(fs::exists(file.string() + "-wal"), c.leaveWal);
        if (c.otherUsersFile && ::geteuid() != 0) continue;  // only root can make one
        // The -wal and -shm files need the same owner and mode as the main file, and they exist
        // only in the cases with a WAL.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string part = file.string() + suffix;
            if (!fs::exists(part)) continue;
            if (c.otherUsersFile) {
                ::chmod(part.c_str(), 0644);  // stays root's
                continue;
            }
            // When run as root, the files are handed to the child's user, so that they count as
            // its own at mode 0444.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(part.c_str(), kNobody, kNobody), 0);
            }
            ::chmod(part.c_str(), 0444);
        }
        const std::optional<std::string> seen = RunUnprivileged(folder.Path(), [&] {
            std::string report;
            // The second start must read 4200 again: the 4300 from the first was kept in memory
            // only and ended with that store.
            for (int start = 0; start < 2; ++start) {
                SqlitePreferencesStore store(file, [](bool, const std::string&) {});
                report += "money " + std::to_string(store.GetInt("money", 3000)) +
                          (store.IsSaving() ? ", saving" : ", not saving");
                store.SetInt("money", 4300);
                store.Commit();
                report += store.Flush() ? ", flushed; " : ", kept; ";
                report += std::to_string(store.GetInt("money")) + "\n";
            }
            return report;
        });
        ASSERT_TRUE(seen.has_value()) << "the child crashed";
        EXPECT_EQ(*seen,
                  "money 4200, not saving, kept; 4300\nmoney 4200, not saving, kept; 4300\n");
    }
}

// A store as a session leaves it: about a player's worth of rows, a backup
// from the session's first commit, later commits only in the file.
struct PlayedStore {
    // Split into two sessions: the first plays levels 0 to 29, the second 30 to 59, with the
    // backup falling on the commit for level 30.
    static constexpr int kLevels = 60;
    // Worth 3000 + 10 * 30 = 3300, against 3000 + 10 * 59 = 3590 at the end, so the money tells
    // which copy a value came from.
    int moneyInBackup = 0;
    int moneyAtEnd = 0;
};

// Plays the levels from `from` up to but not including `to`, with one commit each; the money grows
// by 10 per level and so marks how far a copy got.
void PlayLevels(SqlitePreferencesStore& store, int from, int to) {
    for (int level = from; level < to; ++level) {
        const std::string n = std::to_string(level);
        store.SetInt("easyStarsDogs" + n, 3);
        store.SetInt("isEasyCompletedDogs" + n, 1);
        store.SetFloat("bestTimeDogs" + n, 10.5f + level);
        store.SetInt("money", 3000 + 10 * level);
        store.Commit();
    }
}

// Writes a played store at `file`; with `killed` the files are copied while
// the session is still open, so its last commits are only in the -wal.
PlayedStore MakePlayedStore(const fs::path& file, bool killed) {
    PlayedStore played;
    const fs::path live = file.parent_path() / "live.db";
    {
        // This session has to close before the second opens, as the backup belongs to the first
        // commit of a session that finds earlier progress.
        SqlitePreferencesStore first(live, [](bool, const std::string&) {});
        PlayLevels(first, 0, PlayedStore::kLevels / 2);
    }
    SqlitePreferencesStore second(live, [](bool, const std::string&) {});
    PlayLevels(second, PlayedStore::kLevels / 2, PlayedStore::kLevels / 2 + 1);  // backed up
    // Read right after the one level that goes into the backup, before any later level changes it.
    played.moneyInBackup = second.GetInt("money");
    PlayLevels(second, PlayedStore::kLevels / 2 + 1, PlayedStore::kLevels);
    played.moneyAtEnd = second.GetInt("money");
    // The second store is still open here, so its commits have not been folded into the main file,
    // and both files are needed to have them all.
    if (killed) {
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(live.string() + suffix, file.string() + suffix);
    } else {
        // Closing folds the -wal into the main file. The store is destroyed by hand and then built
        // again in the same place, because the destructor runs once more at the end of the
        // function and needs a live object.
        second.~SqlitePreferencesStore();
        new (&second) SqlitePreferencesStore(live, [](bool, const std::string&) {});
        fs::copy_file(live, file);
    }
    // The copies beside the live file are taken along under the new name, since a store looks for
    // its backups next to its own file.
    for (const char* suffix : {".bak", ".bak.1"}) {
        if (fs::exists(live.string() + suffix)) {
            fs::copy_file(live.string() + suffix, file.string() + suffix);
        }
    }
    return played;
}

// Asks the schema for the number of a table's first page. Pages count from 1, so page n starts at
// byte (n - 1) * page size; 0 stands for not found.
size_t PageOf(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &row, nullptr);
    sqlite3_bind_text(row, 1, table, -1, SQLITE_STATIC);
    const size_t page = sqlite3_step(row) == SQLITE_ROW ? sqlite3_column_int(row, 0) : 0;
    sqlite3_finalize(row);
    sqlite3_close(db);
    return page;
}

// Damaged files, as a flipped bit, a cut or a bad sector leaves them: the
// store takes what it can read, fills the rest from the backup, and tells
// the player once. No value is ever older than the newest copy that has it.
TEST(SqliteDamagedStore, IsRestoredFromWhatIsReadableAndTheBackup) {
    // Newest is the money at the end of the play, 3590; Backup is the money of the level that was
    // backed up, 3300.
    enum class Expect { Newest, Backup };
    struct Case {
        const char* name;
        bool killed;
        std::function<void(const fs::path& file)> damage;
        Expect money;  // which copy's money the player gets back
        const char* notice;
    };
    auto flip = [](size_t offset) {
        return [offset](const fs::path& file) {
            std::string bytes = ReadBytes(file);
            ASSERT_LT(offset, bytes.size());
            // The exclusive or turns over exactly one bit, so the byte is sure to change whatever
            // it held.
            bytes[offset] = static_cast<char>(bytes[offset] ^ 0x40);
            WriteBytes(file, bytes);
        };
    };
    auto truncate = [](size_t size) {
        return [size](const fs::path& file) { fs::resize_file(file, size); };
    };
    // "Restored" is expected where a backup had to supply something, "recovered" where the damaged
    // file alone was enough. The first ends before the backup's age, so only the start of the
    // notice is compared.
    const char* kRestored = "Progress restored from a backup of ";
    const char* kRecovered = "Progress recovered from a damaged save";
    // The page's store checkpoints its -wal every 32 pages, so there a
    // damaged -wal costs only the commits since the last checkpoint, which
    // lies between the backup and the end: the -wal cases are native only.
#ifdef __EMSCRIPTEN__
    const bool kWalCases = false;
#else
    const bool kWalCases = true;
#endif
    const std::vector<Case> cases = {
        {"a flipped bit in the file header", false, flip(3), Expect::Newest, kRestored},
        {"a flipped bit in the schema page", false, flip(100), Expect::Newest, kRestored},
        {"a flipped bit in a table page's header", false,
         [](const fs::path& file) {
             const size_t page = PageOf(file, "int_prefs");
             std::string bytes = ReadBytes(file);
             // The first byte of a table page tells its kind: a leaf is 0x0d, and turning over the
             // lowest bit gives 0x0c, which is no valid kind.
             bytes[(page - 1) * 4096] ^= 0x01;  // its page type
             WriteBytes(file, bytes);
         },
         Expect::Newest, kRestored},
        {"a flipped bit in the last page", false,
         [](const fs::path& file) {
             std::string bytes = ReadBytes(file);
             // The cell count takes two bytes, the high one first. Setting this bit adds 16 * 256
             // = 4096 cells, more than a page of 4096 bytes can hold.
             bytes[bytes.size() - 4096 + 3] ^= 0x10;  // its cell count
             WriteBytes(file, bytes);
         },
         Expect::Newest, kRecovered},
        {"truncated to nothing", false, truncate(0), Expect::Newest, kRestored},
        {"truncated to 16 bytes", false, truncate(16), Expect::Newest, kRestored},
        {"truncated to a page and a half", false, truncate(6144), Expect::Newest, kRestored},
        // The floats' table is lost; the ints read whole and are newer than
        // the backup, so they win, and the floats come from the backup.
        {"a damaged page in the main file after the backup", true,
         [](const fs::path& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             // The -wal is folded in first, so the later commits are in the main file and no
             // intact copy of the page remains in the -wal to cover the damage.
             sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             const size_t page = PageOf(file, "float_prefs");
             std::string bytes = ReadBytes(file);
             bytes.replace((page - 1) * 4096, 4096, Garbage(4096));
             WriteBytes(file, bytes);
         },
         Expect::Newest, kRestored},
        // SQLite alone would read the main file and quietly drop every
        // commit after the damaged frame.
        {"a damaged -wal", true,
         [](const fs::path& file) {
             const fs::path wal = file.string() + "-wal";
             std::string bytes = ReadBytes(wal);
             // A -wal starts with a header of 32 bytes and each frame with one of 24, so this byte
             // lies 200 into the first page. The checksums build on one another, so a bad first
             // frame makes all the later ones invalid too.
             bytes[32 + 24 + 200] ^= 0x01;  // inside the first frame's page
             WriteBytes(wal, bytes);
         },
         Expect::Backup, kRestored},
        {"a -wal with a damaged header", true,
         [flip](const fs::path& file) { flip(0)(file.string() + "-wal"); }, Expect::Backup,
         kRestored},
    };
    for (const Case& c : cases) {
        // Goes by the case's name, so a new case that damages the -wal needs "-wal" in its name to
        // be left out where it does not apply.
        if (!kWalCases && std::string_view(c.name).find("-wal") != std::string_view::npos) continue;
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.db";
        const PlayedStore played = MakePlayedStore(file, c.killed);
        // The expected values lean on the backup, so its absence must stop the test here and not
        // look like a failed recovery.
        ASSERT_TRUE(fs::exists(file.string() + ".bak"));
        c.damage(file);
        LogCapture log;
        auto store = std::make_unique<SqlitePreferencesStore>(file, log.Sink());
        EXPECT_TRUE(store->IsSaving());
        EXPECT_EQ(store->GetInt("money"),
                  c.money == Expect::Newest ? played.moneyAtEnd : played.moneyInBackup);
        // Every level up to the backup is there, with its float.
        for (int level = 0; level <= PlayedStore::kLevels / 2; ++level) {
            // The loop includes level 30, the last one in the backup; a case may lose the levels
            // after it, so they are not checked.
            const std::string n = std::to_string(level);
            EXPECT_EQ(store->GetInt("easyStarsDogs" + n), 3) << n;
            EXPECT_EQ(store->GetFloat("bestTimeDogs" + n), 10.5f + level) << n;
        }
        EXPECT_THAT(store->TakeRecoveryNotice(), ::testing::StartsWith(c.notice));
        // Taking the notice also clears it, so the second call has nothing to tell.
        EXPECT_EQ(store->TakeRecoveryNotice(), "") << "told once";
        ASSERT_THAT(log.errors, SizeIs(1));
        EXPECT_THAT(log.errors[0], HasSubstr("moved it to"));
        store.reset();
        LogCapture again;
        // A second start finds a sound file: it logs no error and has no notice, so the repair was
        // saved and is not repeated.
        SqlitePreferencesStore reopened(file, again.Sink());
        EXPECT_THAT(again.errors, IsEmpty()) << "the restored store is sound";
        EXPECT_EQ(reopened.TakeRecoveryNotice(), "");
    }
}

// Without a backup the readable rows still come back; and however often a
// file goes bad, only the newest damaged copies are kept.
TEST(SqliteDamagedStore, WithoutABackupTheReadableRowsComeBackAndFewCopiesAreKept) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    // Four rounds make more damaged copies than the two that are kept at the end.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round writes under a name of its own, because copying onto an existing file would
        // throw; the result is then copied over the one path the store uses.
        MakePlayedStore(file.string() + "-" + std::to_string(round), false);
        fs::copy_file(file.string() + "-" + std::to_string(round), file,
                      fs::copy_options::overwrite_existing);
        // Removes backups left by a store of an earlier round as well; removing a file that does
        // not exist is no error.
        fs::remove(file.string() + ".bak");
        fs::remove(file.string() + ".bak.1");
        const size_t page = PageOf(file, "float_prefs");
        std::string bytes = ReadBytes(file);
        bytes.replace((page - 1) * 4096, 4096, Garbage(4096));
        WriteBytes(file, bytes);
        LogCapture log;
        SqlitePreferencesStore store(file, log.Sink());
        EXPECT_EQ(store.GetInt("easyStarsDogs5"), 3);
        // The default of -1 shows that the float is really gone, while the int of the same level
        // is still there.
        EXPECT_EQ(store.GetFloat("bestTimeDogs5", -1), -1) << "lost with its page";
        EXPECT_EQ(store.TakeRecoveryNotice(), "Progress recovered from a damaged save");
    }
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // The condition adds 1 or 0; the side files of a moved database are not counted as copies
        // of their own.
        aside += name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") &&
                 !name.ends_with("-shm");
    }
    EXPECT_EQ(aside, 2);
}

// A -wal left beside the file by another store (a copy from another machine,
// a restore gone wrong) would be applied by SQLite as if it were this one's.
TEST(SqliteDamagedStore, AWalOfAnotherStoreIsNotApplied) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    // This store was closed in good order, so it comes without a -wal and the foreign one can take
    // that place.
    MakePlayedStore(file, false);
    TempDir other;
    const fs::path otherFile = other.Path() / "prefs.db";
    {
        SqlitePreferencesStore store(other.Path() / "live.db", [](bool, const std::string&) {});
        store.SetInt("money", 1);
        store.SetInt("onlyInTheOtherStore", 1);
        store.Commit();
        // Copied while the other store is still open, as closing it would fold the -wal in and
        // delete it.
        fs::copy_file(other.Path() / "live.db-wal", file.string() + "-wal");
    }
    LogCapture log;
    SqlitePreferencesStore store(file, log.Sink());
    // The last level is 59, so the right answer is 3590; the foreign -wal would have made it 1.
    EXPECT_EQ(store.GetInt("money"), 3000 + 10 * (PlayedStore::kLevels - 1));
    EXPECT_EQ(store.GetInt("onlyInTheOtherStore", -1), -1);
    ASSERT_THAT(log.errors, SizeIs(1));
    EXPECT_THAT(log.errors[0], HasSubstr("belongs to another store"));
    // The start is cut short so that it fits both the restored and the recovered wording.
    EXPECT_THAT(store.TakeRecoveryNotice(), ::testing::StartsWith("Progress re"));
}

// Sets or clears environment variables for one scope.
class EnvOverride {
public:
    // A null value removes the variable for the scope instead of setting it to an empty text,
    // which is a case of its own.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // good once the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was not set before is removed again and not left empty. The name is kept as
    // a pointer, so it has to outlive this object, as a literal does.
    ~EnvOverride() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // Only an absolute XDG_DATA_HOME counts; when it is unset, empty or relative, the folder under
    // HOME is used.
    const Case cases[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/ringfolio"},
        {nullptr, "/home/ann", "/home/ann/.local/share/ringfolio"},
        {"", "/home/ann", "/home/ann/.local/share/ringfolio"},
        {"relative/xdg", "/home/ann", "/home/ann/.local/share/ringfolio"},
    };
    for (const Case& c : cases) {
        // The overrides end with each round of the loop, so every case starts from the real
        // environment.
        EnvOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(Engine::DefaultDataDirectory(), fs::path(c.expected))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
    }
    EnvOverride xdg("XDG_DATA_HOME", nullptr);
    EnvOverride home("HOME", nullptr);
    const fs::path fromPasswd = Engine::DefaultDataDirectory();
    // With neither variable set the answer depends on the machine and may be empty; if there is
    // one, it must be absolute and end in the game's folder.
    if (!fromPasswd.empty()) {
        EXPECT_TRUE(fromPasswd.is_absolute());
        EXPECT_EQ(fromPasswd.filename(), "ringfolio");
    }
}

TEST(DataDirectory, OpeningCreatesTheDirectory) {
    TempDir dir;
    // Neither "share" nor the folder inside it exists yet, so opening has to create both levels.
    const fs::path dataDir = dir.Path() / "share" / "ringfolio";
    LogCapture log;
    {
        auto store = Engine::OpenPreferencesStore(dataDir, log.Sink());
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->Path(), dataDir / "prefs.db");
        // Left without a Commit, so the value read at the end also shows that closing the store
        // saved it.
        store->SetInt("money", 3000);
    }
    // Exactly mode 0700: the owner has every right, group and others have none.
    EXPECT_EQ(fs::status(dataDir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(Engine::OpenPreferencesStore(dataDir, log.Sink())->GetInt("money"), 3000);
    EXPECT_THAT(log.errors, IsEmpty());
}

}  // namespace
