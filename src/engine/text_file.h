#pragma once
// Whole small text files (content and settings), read in one go.

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The file's bytes, or nothing when it cannot be opened or is a folder;
// callers word the error, since only they know what the file is for.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file);

}  // namespace Engine
