/*
 * Locates the content folder by trying candidates in order and taking the first that holds the
 * marker file. The order is the environment variable, the directory chosen by the program, the
 * share folder next to the executable's folder, then the XDG data directories. It also keeps a
 * pair of callbacks for content that arrives later, through which callers ask about a path or
 * collect its picture.
 */
#include "engine/core/content_dir.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine {

namespace {

constexpr const char* kMarkerFile = "chapters.json";

// Created on first use, so it can be set or read even while other static objects are still being
// initialized.
std::filesystem::path& ChosenDirectory() {
    static std::filesystem::path chosen;
    return chosen;
}

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    // The link exists on Linux; where it cannot be read, the empty path makes the caller leave
    // this candidate out.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

std::vector<std::filesystem::path> MakeCandidates() {
    std::vector<std::filesystem::path> candidates;
    if (const char* dir = std::getenv("RINGFOLIO_CONTENT_DIR"); dir && *dir)
        candidates.emplace_back(dir);
    if (!ChosenDirectory().empty()) candidates.push_back(ChosenDirectory());
    if (auto exe = ExecutableDirectory(); !exe.empty()) {
        // Resolved as text: an executable in /usr/bin gives /usr/share/ringfolio.
        candidates.push_back((exe / ".." / "share" / "ringfolio").lexically_normal());
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = (dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share";
    // For "/a:/b" this takes "/a", then "/b", and stops at start 6. A trailing colon yields one
    // last empty piece, which is dropped below.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // Relative entries are ignored, as the XDG rules ask.
        if (!dir.empty() && dir.front() == '/')
            candidates.push_back(std::filesystem::path(dir) / "ringfolio");
        start = end + 1;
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
    // One cache per thread, so no lock guards it. The returned reference holds until the same
    // thread calls again after an input has changed.
    static thread_local Made made;
    const char* variable = std::getenv("RINGFOLIO_CONTENT_DIR");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string variableText = variable ? variable : "",
                      dataDirsText = dataDirs ? dataDirs : "";
    // The valid flag is needed because all three texts may be empty on the first call and would
    // match the fresh cache.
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
        // With the error_code form, a folder that cannot be examined counts as lacking the marker
        // instead of throwing.
        if (std::filesystem::is_regular_file(dir / kMarkerFile, error)) return dir;
    }
    return {};
}

std::filesystem::path ContentFile(std::string_view relative) {
    const auto dir = ContentDirectory();
    // With no content folder found, the path is returned as given and so resolves against the
    // working directory.
    return dir.empty() ? std::filesystem::path(relative) : dir / relative;
}

// Seen by the next lookup, since Candidates compares the chosen path; the environment variable
// still goes first.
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

struct Arrival {
    std::function<bool(const std::string&)> stillArriving;
    ArrivedPicture take;
};

Arrival& Arriving() {
    static Arrival arrival;
    return arrival;
}

}  // namespace

void SetContentArrival(std::function<bool(const std::string& path)> stillArriving,
                       ArrivedPicture takeArrived) {
    Arriving() = {std::move(stillArriving), std::move(takeArrived)};
}

bool ContentStillArriving(const std::string& path) {
    // Calling an empty std::function throws, so an unset callback is tested for and means nothing
    // is arriving.
    return Arriving().stillArriving && Arriving().stillArriving(path);
}

bool TakeArrivedPicture(const std::string& path, Texture& into) {
    return Arriving().take && Arriving().take(path, into);
}

}  // namespace Engine
