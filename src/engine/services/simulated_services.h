#pragma once
// Simulated outside services: the rewarded-video ad SDK, the second ad
// network, the purchase store and the game-services sign-in. They take time
// from the engine's delivery queue and chance from runtime.random, so a
// headless session or a replay plays them the same way every time.
//
// On screen they show the player what a real service would: a full-screen
// video with a countdown, a store sheet with Buy and Cancel, an account
// sheet. Built with `onScreen` off they show nothing and act at once (at
// the next delivery point): the instant variants unit tests run on.
//
// Scripts (the automation driver, tests) steer them: the next loads succeed
// or fail, the viewer watches, closes early, skips or fails, any product
// completes, the next sign-in ends with a given outcome.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_sdk.h"
#include "platform/engine/game_object.h"
#include "platform/game_services.h"
#include "platform/purchases.h"
#include "platform/video_ad_network.h"

namespace Engine {

class Runtime;

struct StoreProduct {
    std::string id;
    std::string title;  // "500 coins"
    std::string price;  // as the store shows it, "0.99 USD"
};

struct SimulatedServiceOptions {
    // Overlays and sheets in the current scene; off: nothing drawn, the
    // scripted outcome (or the happy one) at once.
    bool onScreen = true;
    double loadSeconds = 1.5;
    // Chance that a load fails when no outcome is scripted.
    double loadFailureRate = 0;
    double videoSeconds = 5;
    bool videoNetworkSupported = true;
    std::vector<std::string> placements{"video"};
    std::vector<StoreProduct> products;
    std::vector<std::string> accounts{"Test Player", "Second Tester"};
};

// What the viewer of a shown video does.
enum class ViewerAction { Watch, Close, Skip, Fail };
std::optional<ViewerAction> ViewerActionNamed(const std::string& name);
std::optional<SignInStatus> SignInStatusNamed(const std::string& name);
const char* SignInStatusName(SignInStatus status);

// One simulated ad world behind both ad services: one screen, so one video
// shows at a time, and one script of load outcomes.
class SimulatedAds : public std::enable_shared_from_this<SimulatedAds> {
public:
    SimulatedAds(Runtime& runtime, SimulatedServiceOptions options);

    std::unique_ptr<AdSdk> MakeAdSdk();
    std::unique_ptr<VideoAdNetwork> MakeVideoAdNetwork();

    // --- Scripts ---
    // Outcomes for the next loads of either network, in order; unscripted
    // loads fail at the configured rate.
    void ScriptNextLoad(bool succeeds) { scriptedLoads_.push_back(succeeds); }
    // For the instant variant: what the viewer of the next shown videos does.
    ViewerAction instantViewer = ViewerAction::Watch;
    // Acts on the video showing now; false when there is none, or the
    // action does not fit it (skip and fail are the second network's).
    bool Act(ViewerAction action);

    bool Showing() const { return showing_ != nullptr; }
    // "rewardedVideo" or "placement"; empty when nothing shows.
    std::string ShowingKind() const;
    double SecondsLeft() const;
    size_t ScriptedLoads() const { return scriptedLoads_.size(); }
    const SimulatedServiceOptions& Options() const { return options_; }

    // --- For the two services ---
    bool NextLoadSucceeds();
    struct Video {
        bool placement = false;  // the second network's, which can be skipped
        std::function<void()> rewarded;
        // Whether the reward was earned; `failed` for a video that broke off.
        std::function<void(bool rewarded, bool failed, bool skipped)> ended;
        double secondsLeft = 0;
        bool rewardGiven = false;
        Ref<GameObject> overlay;
        std::uint64_t id = 0;
    };
    // False when another video is showing.
    bool Begin(Video video);
    Runtime& GetRuntime() { return runtime_; }

private:
    void Tick(std::uint64_t id);
    void Reward();
    void End(bool failed, bool skipped);
    void BuildOverlay();
    void RefreshOverlay();

    Runtime& runtime_;
    SimulatedServiceOptions options_;
    std::deque<bool> scriptedLoads_;
    std::unique_ptr<Video> showing_;
    std::uint64_t nextVideoId_ = 1;
};

class SimulatedStore : public PurchaseService, public std::enable_shared_from_this<SimulatedStore> {
public:
    SimulatedStore(Runtime& runtime, SimulatedServiceOptions options);

    void Purchase(const std::string& productId) override;
    void AddReceiver(const Object& owner, const std::string& productId,
                     Completion completion) override;
    void RemoveReceivers(const Object& owner) override;

    // --- Scripts ---
    // Reports a completed purchase of any identifier, as the store would.
    void Complete(const std::string& productId);
    // For the instant variant: whether the next purchases are bought.
    bool instantBuys = true;
    // Acts on the open sheet: buy or cancel; false when none is open.
    bool Decide(bool buy);
    // The product on the open sheet, if any.
    std::optional<std::string> OpenSheet() const;
    const StoreProduct* FindProduct(const std::string& productId) const;

private:
    struct Receiver {
        const Object* owner;
        std::shared_ptr<LifeToken> token;
        std::string productId;
        Completion completion;
    };
    void Deliver(const std::string& productId);
    void BuildSheet(const StoreProduct& product);

    Runtime& runtime_;
    SimulatedServiceOptions options_;
    std::vector<Receiver> receivers_;
    std::optional<std::string> sheetProduct_;
    Ref<GameObject> sheet_;
};

class SimulatedGameServices : public GameServicesPlatform,
                              public std::enable_shared_from_this<SimulatedGameServices> {
public:
    SimulatedGameServices(Runtime& runtime, SimulatedServiceOptions options);

    void InitializeInstance(const GameServicesConfiguration& configuration) override;
    void SetDebugLogging(bool enabled) override;
    void Activate() override;
    void Authenticate(SignInInteractivity interactivity,
                      std::function<void(SignInStatus)> result) override;
    void SignOut() override;

    // --- Scripts ---
    // The next authentication ends so, without a sheet.
    void ScriptNextOutcome(SignInStatus status) { scripted_.push_back(status); }
    // Acts on the open account sheet: pick account `index`, or cancel
    // (nullopt); false when no sheet is open or there is no such account.
    bool Choose(std::optional<size_t> index);

    bool SheetOpen() const { return pending_ != nullptr; }
    const std::optional<std::string>& SignedInAccount() const { return account_; }
    std::string PlayerName() const override { return account_.value_or(""); }
    const std::optional<GameServicesConfiguration>& Configuration() const { return configuration_; }
    bool Active() const { return active_; }
    int Authentications() const { return authentications_; }
    int SignOuts() const { return signOuts_; }

private:
    void Finish(SignInStatus status);
    void Debug(const std::string& text);
    void BuildSheet();

    Runtime& runtime_;
    SimulatedServiceOptions options_;
    std::deque<SignInStatus> scripted_;
    std::unique_ptr<std::function<void(SignInStatus)>> pending_;
    Ref<GameObject> sheet_;
    std::optional<std::string> account_;
    std::optional<GameServicesConfiguration> configuration_;
    bool debug_ = false;
    bool active_ = false;
    int authentications_ = 0;
    int signOuts_ = 0;
};

// The four services of one simulated world, kept together so scripts can
// reach them after the runtime owns the interfaces.
struct SimulatedServices {
    std::shared_ptr<SimulatedAds> ads;
    std::shared_ptr<SimulatedStore> store;
    std::shared_ptr<SimulatedGameServices> gameServices;
};

// Builds the four and hands them to the runtime.
SimulatedServices InstallSimulatedServices(Runtime& runtime, SimulatedServiceOptions options);

}  // namespace Engine
