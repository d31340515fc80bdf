/*
 * Replaces files, creates folders and checks who may write to them through POSIX calls, with
 * failures returned as text for the caller to log or show. The functions share no state. Creating
 * a folder does not look at its owner or write permissions; that is a separate call, which
 * examines the given folder and not its parents.
 */
#include "engine/store/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/text_file.h"

namespace Engine {

bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& problem,
                 std::filesystem::path temporary) {
    problem.clear();
    // The default lies beside the target because rename cannot cross file systems; a caller's own
    // path must be on the same one.
    if (temporary.empty()) temporary = file.string() + ".new";
    ::unlink(temporary.c_str());
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        problem = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    int failure = 0;
    while (left > 0 && failure == 0) {
        const ssize_t wrote = ::write(descriptor, at, left);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it counts as EIO instead of looping forever. A
        // short write is normal: 100 bytes of 300 leave 200 for the next pass.
        if (wrote <= 0) {
            failure = wrote < 0 ? errno : EIO;
            break;
        }
        at += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    if (failure == 0 && ::fsync(descriptor) != 0) failure = errno;
    // Closes after a failure too, so the descriptor is not leaked, and keeps the first error as
    // the one reported.
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        problem = "cannot write " + temporary.string() + ": " + std::strerror(failure);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        // The message is built before the unlink, which may change errno.
        problem = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> ReadOwnFile(const std::filesystem::path& file, std::size_t maxBytes) {
    return ReadTextFile(file, nullptr, maxBytes, false);
}

std::string CreatePrivateDirectories(const std::filesystem::path& dir) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // Some file systems (node's, under the wasm build) refuse even to
        // try the root.
        if (partial == partial.root_path()) continue;
        // For /a/b/c this tries /a, /a/b and /a/b/c in turn. Folders already there keep their
        // mode.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return partial.string() + ": " + std::strerror(errno);
        }
    }
    struct stat info;
    // EEXIST is also what mkdir gives for a plain file of that name, so the final path is checked
    // here.
    if (::stat(dir.c_str(), &info) != 0) return dir.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return dir.string() + " is not a directory";
    return {};
}

std::string FolderTrustProblem(const std::filesystem::path& folder) {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : folder.string() + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) return folder.string() + " is not a folder";
#ifndef __EMSCRIPTEN__
    // (The wasm builds have one fictional user, uid 0, whatever the files say.)
    if (info.st_uid != ::geteuid()) {
        return folder.string() + " belongs to another user (uid " + std::to_string(info.st_uid) +
               "), not to this one (uid " + std::to_string(::geteuid()) + ")";
    }
#endif
    // A group-writable folder is fine when the group is the player's own
    // (umask 002 with a private group); anyone else's may plant files.
    bool othersMayWrite = (info.st_mode & S_IWOTH) != 0;
#ifndef __EMSCRIPTEN__
    // Mode 0775 passes when the folder's group is the process's effective group and fails for
    // another group.
    othersMayWrite =
        othersMayWrite || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
#endif
    if (othersMayWrite) {
        char mode[8];
        // The mask drops the file type bits, so 040777 prints as 0777.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return folder.string() + " can be written by other users (mode " + mode +
               "; chmod go-w makes it private)";
    }
    return {};
}

}  // namespace Engine
