#pragma once
// Where the game keeps its files, and opening the preferences store there.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/analytics_outbox.h"
#include "engine/store/sqlite_store.h"

namespace Engine {

// $XDG_DATA_HOME/ringfolio, else $HOME/.local/share/ringfolio (HOME falling
// back to the password database). Relative values are ignored, as the XDG
// rules ask. Empty when no home directory can be found.
std::filesystem::path DefaultDataDirectory();

// Opens <dataDir>/prefs.db, creating dataDir (mode 0700) first when needed.
// Never fails: trouble is logged and the store then keeps values in memory.
std::unique_ptr<SqlitePreferencesStore> OpenPreferencesStore(const std::filesystem::path& dataDir,
                                                             StoreLog log = LogStoreToStderr);

// Why the game will not use `dataDir`, or nothing: a folder that another
// user owns or may write to could hold files planted in the store's or the
// settings' place. A folder that does not exist yet is fine.
std::optional<std::string> DataFolderProblem(const std::filesystem::path& dataDir);

// <dataDir>/events.db, the analytics outbox: its own file, so events never
// mix with progress.
std::filesystem::path AnalyticsOutboxFile(const std::filesystem::path& dataDir);
// The default analytics backend, the outbox in the data folder (created as
// for the store). Never fails: trouble is logged once and events are lost.
std::unique_ptr<SqliteAnalyticsOutbox> OpenAnalyticsOutbox(
    const std::filesystem::path& dataDir, const std::string& build,
    std::function<void(const std::string&)> logError);

}  // namespace Engine
