#pragma once
// The preferences store kept in an SQLite file. Every row is loaded on open
// and reads are served from memory; writes land in memory at once and are
// queued, and Commit() makes the queue durable in one transaction.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/memory_store.h"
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
    explicit SqlitePreferencesStore(std::filesystem::path path, StoreLog log = LogStoreToStderr);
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

    // False when the file could not be used and values live in memory only.
    bool IsPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }
    // How many commits have reached the file, so a host that must copy the
    // file elsewhere (the browser's IndexedDB) knows when to.
    int SavedCommits() const { return savedCommits_; }

private:
    struct Problem;

    Problem Open();
    Problem Validate();
    Problem Initialise();
    Problem Load();
    Problem Prepare();
    void Close();
    bool MoveAside(std::filesystem::path& movedTo, std::string& why);
    bool WriteQueued();

    std::filesystem::path path_;
    StoreLog log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* putInt_ = nullptr;
    sqlite3_stmt* putFloat_ = nullptr;

    MemoryPreferencesStore values_;
    // Latest value per key written since the last successful commit.
    std::map<std::string, int, std::less<>> queuedInts_;
    std::map<std::string, float, std::less<>> queuedFloats_;
    // Set while commits fail, so a full disk logs once rather than every frame.
    bool failing_ = false;
    int savedCommits_ = 0;
};

}  // namespace Engine
