#ifndef __EMSCRIPTEN__
// The desktop's lock: flock on <dir>/prefs.db.lock, held for the session and
// let go by the kernel when the process ends, however it ends. A copy that
// wants it creates <dir>/prefs.db.takeover; whoever takes the lock next
// removes it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/store/instance_lock.h"

namespace Engine {

namespace {

class FileInstanceLock final : public InstanceLock {
public:
    explicit FileInstanceLock(const std::filesystem::path& dir)
        : lockPath_(dir / "prefs.db.lock"), requestPath_(dir / "prefs.db.takeover") {}
    ~FileInstanceLock() override { Release(); }

    bool TryAcquire() override {
        if (fd_ >= 0) return true;
        const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // No lock file can be made (a read-only folder): nothing can be
        // written there either, so there is nothing to keep apart.
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        ::unlink(requestPath_.c_str());
        return true;
    }

    void Release() override {
        if (fd_ < 0) return;
        ::close(fd_);  // lets go of the flock
        fd_ = -1;
    }

    void RequestTakeover() override {
        const int fd =
            ::open(requestPath_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }

    bool TakeoverRequested() const override {
        struct stat info;
        return fd_ >= 0 && ::lstat(requestPath_.c_str(), &info) == 0;
    }

private:
    std::filesystem::path lockPath_;
    std::filesystem::path requestPath_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<InstanceLock> MakeInstanceLock(const std::filesystem::path& dir) {
    return std::make_unique<FileInstanceLock>(dir);
}

}  // namespace Engine
#endif
