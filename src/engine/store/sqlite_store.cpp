// Stored format (format version 1), one SQLite 3 database in WAL mode with
// synchronous=FULL, so a commit that has returned survives a crash or power cut:
//
//   meta(name TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL)
//       ('format', 1); ('commits', n), raised by every commit; ('id', random)
//   int_prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL)
//       integer values, each within the range of a 32-bit int
//   float_prefs(key TEXT NOT NULL PRIMARY KEY, value REAL NOT NULL)
//       float values, stored widened to double; NaN is never stored
//
// Keys are stored as the bytes the game passed, unchanged. The same key may
// appear in both value tables: they are separate entries. No other table,
// view, index or trigger is expected (SQLite's own sqlite_* objects aside).
//
// A file that is not an SQLite database, fails PRAGMA integrity_check, does
// not match the format above or has a damaged or foreign -wal is salvaged
// row by row, merged with the last good copy (prefs.db.bak), and renamed,
// together with its -wal, -shm and -journal companions, to
// "<name>.corrupt-YYYYMMDD-HHMMSS" (local time, with "-2", "-3"... added when
// that name is taken); a new store with the merged values is made at the
// original path. docs/store.md has the rules.

#include "engine/store/sqlite_store.h"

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
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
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
    "INSERT OR IGNORE INTO meta(name, value) VALUES('id', abs(random()));"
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

// Types first: reading a value as another type may convert it.
bool IsIntRow(sqlite3_stmt* row, int& value) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT ||
        sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
        return false;
    }
    const sqlite3_int64 wide = sqlite3_column_int64(row, 1);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

bool IsFloatRow(sqlite3_stmt* row, float& value) {
    const int type = sqlite3_column_type(row, 1);
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT ||
        (type != SQLITE_FLOAT && type != SQLITE_INTEGER)) {
        return false;
    }
    const double wide = sqlite3_column_double(row, 1);
    // Out of float range the narrowing would be undefined.
    if (!std::isinf(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(wide);
    return true;
}

// The commit counter in meta: 0 in a file older than it, -1 when unreadable.
long long StoredCommits(sqlite3* db) {
    Statement row(db, "SELECT value FROM meta WHERE name = 'commits'");
    if (row.PrepareResult() != SQLITE_OK) return -1;
    const int rc = row.Step();
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW || sqlite3_column_type(row.Get(), 0) != SQLITE_INTEGER) return -1;
    return std::max<long long>(0, sqlite3_column_int64(row.Get(), 0));
}

// The store's random id in meta, or nullopt when it has none or it cannot
// be read.
std::optional<long long> StoredId(sqlite3* db) {
    Statement row(db, "SELECT value FROM meta WHERE name = 'id'");
    if (row.PrepareResult() != SQLITE_OK || row.Step() != SQLITE_ROW ||
        sqlite3_column_type(row.Get(), 0) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    return sqlite3_column_int64(row.Get(), 0);
}

std::optional<long long> StoredId(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    std::optional<long long> id;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        id = StoredId(db);
    }
    sqlite3_close_v2(db);
    return id;
}

std::uint32_t Be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// SQLite's WAL checksum, continued over `size` bytes (a multiple of 8).
void WalChecksum(bool bigEndian, const unsigned char* data, size_t size, std::uint32_t& s0,
                 std::uint32_t& s1) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        s0 += (bigEndian ? Be32(data + i) : Le32(data + i)) + s1;
        s1 += (bigEndian ? Be32(data + i + 4) : Le32(data + i + 4)) + s0;
    }
}

