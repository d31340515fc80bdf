#ifdef __EMSCRIPTEN__
// The page's lock: the browser's Web Lock for the origin, kept by
// web/page.js, which takes it (when free) before the store opens, asks the
// holder to let go over a BroadcastChannel, and reads IndexedDB afresh once
// it is this tab's. Without Web Locks, or outside a page (the unit tests
// under node), every copy holds it.
#include <emscripten.h>

#include "engine/store/instance_lock.h"

// JavaScript inside: clang-format would space its operators apart.
// clang-format off
EM_JS(int, ringfolio_lock_held, (), {
    var lock = typeof Module !== "undefined" && Module.ringfolioLock;
    return !lock || lock.held() ? 1 : 0;
});
EM_JS(void, ringfolio_lock_release, (), {
    if (typeof Module !== "undefined" && Module.ringfolioLock) Module.ringfolioLock.release();
});
EM_JS(void, ringfolio_lock_ask, (), {
    if (typeof Module !== "undefined" && Module.ringfolioLock) Module.ringfolioLock.ask();
});
EM_JS(int, ringfolio_lock_asked, (), {
    var lock = typeof Module !== "undefined" && Module.ringfolioLock;
    return lock && lock.asked() ? 1 : 0;
});
// clang-format on

namespace Engine {

namespace {

class PageInstanceLock final : public InstanceLock {
public:
    // Taken at start or by "Play here" (the page's side answers
    // asynchronously); here only whether it is ours now.
    bool TryAcquire() override { return ringfolio_lock_held() != 0; }
    // What the store wrote reaches IndexedDB before another tab may read it.
    void Release() override { ringfolio_lock_release(); }
    void RequestTakeover() override { ringfolio_lock_ask(); }
    bool TakeoverRequested() const override { return ringfolio_lock_asked() != 0; }
    // web/page.js calls ringfolio_page_lock_changed on each ask and grant.
    bool AnnouncesChanges() const override { return true; }
};

}  // namespace

std::unique_ptr<InstanceLock> MakeInstanceLock(const std::filesystem::path&) {
    return std::make_unique<PageInstanceLock>();
}

}  // namespace Engine
#endif
