/*
 * Decides where the game's data lives and opens the preferences store and the analytics outbox
 * there. An empty path stands for "no folder" throughout: the lookup returns it when nothing
 * usable is found, and the open functions pass it on, so callers still get an object. Both open
 * functions try to create the folder before opening their file.
 */
#include "engine/store/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/store/safe_file.h"

namespace Engine {

namespace {

// A relative value counts as unset, so the data folder never depends on the working directory.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeDirectory() {
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a result of 0 with found left null, so both are checked. The
    // strings lie inside buffer; the returned path copies them before it is freed.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path DefaultDataDirectory() {
    if (auto data = AbsoluteFromEnv("XDG_DATA_HOME"); !data.empty()) return data / "ringfolio";
    if (auto home = HomeDirectory(); !home.empty()) return home / ".local" / "share" / "ringfolio";
    return {};
}

std::unique_ptr<SqlitePreferencesStore> OpenPreferencesStore(const std::filesystem::path& dataDir,
                                                             StoreLog log) {
    // Calling an empty std::function throws, so the default sink replaces it before the first
    // message.
    if (!log) log = LogStoreToStderr;
    if (dataDir.empty()) {
        log(true, "Preferences store: no data directory");
        return std::make_unique<SqlitePreferencesStore>(std::filesystem::path(), std::move(log));
    }
    // A failure is only logged here; the store is still opened below and deals with an unusable
    // file itself.
    if (std::string why = CreatePrivateDirectories(dataDir); !why.empty()) {
        log(true, "Preferences store: cannot create the data directory: " + why);
    }
    // A symlink planted in the store's place would make a database of
    // whatever it names; the progress then stays in memory for this run.
    const std::filesystem::path file = dataDir / "prefs.db";
    // lstat examines the link itself, where stat would follow it. A file that does not exist yet
    // makes lstat fail and is opened normally.
    if (struct stat info; ::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        log(true, "Preferences store: " + file.string() +
                      " is a symbolic link, which is not opened; "
                      "progress is kept for this run only");
        return std::make_unique<SqlitePreferencesStore>(std::filesystem::path(), std::move(log));
    }
    return std::make_unique<SqlitePreferencesStore>(file, std::move(log),
                                                    MakeInstanceLock(dataDir));
}

// No value means no problem was found. An empty path passes because there is no folder to check.
std::optional<std::string> DataFolderProblem(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) return std::nullopt;
    if (std::string why = FolderTrustProblem(dataDir); !why.empty()) {
        return "the data folder " + why +
               "; the game keeps progress only in a folder of the player's own";
    }
    return std::nullopt;
}

std::filesystem::path AnalyticsOutboxFile(const std::filesystem::path& dataDir) {
    // Joining to an empty path would give a bare events.db in the working directory.
    return dataDir.empty() ? std::filesystem::path() : dataDir / "events.db";
}

std::unique_ptr<SqliteAnalyticsOutbox> OpenAnalyticsOutbox(
    const std::filesystem::path& dataDir, const std::string& build,
    std::function<void(const std::string&)> logError) {
    if (!dataDir.empty()) CreatePrivateDirectories(dataDir);  // the store reports a failure
    return std::make_unique<SqliteAnalyticsOutbox>(AnalyticsOutboxFile(dataDir), build,
                                                   std::move(logError));
}

}  // namespace Engine