// SQLite reads a WAL up to its first frame that fails its checksum and
// quietly ignores the rest. A torn last commit (a crash mid-write) ends a WAL
// that way, so that is no damage; but committed frames of two or more commits
// after the break, or a damaged header in front of frames, are commits that
// returned and would silently go missing. Says which, or empty.
std::string WalDamage(const std::filesystem::path& wal) {
    constexpr off_t kLargestChecked = 64 << 20;  // far beyond a store's WAL
    constexpr size_t kHeader = 32;
    constexpr size_t kFrameHeader = 24;
    std::string bytes;
    const int fd = ::open(wal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        info.st_size <= kLargestChecked) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    // Nothing past the header: no frame to lose.
    if (bytes.size() < kHeader + kFrameHeader + 512) return {};

    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t magic = Be32(b);
    const std::uint32_t pageSize = Be32(b + 8);
    const bool bigEndian = (magic & 1) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    WalChecksum(bigEndian, b, 24, s0, s1);
    if ((magic & ~1u) != 0x377f0682 || Be32(b + 4) != 3007000 || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || Be32(b + 24) != s0 ||
        Be32(b + 28) != s1) {
        return "its header is damaged";
    }
    const size_t frameSize = kFrameHeader + pageSize;
    bool intact = true;
    int commitsLost = 0;
    for (size_t at = kHeader; at + frameSize <= bytes.size(); at += frameSize) {
        const unsigned char* frame = b + at;
        // Frames with other salts are left from before the WAL last restarted.
        const bool current = std::memcmp(frame + 8, b + 16, 8) == 0;
        if (intact) {
            if (!current) break;
            std::uint32_t f0 = s0, f1 = s1;
            WalChecksum(bigEndian, frame, 8, f0, f1);
            WalChecksum(bigEndian, frame + kFrameHeader, pageSize, f0, f1);
            if (Be32(frame + 16) == f0 && Be32(frame + 20) == f1) {
                s0 = f0;
                s1 = f1;
                continue;
            }
            intact = false;
        }
        if (current && Be32(frame + 4) != 0) ++commitsLost;
    }
    if (commitsLost < 2) return {};
    return std::to_string(commitsLost) + " commits in it fail their checksums";
}

std::string LocalTime(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    return std::strftime(text, sizeof text, format, &local) ? text : "";
}

}  // namespace

struct SqlitePreferencesStore::Snapshot {
    std::map<std::string, int, std::less<>> ints;
    std::map<std::string, float, std::less<>> floats;
    long long commits = -1;   // the commit counter, -1 when unreadable
    std::time_t written = 0;  // a backup's time
    bool read = false;        // a valid copy (a backup) was read

    size_t Size() const { return ints.size() + floats.size(); }
};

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
    std::fprintf(stderr, "%s%s\n", isError ? "error: " : "info: ", message.c_str());
}

SqlitePreferencesStore::SqlitePreferencesStore(std::filesystem::path path, StoreLog log,
                                               std::unique_ptr<InstanceLock> lock)
    : path_(std::move(path)), log_(std::move(log)), lock_(std::move(lock)) {
    if (!log_) log_ = LogStoreToStderr;
    if (path_.empty()) {
        log_(true, "Preferences store: no file given; changes will not be saved");
        return;
    }
    // SQLite reads a name starting with "file:" as a URI; an absolute path never does.
    std::error_code ec;
    if (auto absolute = std::filesystem::absolute(path_, ec); !ec) path_ = absolute;

    const std::string name = "Preferences store: " + path_.string();
    if (lock_ && !lock_->TryAcquire()) {
        // Another copy writes the file: show what it has saved, touch nothing.
        elsewhere_ = true;
        LoadReadOnly();
        log_(false, name + ": open in another copy of the game; read " +
                        std::to_string(values_.Entries().size()) + " values, writing nothing");
        return;
    }
    const bool existed = Exists(path_);
    if (!existed) CreateFile();
    Problem problem = existed ? CheckWal() : Problem();
    if (!problem) problem = Open();
    if (!problem) return;
    Close();
    if (problem.kind == Problem::Kind::BadFile && existed) {
        Recover(problem, name);
        return;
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
        log_(true,
             name + " " + problem.what + "; changes are kept in memory and saving is retried");
    }
}

