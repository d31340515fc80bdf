#pragma once
// The preferences store kept in an SQLite file. Every row is loaded on open
// and reads are served from memory; writes land in memory at once and are
// queued, and Commit() makes the queue durable in one transaction.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/instance_lock.h"
#include "engine/store/memory_store.h"
#include "platform/engine/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// Receives the store's diagnostics, one line each; isError tells errors from
// information. The store never throws: this is how it reports trouble.
using StoreLog = std::function<void(bool isError, const std::string& message)>;

// The default sink: one line per message on stderr.
void LogStoreToStderr(bool isError, const std::string& message);

class SqlitePreferencesStore : public PreferencesStore {
public:
    // Opens (or creates) the file at path. A file that is not a valid store is
    // moved aside under a new name and the store starts empty; when the file
    // cannot be used at all the store keeps its values in memory only. An
    // empty path gives such a memory-only store.
    // With a lock, the store writes only while it holds it; without one
    // (tests, tools) it is the only writer it knows of.
    explicit SqlitePreferencesStore(std::filesystem::path path, StoreLog log = LogStoreToStderr,
                                    std::unique_ptr<InstanceLock> lock = nullptr);
    // Commits whatever is still queued.
    ~SqlitePreferencesStore() override;

    SqlitePreferencesStore(const SqlitePreferencesStore&) = delete;
    SqlitePreferencesStore& operator=(const SqlitePreferencesStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0) const override;
    void SetFloat(std::string_view key, float value) override;
    std::vector<Entry> Entries() const override;
    void Commit() override;
    // Writes made while another copy writes the file count until this one
    // takes over and reads the file afresh: they are never saved.
    size_t UnsavedChanges() const override {
        return queuedInts_.size() + queuedFloats_.size() + discardedWrites_;
    }
    bool Flush() override;

    // False when the file could not be opened for writing and values live in
    // memory for now (IsSaving() tells whether they are reaching the file).
    bool IsPersistent() const { return db_ != nullptr; }
    bool IsSaving() const override { return db_ != nullptr && !failing_; }
    const std::filesystem::path& Path() const { return path_; }
    // How many commits have reached the file, so a host that must copy the
    // file elsewhere (the browser's IndexedDB) knows when to.
    int SavedCommits() const { return savedCommits_; }
    bool OpenElsewhere() const override { return elsewhere_; }
    void TakeOver() override;
    unsigned Reloads() const override { return reloads_; }
    bool WatchesOtherCopies() const override {
        return lock_ != nullptr && !lock_->AnnouncesChanges();
    }
    // Looks at the lock now, between commits: for a host told that another
    // copy asked for it, or that it has become this copy's.
    void AnswerOtherCopies();
    std::string TakeRecoveryNotice() override { return std::exchange(recoveryNotice_, {}); }
    // A backup now when a commit has come since the last one: for a host
    // that may be closed without this store closing (a page going hidden).
    // True when one was written.
    bool BackUpIfChanged();

    // The last good copies beside the file: a snapshot written after the
    // session's first commit, at most every kBackupInterval after that and on
    // close, rotated into the older name.
    std::filesystem::path BackupPath() const { return path_.string() + ".bak"; }
    std::filesystem::path OlderBackupPath() const { return path_.string() + ".bak.1"; }
    static constexpr std::chrono::minutes kBackupInterval{10};
    // Moved-aside damaged files kept at most (the newest).
    static constexpr size_t kKeptAside = 2;

private:
    struct Problem;
    struct Snapshot;

    Problem Open(bool load = true, int busyTimeoutMs = kOpenBusyTimeoutMs);
    Problem Validate();
    void CreateFile();
    Problem Initialise();
    Problem Load();
    Problem Prepare();
    void Close();
    bool MoveAside(std::filesystem::path& movedTo, std::string& why);
    void PruneAside(const std::filesystem::path& movedTo);
    Problem CheckWal();
    bool FileWasReplaced();
    Snapshot Salvage();
    Snapshot ReadBackup();
    void WriteBackup();
    void Recover(const Problem& problem, const std::string& name);
    bool WriteQueued();
    void Save(int busyTimeoutMs);
    bool Reopen(int busyTimeoutMs);
    bool LoadReadOnly();
    void PollLock();

    // Another process holding the lock: opening waits this long.
    static constexpr int kOpenBusyTimeoutMs = 1000;

    std::filesystem::path path_;
    StoreLog log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* putInt_ = nullptr;
    sqlite3_stmt* putFloat_ = nullptr;
    sqlite3_stmt* countCommit_ = nullptr;
    sqlite3_stmt* tagStore_ = nullptr;

    MemoryPreferencesStore values_;
    // Latest value per key written since the last successful commit.
    std::map<std::string, int, std::less<>> queuedInts_;
    std::map<std::string, float, std::less<>> queuedFloats_;
    // Set while commits fail, so a full disk logs once rather than every frame.
    bool failing_ = false;
    // Malformed rows skipped by the last Load(), and the first one's name.
    size_t droppedRows_ = 0;
    std::string firstDropped_;
    // Opened read-only or not at all: a later commit tries to open it for
    // writing, at most once per interval (a flush at once).
    bool reopening_ = false;
    std::chrono::steady_clock::time_point nextReopen_;
    int savedCommits_ = 0;
    // Commits since the last backup, and when the next may be written.
    int commitsSinceBackup_ = 0;
    // The highest commit count of the files a recovered store was made from.
    long long carriedCommits_ = 0;
    // The -wal beside the file is another store's: salvage the main file alone.
    bool salvageMainOnly_ = false;
    // The open file, to notice it deleted or replaced; and whether a file
    // opened after that must be given every value.
    dev_t fileDevice_ = 0;
    ino_t fileInode_ = 0;
    bool rewriteAll_ = false;
    std::chrono::steady_clock::time_point nextBackup_;
    // The data folder's lock, and whether another copy holds it (this one
    // then writes nothing), has been asked for it, and how often the values
    // were read again on taking it.
    std::unique_ptr<InstanceLock> lock_;
    bool elsewhere_ = false;
    bool takingOver_ = false;
    size_t discardedWrites_ = 0;  // made while elsewhere
    unsigned reloads_ = 0;
    std::chrono::steady_clock::time_point nextLockPoll_;
    static constexpr std::chrono::milliseconds kLockPollInterval{200};
    // What the player is told once about a damaged file put right.
    std::string recoveryNotice_;
};

}  // namespace Engine
