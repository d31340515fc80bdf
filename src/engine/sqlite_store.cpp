// Stored format (format version 1), one SQLite 3 database in WAL mode with
// synchronous=FULL, so a commit that has returned survives a crash or power cut:
//
//   meta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL)
//       one row: ('format', 1)
//   int_prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL)
//       integer values, each within the range of a 32-bit int
//   float_prefs(key TEXT NOT NULL PRIMARY KEY, value REAL NOT NULL)
//       float values, stored widened to double; NaN is never stored
//
// Keys are stored as the bytes the game passed, unchanged. The same key may
// appear in both value tables: they are separate entries. No other table,
// view, index or trigger is expected (SQLite's own sqlite_* objects aside).
//
// A file that is not an SQLite database, fails PRAGMA integrity_check or does not
// match the format above is renamed, together with its -wal, -shm and
// -journal companions, to "<name>.corrupt-YYYYMMDD-HHMMSS" (local time, with
// "-2", "-3"... added when that name is taken), and a new empty store is made
// at the original path. An empty database file is initialised in place.

#include "engine/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <utility>

namespace Engine {

namespace {

constexpr int kFormatVersion = 1;
// Another process holding the write lock: wait for it once on open, but only
// briefly in a commit, which runs on the frame; a commit that gives up retries.
// A flush (exit, an acknowledged write) waits long enough to outlast a brief lock.
constexpr int kCommitBusyTimeoutMs = 50;
constexpr int kFlushBusyTimeoutMs = 3000;
// A store that could not be opened for writing tries again this often.
constexpr std::chrono::milliseconds kReopenInterval{1000};

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS meta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS int_prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS float_prefs(key TEXT NOT NULL PRIMARY KEY, value REAL NOT NULL);"
    "INSERT OR IGNORE INTO meta(name, value) VALUES('format', 1);"
    "COMMIT;";

struct Column {
    std::string_view name;
    std::string_view type;
    int notNull;
    int primaryKey;
};

struct Table {
    std::string_view name;
    std::vector<Column> columns;
};

const std::vector<Table>& ExpectedTables() {
    static const std::vector<Table> tables = {
        {"meta", {{"name", "TEXT", 1, 1}, {"value", "INTEGER", 1, 0}}},
        {"int_prefs", {{"key", "TEXT", 1, 1}, {"value", "INTEGER", 1, 0}}},
        {"float_prefs", {{"key", "TEXT", 1, 1}, {"value", "REAL", 1, 0}}},
    };
    return tables;
}

// Finalises on scope exit; for the one-off queries of opening.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int PrepareResult() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }
    int Step() { return sqlite3_step(stmt_); }
    std::string Text(int column) const { return ColumnText(stmt_, column); }

