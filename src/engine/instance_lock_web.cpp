#ifdef __EMSCRIPTEN__
// The page's lock. The page runs single-threaded and its store lives in the
// origin's IndexedDB; telling two tabs apart needs the browser's Web Locks,
// which answer asynchronously, before the store opens. Until the page asks
// for one, this copy is the only writer it knows of.
#include "engine/instance_lock.h"

namespace Engine {

namespace {

class PageInstanceLock final : public InstanceLock {
public:
    bool TryAcquire() override { return true; }
    void Release() override {}
    void RequestTakeover() override {}
    bool TakeoverRequested() const override { return false; }
};

}  // namespace

std::unique_ptr<InstanceLock> MakeInstanceLock(const std::filesystem::path&) {
    return std::make_unique<PageInstanceLock>();
}

}  // namespace Engine
#endif
