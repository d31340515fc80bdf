#pragma once
// Only one copy of the game writes a data folder at a time. The copy that
// holds the lock writes; another reads and waits, and may ask the holder to
// let go ("Play here"), which the holder does at its next check.

#include <filesystem>
#include <memory>

namespace Engine {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock if no other copy holds it; true while held.
    virtual bool TryAcquire() = 0;
    virtual void Release() = 0;
    // Asks the copy holding the lock to let go.
    virtual void RequestTakeover() = 0;
    // While held: another copy has asked for the lock.
    virtual bool TakeoverRequested() const = 0;
    // True when whoever keeps the lock tells the store of every change
    // itself (the page does), so nothing need look for one on a timer.
    virtual bool AnnouncesChanges() const { return false; }
};

// The lock for the data folder `dir` (a lock file there on the desktop).
std::unique_ptr<InstanceLock> MakeInstanceLock(const std::filesystem::path& dir);

}  // namespace Engine