    static std::string ColumnText(sqlite3_stmt* stmt, int column) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        int size = sqlite3_column_bytes(stmt, column);
        return text ? std::string(text, static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Errors that say something about the machine right now (locks, I/O,
// permissions, memory) rather than about the file's contents: such a file
// must be left alone, never moved aside.
bool IsEnvironmentError(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

// Keys come from outside; keep log lines readable when one is huge.
std::string Quote(std::string_view key) {
    constexpr size_t kMaxShown = 60;
    std::string shown(key.substr(0, kMaxShown));
    if (key.size() > kMaxShown) shown += "...";
    return "'" + shown + "'";
}

bool Exists(const std::filesystem::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames without ever replacing an existing file; returns 0 or an errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
#ifdef __EMSCRIPTEN__
    // No hard links there, and only this one thread touches the files.
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
    // Filesystems without renameat2: a hard link fails rather than replace.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

// A file: URI for the path with SQLite's query parameters; every byte that
// could be read as URI syntax is percent-encoded.
std::string FileUri(const std::filesystem::path& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

// Runs a cached statement to completion and readies it for the next use.
int Run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

}  // namespace

struct SqlitePreferencesStore::Problem {
    enum class Kind { None, BadFile, Unavailable };
    Kind kind = Kind::None;
    std::string what;

    explicit operator bool() const { return kind != Kind::None; }

    static Problem BadFile(std::string what) { return {Kind::BadFile, std::move(what)}; }
    static Problem Unavailable(std::string what) { return {Kind::Unavailable, std::move(what)}; }
    static Problem FromCode(sqlite3* db, int rc, std::string_view doing) {
        if (IsEnvironmentError(rc)) {
            return Unavailable("could not be used (" + std::string(doing) +
                               " failed: " + sqlite3_errmsg(db) + ")");
        }
        return BadFile("is not a valid preferences database (" + std::string(sqlite3_errmsg(db)) +
                       ")");
    }
};

void LogStoreToStderr(bool isError, const std::string& message) {
    std::cerr << (isError ? "error: " : "info: ") << message << '\n';
}

SqlitePreferencesStore::SqlitePreferencesStore(std::filesystem::path path, StoreLog log)
    : path_(std::move(path)), log_(std::move(log)) {
    if (!log_) log_ = LogStoreToStderr;
    if (path_.empty()) {
        log_(true, "Preferences store: no file given; changes will not be saved");
        return;
    }
    // SQLite reads a name starting with "file:" as a URI; an absolute path never does.
    std::error_code ec;
    if (auto absolute = std::filesystem::absolute(path_, ec); !ec) path_ = absolute;

    const std::string name = "Preferences store: " + path_.string();
    const bool existed = Exists(path_);
    Problem problem = Open();
    if (!problem) return;
    Close();
    // What a damaged file still held in valid rows; carried into the new store.
    const MemoryPreferencesStore salvaged = std::exchange(values_, MemoryPreferencesStore());
    const size_t dropped = std::exchange(droppedRows_, 0);

    if (problem.kind == Problem::Kind::BadFile && existed) {
        std::filesystem::path movedTo;
        std::string why;
        if (!MoveAside(movedTo, why)) {
            log_(true, name + " " + problem.what + "; could not move it aside (" + why +
                           "), so it is left untouched and changes will not be saved");
            return;
        }
        const std::vector<Entry> carried = salvaged.Entries();
        log_(true, name + " " + problem.what + "; moved it to " + movedTo.string() +
                       (carried.empty() && dropped == 0
                            ? " and started with an empty store"
                            : " and started a new store with its " +
                                  std::to_string(carried.size()) + " valid rows (" +
                                  std::to_string(dropped) + " rows dropped)"));
        problem = Open();
        if (!problem) {
            for (const Entry& entry : carried) {
                if (entry.type == ValueType::Int) {
                    SetInt(entry.key, entry.intValue);
                } else {
                    SetFloat(entry.key, entry.floatValue);
                }
            }
            Commit();
            return;
        }
        Close();
        values_ = MemoryPreferencesStore();
    }
    // Not writable now (a full disk, a read-only folder, a long lock): show
    // what the file holds and keep trying to save. A file nothing can be read
    // from is never written: the session's values would replace progress
    // nobody has seen.
    const bool exists = Exists(path_);
    const bool loaded = exists && LoadReadOnly();
    reopening_ = loaded || !exists;
    if (loaded) {
        log_(true, name + " " + problem.what + "; read its " +
                       std::to_string(values_.Entries().size()) +
                       " values read-only; changes are kept in memory and saving is retried");
    } else if (exists) {
        log_(true, name + " " + problem.what + "; left it untouched, changes will not be saved");
    } else {
        log_(true, name + " " + problem.what +
                       "; changes are kept in memory and saving is retried");
    }
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
    // The owner flushes before exit; a last plain commit catches stragglers.
    Commit();
    if (UnsavedChanges() > 0) {
        log_(true, "Preferences store: " + path_.string() + ": closing with " +
                       std::to_string(UnsavedChanges()) + " changes unsaved");
    }
    Close();
}

int SqlitePreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    return values_.GetInt(key, defaultValue);
}

void SqlitePreferencesStore::SetInt(std::string_view key, int value) {
    values_.SetInt(key, value);
    PutValue(queuedInts_, key, value);
}

float SqlitePreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    return values_.GetFloat(key, defaultValue);
}

void SqlitePreferencesStore::SetFloat(std::string_view key, float value) {
    values_.SetFloat(key, value);
    if (std::isnan(value)) {
        // SQLite stores NaN as NULL; queued, it would fail every later commit.
        if (auto it = queuedFloats_.find(key); it != queuedFloats_.end()) queuedFloats_.erase(it);
        log_(true, "Preferences store: float " + Quote(key) +
                       " set to NaN; kept in memory only, not saved");
        return;
    }
    PutValue(queuedFloats_, key, value);
}

std::vector<PreferencesStore::Entry> SqlitePreferencesStore::Entries() const {
    return values_.Entries();
}

void SqlitePreferencesStore::Commit() {
    Save(kCommitBusyTimeoutMs);
}

bool SqlitePreferencesStore::Flush() {
    nextReopen_ = {};
    Save(kFlushBusyTimeoutMs);
    return UnsavedChanges() == 0;
}

void SqlitePreferencesStore::Save(int busyTimeoutMs) {
    if (queuedInts_.empty() && queuedFloats_.empty()) return;
    // Without a file the values stay in memory, queued, until one opens.
    if (!db_ && !Reopen(busyTimeoutMs)) return;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    const bool written = WriteQueued();
    // A failed write may have closed the connection (a file turned read-only).
    if (db_) sqlite3_busy_timeout(db_, kCommitBusyTimeoutMs);
    if (!written) return;
    queuedInts_.clear();
    queuedFloats_.clear();
}

bool SqlitePreferencesStore::Reopen(int busyTimeoutMs) {
    const auto now = std::chrono::steady_clock::now();
    if (!reopening_ || now < nextReopen_) return false;
    nextReopen_ = now + kReopenInterval;
    // Memory holds this session's values; the file's are not read again.
    Problem problem = Open(false, busyTimeoutMs);
    if (!problem) {
        log_(false, "Preferences store: " + path_.string() + ": opened for writing; saving again");
        failing_ = false;
        return true;
    }
    Close();
    if (problem.kind == Problem::Kind::BadFile) {
        reopening_ = false;
        log_(true, "Preferences store: " + path_.string() + " " + problem.what +
                       "; left it untouched, changes will not be saved");
    }
    return false;
}

bool SqlitePreferencesStore::LoadReadOnly() {
    // mode=ro honours other processes' locks and the WAL; immutable reads the
    // main file alone, for when even that is refused (no -shm can be made).
    for (const char* query : {"mode=ro", "immutable=1"}) {
        Problem problem;
        int rc = sqlite3_open_v2(FileUri(path_, query).c_str(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_busy_timeout(db_, kCommitBusyTimeoutMs);
            problem = Validate();
            if (!problem) problem = Load();
        } else {
            problem = Problem::Unavailable("");
        }
        Close();
        // Valid rows beside malformed ones are still the player's progress.
        if (!problem || droppedRows_ > 0) return true;
        values_ = MemoryPreferencesStore();
        if (problem.kind == Problem::Kind::BadFile) return false;
    }
    return false;
}

bool SqlitePreferencesStore::WriteQueued() {
    int rc = Run(begin_);
    if (rc == SQLITE_DONE) {
        for (const auto& [key, value] : queuedInts_) {
            sqlite3_bind_text64(putInt_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(putInt_, 2, value);
            if ((rc = Run(putInt_)) != SQLITE_DONE) break;
        }
    }
    if (rc == SQLITE_DONE) {
        for (const auto& [key, value] : queuedFloats_) {
            sqlite3_bind_text64(putFloat_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_double(putFloat_, 2, value);
            if ((rc = Run(putFloat_)) != SQLITE_DONE) break;
        }
    }
    if (rc == SQLITE_DONE) rc = Run(commit_);
    if (rc == SQLITE_DONE) {
        if (failing_) log_(false, "Preferences store: " + path_.string() + ": saving again");
        failing_ = false;
        ++savedCommits_;
        return true;
    }

    std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) Run(rollback_);
    // A connection that has turned read-only stays so: open a new one later.
    if ((rc & 0xff) == SQLITE_READONLY) {
        Close();
        reopening_ = true;
        nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    }
    if (!failing_) {
        log_(true, "Preferences store: " + path_.string() + ": could not save " +
                       std::to_string(queuedInts_.size() + queuedFloats_.size()) + " changes (" +
                       why + "); keeping them in memory and retrying at each commit");
    }
    failing_ = true;
    return false;
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::Open(bool load, int busyTimeoutMs) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
#ifdef SQLITE_OPEN_EXRESCODE
    flags |= SQLITE_OPEN_EXRESCODE;
#endif
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Opening reads nothing of the contents, so a failure here is the
        // environment's (permissions, a directory in the file's place): never
        // a reason to move the file aside.
        return Problem::Unavailable(std::string("cannot be opened (") +
                                    (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")");
    }
    // SQLite quietly opens a file it may not write (mode 0444, another
    // user's) read-only; every commit would fail, so say so now.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        return Problem::Unavailable("cannot be written (read-only file)");
    }
    // Until the file has passed, nothing may write to it, not even the
    // checkpoint SQLite runs on close.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return Problem::FromCode(db_, rc, "setting synchronous=FULL");
    }

    if (auto problem = Validate()) return problem;
    if (load) {
        if (auto problem = Load()) return problem;
    }

    // The values are loaded; a file that cannot switch (read-only, say) still
    // serves them, and its commits report their own failure.
    Statement journal(db_, "PRAGMA journal_mode=WAL");
    std::string mode = journal.PrepareResult() == SQLITE_OK && journal.Step() == SQLITE_ROW
                           ? journal.Text(0)
                           : std::string(sqlite3_errmsg(db_));
    if (mode != "wal") {
        log_(true, "Preferences store: " + path_.string() + " could not switch to WAL (" + mode +
                       "); commits may be less safe or fail");
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A connection that can read but never write (no room for the WAL index,
    // a read-only file) would fail every commit: find out now.
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Problem problem = Problem::FromCode(db_, rc, "taking the write lock");
        problem.kind = Problem::Kind::Unavailable;
        return problem;
    }
    sqlite3_busy_timeout(db_, kCommitBusyTimeoutMs);
    return Prepare();
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::Validate() {
    {
        // The full check: quick_check does not compare indexes with their
        // tables, and a key index that disagrees with its row makes a write
        // of one key change another (found by fuzzing).
        Statement check(db_, "PRAGMA integrity_check");
        if (check.PrepareResult() != SQLITE_OK) {
            return Problem::FromCode(db_, check.PrepareResult(), "reading it");
        }
        std::vector<std::string> findings;
        int rc;
        while ((rc = check.Step()) == SQLITE_ROW)
            findings.push_back(check.Text(0));
        if (rc != SQLITE_DONE) return Problem::FromCode(db_, rc, "the integrity check");
        if (findings.size() != 1 || findings[0] != "ok") {
            return Problem::BadFile("failed the integrity check (" +
                                    (findings.empty() ? std::string("no result") : findings[0]) +
                                    ")");
        }
    }

    // Twice at most: an empty file is initialised, then checked like any other.
    for (int pass = 0; pass < 2; ++pass) {
        Statement objects(db_, "SELECT type, name FROM sqlite_master");
        if (objects.PrepareResult() != SQLITE_OK) {
            return Problem::FromCode(db_, objects.PrepareResult(), "reading its schema");
        }
        std::vector<std::string_view> missing;
        for (const auto& table : ExpectedTables())
            missing.push_back(table.name);
        size_t found = 0;
        int rc;
        while ((rc = objects.Step()) == SQLITE_ROW) {
            std::string type = objects.Text(0);
            std::string name = objects.Text(1);
            if (name.starts_with("sqlite_")) continue;
            auto it = std::find(missing.begin(), missing.end(), name);
            if (type != "table" || it == missing.end()) {
                return Problem::BadFile("holds an unexpected " + type + " " + Quote(name));
            }
            missing.erase(it);
            ++found;
        }
        if (rc != SQLITE_DONE) return Problem::FromCode(db_, rc, "reading its schema");
        if (found == 0 && pass == 0) {
            if (auto problem = Initialise()) return problem;
            continue;
        }
        if (!missing.empty()) return Problem::BadFile("has no table " + Quote(missing.front()));
        break;
    }

    for (const auto& table : ExpectedTables()) {
        Statement info(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        if (info.PrepareResult() != SQLITE_OK) {
            return Problem::FromCode(db_, info.PrepareResult(), "reading its columns");
        }
        sqlite3_bind_text(info.Get(), 1, table.name.data(), static_cast<int>(table.name.size()),
                          SQLITE_STATIC);
        size_t index = 0;
        bool matches = true;
        int rc;
        while ((rc = info.Step()) == SQLITE_ROW) {
            if (index >= table.columns.size()) {
                matches = false;
                break;
            }
            const Column& want = table.columns[index++];
            matches = matches && info.Text(0) == want.name && info.Text(1) == want.type &&
                      sqlite3_column_int(info.Get(), 2) == want.notNull &&
                      sqlite3_column_int(info.Get(), 3) == want.primaryKey;
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            return Problem::FromCode(db_, rc, "reading its columns");
        }
        if (!matches || index != table.columns.size()) {
            return Problem::BadFile("has unexpected columns in table " + Quote(table.name));
        }
    }

    Statement version(db_, "SELECT value FROM meta WHERE name = 'format'");
    if (version.PrepareResult() != SQLITE_OK) {
        return Problem::FromCode(db_, version.PrepareResult(), "reading its format version");
    }
    int rc = version.Step();
    if (rc == SQLITE_DONE) return Problem::BadFile("has no format version");
    if (rc != SQLITE_ROW) return Problem::FromCode(db_, rc, "reading its format version");
    if (sqlite3_column_type(version.Get(), 0) != SQLITE_INTEGER ||
        sqlite3_column_int64(version.Get(), 0) != kFormatVersion) {
        return Problem::BadFile("has format version " + version.Text(0) + ", expected " +
                                std::to_string(kFormatVersion));
    }
    return {};
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::Initialise() {
    // Journal mode cannot change inside a transaction, so it goes first.
    int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // IF NOT EXISTS: another process may have initialised the file meanwhile.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    Problem problem = Problem::FromCode(db_, rc, "creating the tables");
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A new file that cannot be initialised holds nothing worth moving aside.
    problem.kind = Problem::Kind::Unavailable;
    return problem;
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::Load() {
    values_ = MemoryPreferencesStore();
    // A malformed row is counted and skipped, so the valid ones can be carried
    // into a new store when the file goes aside.
    droppedRows_ = 0;
    {
        Statement rows(db_, "SELECT key, value FROM int_prefs");
        if (rows.PrepareResult() != SQLITE_OK) {
            return Problem::FromCode(db_, rows.PrepareResult(), "reading integer values");
        }
        int rc;
        while ((rc = rows.Step()) == SQLITE_ROW) {
            sqlite3_int64 value = sqlite3_column_int64(rows.Get(), 1);
            if (sqlite3_column_type(rows.Get(), 0) != SQLITE_TEXT ||
                sqlite3_column_type(rows.Get(), 1) != SQLITE_INTEGER ||
                value < std::numeric_limits<int>::min() ||
                value > std::numeric_limits<int>::max()) {
                if (droppedRows_++ == 0) firstDropped_ = "integer " + Quote(rows.Text(0));
                continue;
            }
            values_.SetInt(rows.Text(0), static_cast<int>(value));
        }
        if (rc != SQLITE_DONE) return Problem::FromCode(db_, rc, "reading integer values");
    }
    Statement rows(db_, "SELECT key, value FROM float_prefs");
    if (rows.PrepareResult() != SQLITE_OK) {
        return Problem::FromCode(db_, rows.PrepareResult(), "reading float values");
    }
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        int type = sqlite3_column_type(rows.Get(), 1);
        double value = sqlite3_column_double(rows.Get(), 1);
        // Out of float range the narrowing would be undefined.
        bool fits = std::isinf(value) || std::fabs(value) <= std::numeric_limits<float>::max();
        if (sqlite3_column_type(rows.Get(), 0) != SQLITE_TEXT ||
            (type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !fits) {
            if (droppedRows_++ == 0) firstDropped_ = "float " + Quote(rows.Text(0));
            continue;
        }
        values_.SetFloat(rows.Text(0), static_cast<float>(value));
    }
    if (rc != SQLITE_DONE) return Problem::FromCode(db_, rc, "reading float values");
    if (droppedRows_ > 0) {
        return Problem::BadFile("holds " + std::to_string(droppedRows_) +
                                " malformed rows (the first: " + firstDropped_ + ")");
    }
    return {};
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::Prepare() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&putInt_,
         "INSERT INTO int_prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&putFloat_,
         "INSERT INTO float_prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
    };
    for (const auto& [stmt, sql] : statements) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return Problem::FromCode(db_, rc, "preparing its statements");
    }
    return {};
}

void SqlitePreferencesStore::Close() {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &putInt_, &putFloat_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePreferencesStore::MoveAside(std::filesystem::path& movedTo, std::string& why) {
    static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path_.string() + ".corrupt-" + stamp;

    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        bool taken = Exists(target);
        for (const char* suffix : kCompanions)
            taken = taken || Exists(target + suffix);
        if (taken) continue;

        if (int error = RenameNoReplace(path_, target)) {
            if (error == EEXIST) continue;
            why = std::strerror(error);
            return false;
        }
        std::vector<std::string> moved = {""};
        for (const char* suffix : kCompanions) {
            const std::string companion = path_.string() + suffix;
            if (!Exists(companion)) continue;
            if (int error = RenameNoReplace(companion, target + suffix)) {
                // A companion left behind would be read into the new store, so
                // put the rest back and give up.
                why = "moving " + companion + ": " + std::strerror(error);
                for (const std::string& back : moved)
                    RenameNoReplace(target + back, path_.string() + back);
                return false;
            }
            moved.push_back(suffix);
        }
        movedTo = target;
        return true;
    }
    why = "every name " + base + "-N is taken";
    return false;
}

}  // namespace Engine