// A damaged file: what can still be read from it, merged with the last good
// copy, goes into a new store, and the damaged file is moved aside. The
// store never deletes a key, so a key the salvage lacks was lost to the
// damage and the backup's value is the newest there is; where both hold a
// key, the copy with the higher commit counter wins (the damaged file, unless
// the damage cost it commits the backup had already seen).
void SqlitePreferencesStore::Recover(const Problem& problem, const std::string& name) {
    const Snapshot salvaged = Salvage();
    const Snapshot backup = ReadBackup();
    const bool salvageNewer = salvaged.commits < 0 || salvaged.commits >= backup.commits;
    const Snapshot& newer = salvageNewer ? salvaged : backup;
    const Snapshot& older = salvageNewer ? backup : salvaged;
    Snapshot merged = older;
    for (const auto& [key, value] : newer.ints) merged.ints[key] = value;
    for (const auto& [key, value] : newer.floats) merged.floats[key] = value;
    size_t fromBackup = backup.Size();
    if (salvageNewer) {
        fromBackup = 0;
        for (const auto& entry : backup.ints) fromBackup += !salvaged.ints.contains(entry.first);
        for (const auto& entry : backup.floats)
            fromBackup += !salvaged.floats.contains(entry.first);
    }

    std::filesystem::path movedTo;
    std::string why;
    if (!MoveAside(movedTo, why)) {
        log_(true, name + " " + problem.what + "; could not move it aside (" + why +
                       "), so it is left untouched and changes will not be saved");
        recoveryNotice_ = "The saved progress is damaged and cannot be repaired; nothing is saved";
        return;
    }
    PruneAside(movedTo);
    std::string line = name + " " + problem.what + "; moved it to " + movedTo.string();
    if (merged.Size() == 0 && droppedRows_ == 0) {
        line += " and started with an empty store";
    } else {
        line += " and started a new store with its " + std::to_string(salvaged.Size()) +
                " valid rows (" + std::to_string(droppedRows_) + " rows dropped)";
        if (fromBackup > 0) {
            line += " and " + std::to_string(fromBackup) + " rows from the backup of " +
                    LocalTime(backup.written, "%Y-%m-%d %H:%M:%S");
        }
    }
    log_(true, line);
    droppedRows_ = 0;

    carriedCommits_ = std::max(salvaged.commits, backup.commits);
    const Problem reopened = Open();
    if (reopened) {
        // No new file for now: the merged values wait in memory, queued, and
        // go to the first file that can be opened at the path.
        Close();
        values_ = MemoryPreferencesStore();
        reopening_ = true;
        nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
        log_(true,
             name + " " + reopened.what + "; changes are kept in memory and saving is retried");
    }
    for (const auto& [key, value] : merged.ints) SetInt(key, value);
    for (const auto& [key, value] : merged.floats) SetFloat(key, value);
    if (!reopened) Commit();

    if (fromBackup > 0) {
        const bool today =
            LocalTime(backup.written, "%Y%m%d") == LocalTime(std::time(nullptr), "%Y%m%d");
        recoveryNotice_ = "Progress restored from a backup of " +
                          LocalTime(backup.written, today ? "%H:%M" : "%d %b %H:%M");
    } else if (merged.Size() > 0) {
        recoveryNotice_ = "Progress recovered from a damaged save";
    } else {
        recoveryNotice_ = "The saved progress was damaged and could not be recovered";
    }
}

// Reads every row it can from the damaged file, each table in several orders
// (by row, backwards, and by key through its index both ways), since a
// damaged page ends a scan partway. Malformed rows are counted and skipped.
SqlitePreferencesStore::Snapshot SqlitePreferencesStore::Salvage() {
    Snapshot snapshot;
    droppedRows_ = 0;
    sqlite3* db = nullptr;
    // A -wal of another store holds nothing of this one's.
    const std::string name = salvageMainOnly_ ? FileUri(path_, "immutable=1") : path_.string();
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return snapshot;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    for (const char* table : {"int_prefs", "float_prefs"}) {
        const bool ints = table[0] == 'i';
        const std::string from = std::string(" FROM ") + table;
        const std::string byKey =
            from + " INDEXED BY sqlite_autoindex_" + table + "_1 ORDER BY key";
        for (const std::string& tail :
             {from, from + " ORDER BY rowid DESC", byKey, byKey + " DESC"}) {
            Statement rows(db, ("SELECT key, value" + tail).c_str());
            if (rows.PrepareResult() != SQLITE_OK) continue;
            const bool first = tail == from;
            int rc;
            while ((rc = rows.Step()) == SQLITE_ROW) {
                int intValue;
                float floatValue;
                const bool valid =
                    ints ? IsIntRow(rows.Get(), intValue) : IsFloatRow(rows.Get(), floatValue);
                if (!valid) {
                    if (first && droppedRows_++ == 0) {
                        firstDropped_ = (ints ? "integer " : "float ") + Quote(rows.Text(0));
                    }
                    continue;
                }
                // The first scan to reach a row has its value.
                if (ints) {
                    snapshot.ints.try_emplace(rows.Text(0), intValue);
                } else {
                    snapshot.floats.try_emplace(rows.Text(0), floatValue);
                }
            }
            if (first && rc == SQLITE_DONE) break;  // read whole: nothing more to find
        }
    }
    snapshot.commits = StoredCommits(db);
    sqlite3_close_v2(db);
    return snapshot;
}

