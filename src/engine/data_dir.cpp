/*
 * Finds the per-user directory for saved data and opens the preferences and analytics stores in
 * it. The directory comes from the environment, then from the password database, and only absolute
 * paths are accepted from either. Both openers try to create the directory first and still return
 * a store when that fails, so callers get an object either way. An empty path stands for having no
 * directory.
 */
#include "engine/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Engine {

namespace {

// Unset, empty and relative values all come back as an empty path, so callers need a single test
// and the working directory plays no part.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeDirectory() {
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 when there is no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 is not enough: getpwuid_r also returns 0, with found null, when the user has
    // no entry.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        // pw_dir points into buffer, so it has to become a path before this function returns.
        return found->pw_dir;
    }
    return {};
}

// mkdir -p with 0700 for what it creates; empty on success, else the reason.
std::string CreateDirectories(const std::filesystem::path& dir) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // Some file systems (node's, under the wasm build) refuse even to
        // try the root.
        if (partial == partial.root_path()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return partial.string() + ": " + std::strerror(errno);
        }
    }
    // EEXIST also covers a plain file of that name, so the finished path is checked here. stat
    // follows symbolic links, so a link to a directory passes.
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0) return dir.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return dir.string() + " is not a directory";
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
    if (!log) log = LogStoreToStderr;
    if (dataDir.empty()) {
        log(true, "Preferences store: no data directory");
        return std::make_unique<SqlitePreferencesStore>(std::filesystem::path(), std::move(log));
    }
    if (std::string why = CreateDirectories(dataDir); !why.empty()) {
        log(true, "Preferences store: cannot create the data directory: " + why);
    }
    return std::make_unique<SqlitePreferencesStore>(dataDir / "prefs.db", std::move(log),
                                                    MakeInstanceLock(dataDir));
}

std::filesystem::path AnalyticsOutboxFile(const std::filesystem::path& dataDir) {
    return dataDir.empty() ? std::filesystem::path() : dataDir / "events.db";
}

std::unique_ptr<SqliteAnalyticsOutbox> OpenAnalyticsOutbox(
    const std::filesystem::path& dataDir, const std::string& build,
    std::function<void(const std::string&)> logError) {
    if (!dataDir.empty()) CreateDirectories(dataDir);  // the store reports a failure
    return std::make_unique<SqliteAnalyticsOutbox>(AnalyticsOutboxFile(dataDir), build,
                                                   std::move(logError));
}

}  // namespace Engine
