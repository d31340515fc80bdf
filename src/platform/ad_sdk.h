#pragma once
// The rewarded-video advertising SDK as the game uses it: start-up, the
// shared older rewarded-video object, the newer per-unit rewarded-ad object
// and the empty ad request. Loads return at once; every event arrives later
// through the engine's delivery queue, on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/service_event.h"

namespace Engine {

// What one load asks for. The game sets nothing: no keywords, no targeting,
// no test devices.
struct AdRequest {
    class Builder {
    public:
        AdRequest Build() const { return {}; }
    };
};

struct AdStartStatus {};
struct AdEventArgs {};
struct AdFailedToLoadArgs {
    std::string message;
};
struct AdReward {
    std::string type;
    double amount = 0;
};

// The older object: one per run, shared by every scene. An Object so a
// delivery can tell whether its target is still there.
class SharedRewardedVideo : public Object {
public:
    using Event = ServiceEvent<SharedRewardedVideo, AdEventArgs>;
    virtual ~SharedRewardedVideo() = default;

    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    ServiceEvent<SharedRewardedVideo, AdEventArgs> onAdLoaded;
    ServiceEvent<SharedRewardedVideo, AdFailedToLoadArgs> onAdFailedToLoad;
    ServiceEvent<SharedRewardedVideo, AdReward> onAdRewarded;
    ServiceEvent<SharedRewardedVideo, AdEventArgs> onAdClosed;
};

// The newer object: one per ad unit and per owner.
class RewardedAd : public Object {
public:
    virtual ~RewardedAd() = default;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    ServiceEvent<RewardedAd, AdEventArgs> onAdLoaded;
    ServiceEvent<RewardedAd, AdFailedToLoadArgs> onAdFailedToLoad;
    ServiceEvent<RewardedAd, AdReward> onUserEarnedReward;
    ServiceEvent<RewardedAd, AdEventArgs> onAdClosed;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    // Either start-up may run any number of times in one run.
    virtual void Start(std::function<void(const AdStartStatus&)> completion) = 0;
    virtual void Start(const std::string& applicationId) = 0;
    virtual SharedRewardedVideo& SharedRewardedVideoObject() = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace Engine
