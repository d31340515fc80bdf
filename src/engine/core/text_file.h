#pragma once
// Whole small text files (content and settings), read in one go.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// Far above any content or settings file the game ships; a larger one is
// refused unread rather than held in memory.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{4} << 20;

// The file's bytes, or nothing when it cannot be opened, is not a regular
// file (a folder, a device, a pipe) or holds more than `maxBytes`; in the
// last case `problem` (when given) says so. Callers word the rest of the
// error, since only they know what the file is for. Without
// `followSymlink`, a symlink in the file's place cannot be opened.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file,
                                        std::string* problem = nullptr,
                                        std::size_t maxBytes = kMaxTextFileBytes,
                                        bool followSymlink = true);

}  // namespace Engine
