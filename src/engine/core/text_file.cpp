/*
 * Reads a regular file into a string through one descriptor, with a limit on its size. The size is
 * checked before reading and again by the count of bytes read, as it may change in between. Other
 * failures return nothing and leave `problem` empty.
 */
#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Engine {

namespace {

std::string TooLarge(std::size_t maxBytes) {
    return "holds more than the " + std::to_string(maxBytes) + " bytes a file of the game may have";
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* problem,
                                        std::size_t maxBytes, bool followSymlink) {
    if (problem) problem->clear();
    // Non-blocking, so a pipe planted in its place cannot hang the open.
    const int descriptor =
        ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followSymlink ? 0 : O_NOFOLLOW));
    if (descriptor < 0) return std::nullopt;
    struct CloseAtEnd {
        int descriptor;
        ~CloseAtEnd() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    // Asks the open descriptor, not the path, so the answer is about the very file that is read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        if (problem) *problem = TooLarge(maxBytes);
        return std::nullopt;
    }
    // Read to the end, but never past the bound: the file may grow meanwhile.
    std::string text;
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > maxBytes) break;
            // One byte past the bound tells a full file from a larger one: at exactly maxBytes the
            // next read returns 0, while one more byte makes `filled` exceed the bound.
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        const ssize_t got = ::read(descriptor, text.data() + filled, text.size() - filled);
        // A signal broke in before any data came; the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) {
        if (problem) *problem = TooLarge(maxBytes);
        return std::nullopt;
    }
    text.resize(filled);
    return text;
}

}  // namespace Engine
