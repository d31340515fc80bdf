#include "engine/core/content_dir.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine {

namespace {

constexpr const char* kMarkerFile = "chapters.json";

std::filesystem::path& ChosenDirectory() {
    static std::filesystem::path chosen;
    return chosen;
}

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

std::vector<std::filesystem::path> MakeCandidates() {
    std::vector<std::filesystem::path> candidates;
    if (const char* dir = std::getenv("RINGFOLIO_CONTENT_DIR"); dir && *dir)
        candidates.emplace_back(dir);
    if (!ChosenDirectory().empty()) candidates.push_back(ChosenDirectory());
    if (auto exe = ExecutableDirectory(); !exe.empty()) {
        candidates.push_back((exe / ".." / "share" / "ringfolio").lexically_normal());
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream dirs((dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Relative entries are ignored, as the XDG rules ask.
        if (!dir.empty() && dir.front() == '/')
            candidates.push_back(std::filesystem::path(dir) / "ringfolio");
    }
    return candidates;
}

// The list is asked for hundreds of times while a menu is built; it is
// made again only when what it comes from changes. Which folder holds the
// content is still looked up on every call.
const std::vector<std::filesystem::path>& Candidates() {
    struct Made {
        std::string variable, chosen, dataDirs;
        std::vector<std::filesystem::path> candidates;
        bool valid = false;
    };
    static thread_local Made made;
    const char* variable = std::getenv("RINGFOLIO_CONTENT_DIR");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string variableText = variable ? variable : "",
                      dataDirsText = dataDirs ? dataDirs : "";
    if (!made.valid || made.variable != variableText || made.chosen != ChosenDirectory().native() ||
        made.dataDirs != dataDirsText) {
        made.candidates = MakeCandidates();
        made.variable = variableText;
        made.chosen = ChosenDirectory().native();
        made.dataDirs = dataDirsText;
        made.valid = true;
    }
    return made.candidates;
}

}  // namespace

std::filesystem::path ContentDirectory() {
    for (const auto& dir : Candidates()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(dir / kMarkerFile, error)) return dir;
    }
    return {};
}

std::filesystem::path ContentFile(std::string_view relative) {
    const auto dir = ContentDirectory();
    return dir.empty() ? std::filesystem::path(relative) : dir / relative;
}

void SetContentDirectory(const std::filesystem::path& dir) { ChosenDirectory() = dir; }

std::string ContentSearchPath() {
    std::string text;
    for (const auto& dir : Candidates()) {
        if (!text.empty()) text += ", ";
        text += dir.string();
    }
    return text;
}

namespace {

std::function<bool()>& Arrival() {
    static std::function<bool()> stillArriving;
    return stillArriving;
}

}  // namespace

void SetContentArrival(std::function<bool()> stillArriving) {
    Arrival() = std::move(stillArriving);
}

bool ContentStillArriving() { return Arrival() && Arrival()(); }

}  // namespace Engine
