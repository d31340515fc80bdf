#pragma once
// Files the game writes in its own folders (the data folder, the program
// cache), written so that nothing another user planted there is followed:
// a symlink in the place of a temporary file or a cache entry would
// otherwise turn a write or a read into one of the file it points to.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Replaces `file` with `bytes` in one rename, so a crash leaves the old or
// the new file. The bytes go to `temporary` (default <file>.new) first: a
// stale one is unlinked (which removes a symlink, not what it names), then
// it is created afresh with O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600, and
// synced before the rename. False, with `problem` set, on any failure; the
// temporary is then gone.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& problem,
                 std::filesystem::path temporary = {});

// A file of the game's own, read whole: nothing when it is absent, a
// symlink, not a regular file or larger than `maxBytes` (checked before
// anything is read).
std::optional<std::string> ReadOwnFile(const std::filesystem::path& file, std::size_t maxBytes);

// mkdir -p, with mode 0700 for what it creates; empty on success, else
// the reason.
std::string CreatePrivateDirectories(const std::filesystem::path& dir);

// Why `folder` cannot be trusted with the player's files, or empty when it
// can (or does not exist yet): it must be a folder owned by this user that
// no other user can write to.
std::string FolderTrustProblem(const std::filesystem::path& folder);

}  // namespace Engine