// The newer of the two backups that passes every check of a store.
SqlitePreferencesStore::Snapshot SqlitePreferencesStore::ReadBackup() {
    Snapshot snapshot;
    for (const std::filesystem::path& copy : {BackupPath(), OlderBackupPath()}) {
        struct stat info;
        if (::stat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
            continue;
        }
        // Nobody writes a backup in place, so it is read as it lies.
        if (sqlite3_open_v2(FileUri(copy, "immutable=1").c_str(), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            Close();
            continue;
        }
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        const size_t dropped = droppedRows_;
        const std::string firstDropped = firstDropped_;
        bool good = !Validate() && !Load();
        const long long commits = StoredCommits(db_);
        Close();
        droppedRows_ = dropped;
        firstDropped_ = firstDropped;
        if (!good) continue;
        for (const Entry& entry : values_.Entries()) {
            if (entry.type == ValueType::Int) {
                snapshot.ints.emplace(entry.key, entry.intValue);
            } else {
                snapshot.floats.emplace(entry.key, entry.floatValue);
            }
        }
        values_ = MemoryPreferencesStore();
        snapshot.commits = std::max(0LL, commits);
        snapshot.written = info.st_mtime;
        snapshot.read = true;
        return snapshot;
    }
    values_ = MemoryPreferencesStore();
    return snapshot;
}

// A consistent snapshot of the file as committed, made beside it and then
// renamed over the backup, whose previous copy becomes the older one.
bool SqlitePreferencesStore::BackUpIfChanged() {
    if (!db_ || commitsSinceBackup_ == 0) return false;
    WriteBackup();
    return true;
}

void SqlitePreferencesStore::WriteBackup() {
    commitsSinceBackup_ = 0;
    nextBackup_ = std::chrono::steady_clock::now() + kBackupInterval;
    const std::string fresh = path_.string() + ".bak.new";
    ::unlink(fresh.c_str());
    // The copy is synced once, below, before it counts: SQLite's own syncs
    // of it (and of its journal) buy nothing.
    sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    Statement vacuum(db_, "VACUUM INTO ?1");
    if (vacuum.PrepareResult() == SQLITE_OK) {
        sqlite3_bind_text(vacuum.Get(), 1, fresh.c_str(), -1, SQLITE_TRANSIENT);
    }
    const bool copied = vacuum.PrepareResult() == SQLITE_OK && vacuum.Step() == SQLITE_DONE;
    // Back before any commit: commits must survive a power cut.
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (!copied) {
        log_(true, "Preferences store: could not write the backup " + fresh + " (" +
                       sqlite3_errmsg(db_) + ")");
        ::unlink(fresh.c_str());
        return;
    }
    // The copy must be whole on disk before it replaces the last good one.
    const int fd = ::open(fresh.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        ::unlink(fresh.c_str());
        return;
    }
    if (Exists(BackupPath())) ::rename(BackupPath().c_str(), OlderBackupPath().c_str());
    ::rename(fresh.c_str(), BackupPath().c_str());
}

// Keeps the file just moved aside and the newest others, kKeptAside in all
// (with their companions).
void SqlitePreferencesStore::PruneAside(const std::filesystem::path& movedTo) {
    const std::string prefix = path_.filename().string() + ".corrupt-";
    std::vector<std::string> aside;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || name.ends_with("-wal") || name.ends_with("-shm") ||
            name.ends_with("-journal") || name == movedTo.filename().string()) {
            continue;
        }
        aside.push_back(name);
    }
    // Their names sort by time, and "-2" after the plain name of a second.
    std::sort(aside.begin(), aside.end());
    for (size_t i = 0; i + kKeptAside < aside.size() + 1; ++i) {
        const std::string old = (path_.parent_path() / aside[i]).string();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((old + suffix).c_str());
    }
}

