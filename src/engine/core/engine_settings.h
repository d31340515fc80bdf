#pragma once
// What the engine keeps for itself across runs, beside the game's store:
// the quality level. <dataDir>/engine.json holds {"format":1,"qualityLevel":N}.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Runtime;

inline constexpr const char* kEngineSettingsFile = "engine.json";

// The stored level, or nullopt when there is none or it cannot be used
// (then `problem` says why; a missing file is no problem).
std::optional<int> ReadQualityLevel(const std::filesystem::path& file, std::string& problem);
// The same from the file's text; `file` only names it in `problem`.
std::optional<int> ParseQualityLevel(std::string_view text, const std::filesystem::path& file,
                                     std::string& problem);
// Replaces the file in one rename, so a crash leaves the old or the new one.
bool WriteQualityLevel(const std::filesystem::path& file, int level, std::string& problem);

// Sets the runtime's quality to the stored level (unless `keepCurrent`) and
// stores every later change there. Trouble is logged, never fatal.
void KeepQualityLevel(Runtime& runtime, const std::filesystem::path& dataDir,
                      bool keepCurrent = false);

}  // namespace Engine
