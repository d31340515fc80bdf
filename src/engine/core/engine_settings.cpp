/*
 * Carries the quality level from one run to the next through a small JSON file. KeepQualityLevel
 * reads and applies the stored level at startup, then installs a hook on the quality settings that
 * writes each later change. The readers return nothing and fill the problem text when a file is
 * unusable, and the caller logs it.
 */
#include "engine/core/engine_settings.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "engine/store/safe_file.h"
#include "engine/core/text_file.h"

namespace Engine {

std::optional<int> ReadQualityLevel(const std::filesystem::path& file, std::string& problem) {
    problem.clear();
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as a
    // missing file.
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    std::string readProblem;
    const std::optional<std::string> text = ReadTextFile(file, &readProblem);
    if (!text) {
        problem = readProblem.empty()
                      ? "cannot read " + file.string()
                      : file.string() + " " + readProblem + "; the default quality applies";
        return std::nullopt;
    }
    return ParseQualityLevel(*text, file, problem);
}

std::optional<int> ParseQualityLevel(std::string_view text, const std::filesystem::path& file,
                                     std::string& problem) {
    problem.clear();
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    // Parsing reports bad text as a discarded value instead of throwing. The object test must come
    // before value(), which throws on anything else.
    if (json.is_discarded() || !json.is_object() || json.size() != 2 ||
        json.value("format", nlohmann::ordered_json()) != 1 || !json.contains("qualityLevel") ||
        !json["qualityLevel"].is_number_integer()) {
        problem = file.string() +
                  " is not {\"format\":1,\"qualityLevel\":N}; the default quality applies";
        return std::nullopt;
    }
    const long long level = json["qualityLevel"].get<long long>();
    // This range only makes the cast to int exact; KeepQualityLevel compares the level with those
    // that really exist.
    if (level < 0 || level > 1000) {
        problem = file.string() + " names quality level " + std::to_string(level) +
                  ", which does not exist";
        return std::nullopt;
    }
    return static_cast<int>(level);
}

bool WriteQualityLevel(const std::filesystem::path& file, int level, std::string& problem) {
    return ReplaceFile(file,
                       nlohmann::ordered_json{{"format", 1}, {"qualityLevel", level}}.dump() + "\n",
                       problem);
}

void KeepQualityLevel(Runtime& runtime, const std::filesystem::path& dataDir, bool keepCurrent) {
    const std::filesystem::path file = dataDir / kEngineSettingsFile;
    std::string problem;
    const std::optional<int> stored = ReadQualityLevel(file, problem);
    if (!problem.empty()) runtime.log.Warning(problem);
    const int levels = static_cast<int>(runtime.quality.names.size());
    if (stored && *stored >= levels) {
        runtime.log.Warning(file.string() + " names quality level " + std::to_string(*stored) +
                            ", which does not exist; the default quality applies");
    } else if (stored && !keepCurrent) {
        // Done before the hook below is installed, so applying the stored level does not write it
        // back.
        runtime.quality.SetLevel(*stored);
    }
    Log& log = runtime.log;
    // Setting the level it already has (the settings screen does on every
    // visit) writes nothing.
    runtime.quality.onLevelSet = [file, &log, written = stored](int level) mutable {
        // written changes only after a successful write. If storing level 2 fails, setting 2 again
        // tries once more.
        if (written == level) return;
        std::string writeProblem;
        if (WriteQualityLevel(file, level, writeProblem)) {
            written = level;
        } else {
            log.Error(writeProblem);
        }
    };
}

}  // namespace Engine