SqlitePreferencesStore::Problem SqlitePreferencesStore::CheckWal() {
    // SQLite applies whatever -wal lies beside the file. The store's id is
    // on the meta page, which every commit writes: the main file read alone
    // and the file read through its -wal must agree on it (a store never
    // checkpointed has no id in its main file yet and cannot be checked).
    struct stat wal;
    if (::stat((path_.string() + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
        const std::optional<long long> own =
            StoredId(FileUri(path_, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (own && StoredId(path_.string(), SQLITE_OPEN_READONLY) != own) {
            salvageMainOnly_ = true;
            return Problem::BadFile("has a -wal that belongs to another store");
        }
    }
    if (std::string damage = WalDamage(path_.string() + "-wal"); !damage.empty()) {
        return Problem::BadFile("has a damaged -wal (" + damage + ")");
    }
    // A file emptied (truncated to nothing) beside a backup lost its progress;
    // without one it is a new store, initialised in place.
    struct stat info;
    if (::stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
        !Exists(path_.string() + "-wal") && (Exists(BackupPath()) || Exists(OlderBackupPath()))) {
        return Problem::BadFile("is empty");
    }
    return {};
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
    // The owner flushes before exit; a last plain commit catches stragglers.
    Commit();
    BackUpIfChanged();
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
    if (elsewhere_) {
        ++discardedWrites_;  // never saved: the other copy's progress wins
        return;
    }
    PutValue(queuedInts_, key, value);
}

float SqlitePreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    return values_.GetFloat(key, defaultValue);
}

void SqlitePreferencesStore::SetFloat(std::string_view key, float value) {
    values_.SetFloat(key, value);
    if (elsewhere_) {
        ++discardedWrites_;
        return;
    }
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
    PollLock();
    Save(kCommitBusyTimeoutMs);
}

void SqlitePreferencesStore::TakeOver() {
    if (!elsewhere_ || !lock_) return;
    takingOver_ = true;
    lock_->RequestTakeover();
    nextLockPoll_ = {};
}

void SqlitePreferencesStore::AnswerOtherCopies() {
    nextLockPoll_ = {};
    PollLock();
}

// Hands the file over when another copy asks, and takes it once asked for
// and free; at most every kLockPollInterval, from the frame's commit.
void SqlitePreferencesStore::PollLock() {
    if (!lock_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLockPoll_) return;
    nextLockPoll_ = now + kLockPollInterval;
    const std::string name = "Preferences store: " + path_.string();
    if (!elsewhere_) {
        if (!lock_->TakeoverRequested()) return;
        // What this copy did is on disk before the other one reads it.
        Save(kFlushBusyTimeoutMs);
        if (UnsavedChanges() > 0) {
            log_(true, name + ": handed to another copy of the game with " +
                           std::to_string(UnsavedChanges()) + " changes unsaved");
        }
        BackUpIfChanged();
        Close();
        lock_->Release();
        // Writes the file would not take are lost to this copy: counted, so
        // the exit says so.
        discardedWrites_ += queuedInts_.size() + queuedFloats_.size();
        queuedInts_.clear();
        queuedFloats_.clear();
        reopening_ = false;
        failing_ = false;
        elsewhere_ = true;
        log_(false, name + ": another copy of the game took it over; writing nothing");
        return;
    }
    if (!takingOver_ || !lock_->TryAcquire()) return;
    // Ours now: start from what the other copy saved, never from this
    // copy's view of it, so no stale value overwrites a newer one.
    takingOver_ = false;
    elsewhere_ = false;
    queuedInts_.clear();
    queuedFloats_.clear();
    discardedWrites_ = 0;
    ++reloads_;
    if (Problem problem = Open()) {
        Close();
        LoadReadOnly();
        reopening_ = true;
        nextReopen_ = now + kReopenInterval;
        log_(true, name + " " + problem.what + "; read it read-only, saving is retried");
        return;
    }
    log_(false, name + ": taken over from another copy of the game; read " +
                    std::to_string(values_.Entries().size()) + " values");
}

bool SqlitePreferencesStore::Flush() {
    nextReopen_ = {};
    Save(kFlushBusyTimeoutMs);
    return UnsavedChanges() == 0;
}

void SqlitePreferencesStore::Save(int busyTimeoutMs) {
    if (elsewhere_ || (queuedInts_.empty() && queuedFloats_.empty())) return;
    // Without a file the values stay in memory, queued, until one opens.
    if (!db_ && !Reopen(busyTimeoutMs)) return;
    if (FileWasReplaced()) return;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    const bool written = WriteQueued();
    // A failed write may have closed the connection (a file turned read-only).
    if (db_) sqlite3_busy_timeout(db_, kCommitBusyTimeoutMs);
    if (!written) return;
    queuedInts_.clear();
    queuedFloats_.clear();
}

// The file deleted (its folder with it) or replaced under the open
// connection: writes would go to a file nobody will read. Treated as a file
// that cannot be written; once one can be opened at the path again, every
// value is written to it.
bool SqlitePreferencesStore::FileWasReplaced() {
    struct stat info;
    if (::stat(path_.c_str(), &info) == 0 && info.st_dev == fileDevice_ &&
        info.st_ino == fileInode_) {
        return false;
    }
    if (!failing_) {
        log_(true, "Preferences store: " + path_.string() +
                       " was deleted or replaced while open; keeping changes in memory and "
                       "retrying");
    }
    Close();
    failing_ = true;
    reopening_ = true;
    rewriteAll_ = true;
    nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    return true;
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
        if (std::exchange(rewriteAll_, false)) {
            for (const Entry& entry : values_.Entries()) {
                if (entry.type == ValueType::Int) {
                    PutValue(queuedInts_, entry.key, entry.intValue);
                } else if (!std::isnan(entry.floatValue)) {
                    PutValue(queuedFloats_, entry.key, entry.floatValue);
                }
            }
        }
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
    if (rc == SQLITE_DONE) {
        sqlite3_bind_int64(countCommit_, 1, carriedCommits_);
        rc = Run(countCommit_);
    }
    if (rc == SQLITE_DONE) rc = Run(tagStore_);
    if (rc == SQLITE_DONE) rc = Run(commit_);
    if (rc == SQLITE_DONE) {
        if (failing_) log_(false, "Preferences store: " + path_.string() + ": saving again");
        failing_ = false;
        ++savedCommits_;
        ++commitsSinceBackup_;
        if (std::chrono::steady_clock::now() >= nextBackup_) WriteBackup();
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
#ifdef __EMSCRIPTEN__
    // The page copies every changed file whole to IndexedDB after each
    // commit: a WAL left to grow to SQLite's 1000 pages would make each save
    // copy 4 MB. Checkpointing every 32 pages, and cutting the file back
    // after, keeps it near 128 KB.
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=32; PRAGMA journal_size_limit=131072", nullptr,
                 nullptr, nullptr);
#endif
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
    struct stat info;
    if (::stat(path_.c_str(), &info) == 0) {
        fileDevice_ = info.st_dev;
        fileInode_ = info.st_ino;
    }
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
        while ((rc = check.Step()) == SQLITE_ROW) findings.push_back(check.Text(0));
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
        for (const auto& table : ExpectedTables()) missing.push_back(table.name);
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

// A new store is made whole beside its path, unsynced, then synced once and
// renamed into place: two syncs where making it in place costs a dozen, and
// the path holds either no file or a whole empty store. On any failure the
// path is left to Open(), which makes the file in place or reports why not.
void SqlitePreferencesStore::CreateFile() {
    const std::string fresh = path_.string() + ".new";
    ::unlink(fresh.c_str());
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // Nothing of it counts until the rename, so it needs no journal or sync.
    made = made && sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr,
                                nullptr, nullptr) == SQLITE_OK;
    made = made && sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    made =
        made && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    made = sqlite3_close(db) == SQLITE_OK && made;
    made = made && ::fsync(fd) == 0;
    ::close(fd);
    if (!made || RenameNoReplace(fresh, path_) != 0) {
        ::unlink(fresh.c_str());
        return;
    }
    const int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
            int value;
            if (!IsIntRow(rows.Get(), value)) {
                if (droppedRows_++ == 0) firstDropped_ = "integer " + Quote(rows.Text(0));
                continue;
            }
            values_.SetInt(rows.Text(0), value);
        }
        if (rc != SQLITE_DONE) return Problem::FromCode(db_, rc, "reading integer values");
    }
    Statement rows(db_, "SELECT key, value FROM float_prefs");
    if (rows.PrepareResult() != SQLITE_OK) {
        return Problem::FromCode(db_, rows.PrepareResult(), "reading float values");
    }
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        float value;
        if (!IsFloatRow(rows.Get(), value)) {
            if (droppedRows_++ == 0) firstDropped_ = "float " + Quote(rows.Text(0));
            continue;
        }
        values_.SetFloat(rows.Text(0), value);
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
        // Counts commits, so copies of the store can be told apart by age;
        // ?1 carries the count of the files a recovered store came from.
        {&countCommit_,
         "INSERT INTO meta(name, value) VALUES('commits', ?1 + 1) "
         "ON CONFLICT(name) DO UPDATE SET value = max(value, ?1) + 1"},
        // A store made before ids were given gets one.
        {&tagStore_, "INSERT OR IGNORE INTO meta(name, value) VALUES('id', abs(random()))"},
    };
    for (const auto& [stmt, sql] : statements) {
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return Problem::FromCode(db_, rc, "preparing its statements");
    }
    return {};
}

void SqlitePreferencesStore::Close() {
    for (sqlite3_stmt** stmt :
         {&begin_, &commit_, &rollback_, &putInt_, &putFloat_, &countCommit_, &tagStore_}) {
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
        for (const char* suffix : kCompanions) taken = taken || Exists(target + suffix);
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
