#pragma once
// The second rewarded-video ad network, addressed by placement name. The
// result callback of a show arrives later through the engine's delivery
// queue, on the main thread.

#include <functional>
#include <string>

namespace Engine {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual bool IsSupported() const = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement, ShowOptions options) = 0;
};

}  // namespace Engine
