/*
 * Stands in for the ad, store and sign-in services with local objects that need no network. Each
 * service handles one video or sheet at a time, and options decide whether it is drawn over the
 * scene or settled without any UI. Overlay buttons and direct callers meet in the same methods,
 * Act, Decide and Choose, so both take the same path. Callbacks to the game go through the
 * runtime's delivery queue instead of running inside the call that caused them. Queued work holds
 * a weak pointer or a life token and checks it before touching its object, so the services must be
 * owned by shared pointers.
 */
#include "engine/services/simulated_services.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"

namespace Engine {

namespace {

// Over every scene's own UI.
constexpr int kSheetSortOrder = 1000;
constexpr Color kInk{0.12f, 0.12f, 0.14f, 1};
constexpr Color kGrey{0.36f, 0.37f, 0.41f, 1};  // 4.5:1 and more on the sheets' white

// Alive while the service that captured it is.
using AliveFlag = std::shared_ptr<LifeToken>;

// The root belongs to the current scene, so a scene change takes it away. Callers keep a Ref to it
// and test that Ref to notice the loss.
GameObject& SheetCanvas(Runtime& runtime, const std::string& name, Color backdrop) {
    GameObject& root = runtime.CurrentScene().CreateObject(name);
    root.AddComponent<Canvas>().sortOrder = kSheetSortOrder;
    root.AddComponent<UIRect>().stretch = true;
    // Takes every press, so nothing below can be pressed while it shows.
    root.AddComponent<Image>().color = backdrop;
    return root;
}

// Rects on the sheets are laid out for a canvas of 1080 by 1920; the ones given to Place are for
// 1920 by 1080. The store sheet shows both: 1060 + 860 = 1920 upright, and 220 + 860 = 1080 in
// landscape.
GameObject& Panel(GameObject& parent, const std::string& name, const Rect& rect, Color color) {
    GameObject& panel = parent.AddChild(name);
    panel.AddComponent<UIRect>().rect = rect;
    panel.AddComponent<Image>().color = color;
    return panel;
}

Text& Caption(GameObject& parent, const std::string& name, const std::string& text,
              const Rect& rect, float size, Color color) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<UIRect>().rect = rect;
    Text& label = object.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    return label;
}

// The label's rect starts at 0, 0 because it is relative to the button. Its name matters: the ad
// overlay finds it as "Label" to change the font size and the text.
Button& SheetButton(GameObject& parent, const std::string& name, const std::string& text,
                    const Rect& rect, Color color, Color textColor, std::function<void()> action) {
    GameObject& object = Panel(parent, name, rect, color);
    Button& button = object.AddComponent<Button>();
    Caption(object, "Label", text, {0, 0, rect.width, rect.height}, 52, textColor);
    button.AddListener(std::move(action));
    return button;
}

// Where a sheet's part goes on a landscape screen, and the edge it keeps to.
GameObject& Place(GameObject& object, const Rect& landscape,
                  UIRect::Anchor anchor = UIRect::Anchor::Middle) {
    auto* rect = object.GetComponent<UIRect>();
    rect->landscape = landscape;
    rect->anchor = anchor;
    return object;
}

// Hides the object before destroying it, so it stops showing whenever the destruction takes
// effect. With no current scene it is only hidden. The reference is cleared in each case, which
// makes a second call do nothing.
void Remove(Runtime& runtime, Ref<GameObject>& object) {
    if (GameObject* target = object.Get()) {
        target->SetActive(false);
        if (runtime.HasCurrentScene()) runtime.CurrentScene().Destroy(*target);
    }
    object = nullptr;
}

// Rounds up, so a countdown shows "5 s" for 4.2 and reaches 0 only at the end. The small margin
// keeps a rounding error such as 3.0000001 from showing as "4 s".
std::string Seconds(double seconds) {
    return std::to_string(static_cast<int>(std::ceil(seconds - 1e-6))) + " s";
}

}  // namespace

// Names match exactly, including case; anything else gives no action, leaving the caller to report
// it.
std::optional<ViewerAction> ViewerActionNamed(const std::string& name) {
    if (name == "watch") return ViewerAction::Watch;
    if (name == "close") return ViewerAction::Close;
    if (name == "skip") return ViewerAction::Skip;
    if (name == "fail") return ViewerAction::Fail;
    return std::nullopt;
}

namespace {
// Serves both directions, name to status and status to name. A status missing here could not be
// given by name and would print as "unknown".
constexpr struct {
    SignInStatus status;
    const char* name;
} kStatusNames[] = {
    {SignInStatus::Success, "success"},
    {SignInStatus::UiSignInRequired, "uiSignInRequired"},
    {SignInStatus::DeveloperError, "developerError"},
    {SignInStatus::NetworkError, "networkError"},
    {SignInStatus::InternalError, "internalError"},
    {SignInStatus::Canceled, "canceled"},
    {SignInStatus::AlreadyInProgress, "alreadyInProgress"},
    {SignInStatus::Failed, "failed"},
    {SignInStatus::NotAuthenticated, "notAuthenticated"},
};
}  // namespace

std::optional<SignInStatus> SignInStatusNamed(const std::string& name) {
    for (const auto& entry : kStatusNames)
        if (name == entry.name) return entry.status;
    return std::nullopt;
}

const char* SignInStatusName(SignInStatus status) {
    for (const auto& entry : kStatusNames)
        if (status == entry.status) return entry.name;
    return "unknown";
}

// --- Ads ---

SimulatedAds::SimulatedAds(Runtime& runtime, SimulatedServiceOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

// Scripted results come first and are used up one per load, whatever the failure rate says. Chance
// decides only once the script is empty.
bool SimulatedAds::NextLoadSucceeds() {
    if (!scriptedLoads_.empty()) {
        const bool succeeds = scriptedLoads_.front();
        scriptedLoads_.pop_front();
        return succeeds;
    }
    // Draws only when chance decides, so a rate of 0 or 1 leaves the
    // random sequence alone.
    if (options_.loadFailureRate <= 0) return true;
    if (options_.loadFailureRate >= 1) return false;
    // With a rate of 0.25, a draw of 0.1 fails and a draw of 0.25 or more succeeds.
    return runtime_.random.Value() >= options_.loadFailureRate;
}

std::string SimulatedAds::ShowingKind() const {
    if (!showing_) return {};
    return showing_->placement ? "placement" : "rewardedVideo";
}

double SimulatedAds::SecondsLeft() const { return showing_ ? showing_->secondsLeft : 0; }

// Returns false and changes nothing while another video is showing, so a caller can keep its ad
// loaded and try again. On success the outcome comes later, through the video's rewarded and ended
// callbacks.
bool SimulatedAds::Begin(Video video) {
    if (showing_) return false;
    // A fresh id for each video lets queued work recognise that the one it was meant for is over,
    // even when another is already showing.
    video.id = nextVideoId_++;
    video.secondsLeft = options_.videoSeconds;
    showing_ = std::make_unique<Video>(std::move(video));
    const std::weak_ptr<SimulatedAds> self = weak_from_this();
    const std::uint64_t id = showing_->id;
    if (!options_.onScreen) {
        // Posted, not run here, so Begin returns before the video ends. instantViewer is read at
        // delivery, so a change made in between still counts.
        runtime_.Deliveries().Post([self, id] {
            auto ads = self.lock();
            if (ads && ads->showing_ && ads->showing_->id == id) ads->Act(ads->instantViewer);
        });
        return true;
    }
    BuildOverlay();
    // The first tick comes after a second, or sooner for a shorter video: one of 0.5 s ticks after
    // 0.5.
    runtime_.Deliveries().Post(
        [self, id] {
            if (auto ads = self.lock()) ads->Tick(id);
        },
        std::min(1.0, showing_->secondsLeft));
    return true;
}

void SimulatedAds::Tick(std::uint64_t id) {
    if (!showing_ || showing_->id != id) return;
    // A scene change took the overlay away: the viewer left the video.
    if (!showing_->overlay) {
        // Only a placement left before its reward counts as skipped; a rewarded video simply ends.
        End(false, showing_->placement && !showing_->rewardGiven);
        return;
    }
    const double step = std::min(1.0, showing_->secondsLeft);
    showing_->secondsLeft = std::max(0.0, showing_->secondsLeft - step);
    // The tolerance absorbs rounding from repeated subtraction, and the flag keeps later ticks
    // from paying twice.
    if (showing_->secondsLeft <= 1e-9 && !showing_->rewardGiven) Reward();
    RefreshOverlay();
    const std::weak_ptr<SimulatedAds> self = weak_from_this();
    // Ticks go on once a second after the reward, because they are what notices that a scene
    // change removed the overlay.
    const double next = showing_->secondsLeft > 0 ? std::min(1.0, showing_->secondsLeft) : 1.0;
    runtime_.Deliveries().Post(
        [self, id] {
            if (auto ads = self.lock()) ads->Tick(id);
        },
        next);
}

// Needs a video showing. Setting the time left to zero keeps the countdown and bar in step with
// the flag when the viewer action pays early. The reward is queued here, so Act's Watch case
// queues it ahead of the ended callback.
void SimulatedAds::Reward() {
    showing_->rewardGiven = true;
    showing_->secondsLeft = 0;
    if (showing_->rewarded) runtime_.Deliveries().Post(showing_->rewarded);
}

void SimulatedAds::End(bool failed, bool skipped) {
    // Taking the video out first leaves showing_ empty before the ended callback is delivered, so
    // that callback can begin another video. The local pointer keeps the data alive for the lines
    // below.
    std::unique_ptr<Video> video = std::move(showing_);
    Remove(runtime_, video->overlay);
    if (video->ended) {
        runtime_.Deliveries().Post([ended = video->ended, rewarded = video->rewardGiven, failed,
                                    skipped] { ended(rewarded, failed, skipped); });
    }
}

// Applies a viewer's choice to the current video and tells whether it applied. Overlay buttons
// come here, as does the instant viewer when nothing is drawn.
bool SimulatedAds::Act(ViewerAction action) {
    if (!showing_) return false;
    const bool placement = showing_->placement;
    switch (action) {
        case ViewerAction::Watch:
            // Ticks may have paid already; watching to the end must not pay again.
            if (!showing_->rewardGiven) Reward();
            End(false, false);
            return true;
        case ViewerAction::Close:
            End(false, placement && !showing_->rewardGiven);
            return true;
        // Skip and Fail exist only for placements. For a rewarded video they return false and
        // leave it showing.
        case ViewerAction::Skip:
            if (!placement) return false;
            // Skipping after the reward was given is reported as an ordinary rewarded end, not as
            // a skip.
            End(false, !showing_->rewardGiven);
            return true;
        case ViewerAction::Fail:
            if (!placement) return false;
            End(true, false);
            return true;
    }
    return false;
}

// Needs showing_ to be set. The child names used here are also the paths RefreshOverlay looks up,
// so a rename has to be made in both places.
void SimulatedAds::BuildOverlay() {
    Video& video = *showing_;
    GameObject& root = SheetCanvas(runtime_, "AdOverlay", {0.04f, 0.04f, 0.06f, 1});
    video.overlay = root;
    Text& badge =
        Caption(root, "Badge", video.placement ? "Ad · test placement" : "Ad · test video",
                {50, 50, 500, 90}, 44, {0.75f, 0.76f, 0.8f, 1});
    badge.alignment = Text::Align::Left;
    Place(badge.GetGameObject(), {50, 50, 500, 90}, UIRect::Anchor::Top);
    GameObject& picture =
        Panel(root, "Picture", {90, 520, 900, 560},
              video.placement ? Color{0.42f, 0.18f, 0.48f, 1} : Color{0.05f, 0.4f, 0.42f, 1});
    Place(picture, {510, 190, 900, 560});
    Caption(picture, "Title", "Rewarded video", {0, 170, 900, 120}, 84, kWhite);
    Caption(picture, "Subtitle", "A simulated advertisement", {0, 300, 900, 80}, 44,
            {0.9f, 0.92f, 0.95f, 1});
    Place(Caption(root, "Countdown", "", {0, 1160, 1080, 110}, 64, kWhite).GetGameObject(),
          {420, 780, 1080, 110});
    // The progress bar grows as the video plays.
    Place(Panel(root, "ProgressTrack", {90, 1300, 900, 24}, {0.25f, 0.26f, 0.3f, 1}),
          {510, 920, 900, 24});
    // Starts with no width; RefreshOverlay widens it up to the track's 900.
    Place(Panel(root, "Progress", {90, 1300, 0, 24}, {0.95f, 0.75f, 0.2f, 1}), {510, 920, 0, 24});

    const std::weak_ptr<SimulatedAds> self = weak_from_this();
    // Makes a button action for each choice. It holds the service weakly, so an overlay that
    // outlives the service does nothing when pressed.
    auto act = [self](ViewerAction action) {
        return [self, action] {
            if (auto ads = self.lock()) ads->Act(action);
        };
    };
    // Light enough to stand out from the black (3:1), dark enough for white text.
    const Color buttonColor{0.42f, 0.43f, 0.48f, 1};
    if (video.placement) {
        Place(SheetButton(root, "SkipButton", "Skip", {740, 40, 300, 132}, buttonColor, kWhite,
                          act(ViewerAction::Skip))
                  .GetGameObject(),
              {1580, 40, 300, 132}, UIRect::Anchor::Top);
        GameObject& close = SheetButton(root, "CloseButton", "Close  ✕", {740, 40, 300, 132},
                                        buttonColor, kWhite, act(ViewerAction::Close))
                                .GetGameObject();
        Place(close, {1580, 40, 300, 132}, UIRect::Anchor::Top);
        // Placements offer Skip until the reward is earned; RefreshOverlay then swaps it for this
        // button, which sits in the same spot.
        close.SetActive(false);
    } else {
        GameObject& close =
            SheetButton(root, "CloseButton", "Close (no reward)", {560, 40, 480, 132}, buttonColor,
                        kWhite, act(ViewerAction::Close))
                .GetGameObject();
        // The longer text needs a smaller size than the 52 that SheetButton sets.
        close.Find("Label")->GetComponent<Text>()->fontSize = 44;
        Place(close, {1400, 40, 480, 132}, UIRect::Anchor::Top);
    }
    RefreshOverlay();
}

// Brings the overlay in line with the video's state, and does nothing once the overlay is gone. It
// is safe to repeat, since it sets values and never adds to them.
void SimulatedAds::RefreshOverlay() {
    GameObject* root = showing_ ? showing_->overlay.Get() : nullptr;
    if (root == nullptr) return;
    const Video& video = *showing_;
    if (GameObject* countdown = root->Find("Countdown")) {
        countdown->GetComponent<Text>()->text =
            video.rewardGiven ? "Reward earned!" : "Reward in " + Seconds(video.secondsLeft);
    }
    if (GameObject* progress = root->Find("Progress")) {
        // A length of zero would divide zero by zero. Dividing by 1 instead gives a full bar, as
        // no time is left. Normally, 10 s left of 30 gives 900 * (1 - 1/3) = 600.
        const double total = options_.videoSeconds > 0 ? options_.videoSeconds : 1;
        progress->GetComponent<UIRect>()->rect.width =
            static_cast<float>(900 * (1 - video.secondsLeft / total));
        // The landscape rect is a separate copy, so it needs the same width. Place must have set
        // it before this runs.
        progress->GetComponent<UIRect>()->landscape->width =
            progress->GetComponent<UIRect>()->rect.width;
    }
    if (!video.rewardGiven) return;
    if (video.placement) {
        if (GameObject* skip = root->Find("SkipButton")) skip->SetActive(false);
        if (GameObject* close = root->Find("CloseButton")) close->SetActive(true);
    } else if (GameObject* close = root->Find("CloseButton/Label")) {
        close->GetComponent<Text>()->text = "Close  ✕";
    }
}

namespace {

// Loading and showing, the same for the older shared object and the newer
// per-unit one; they differ only in the event that pays the reward.
template <class Ad>
class SimulatedVideo {
public:
    explicit SimulatedVideo(std::shared_ptr<SimulatedAds> ads) : ads_(std::move(ads)) {}

    // Answers after loadSeconds with either the loaded or the failed event. A failure leaves
    // loaded_ as it was, so an ad loaded earlier can still be shown.
    void Load(Ad& ad, const std::string& adUnitId) {
        ads_->GetRuntime().Deliveries().Post(
            [this, &ad, token = ad.Token(), adUnitId] {
                // This object is a member of the ad, so the ad's token covers both captured
                // pointers. It must be checked before either is used.
                if (!token->alive) return;
                // An empty unit id fails without calling NextLoadSucceeds, so it uses up neither a
                // scripted result nor a random draw.
                if (!adUnitId.empty() && ads_->NextLoadSucceeds()) {
                    loaded_ = true;
                    ad.onAdLoaded.Raise(&ad, {});
                } else {
                    ad.onAdFailedToLoad.Raise(&ad, {adUnitId.empty() ? "No ad unit" : "No fill"});
                }
            },
            ads_->Options().loadSeconds);
    }
    bool IsLoaded() const { return loaded_; }
    template <class RewardEvent>
    void Show(Ad& ad, RewardEvent& rewardEvent) {
        if (!loaded_) return;
        SimulatedAds::Video video;
        // The network's own reward, which the game ignores.
        video.rewarded = [&ad, &rewardEvent, token = ad.Token()] {
            // rewardEvent is one of the ad's own events, so the ad's token guards it too.
            if (token->alive) rewardEvent.Raise(&ad, {"coins", 10});
        };
        // The three outcome flags are ignored: the ad closes the same way however the video ended.
        video.ended = [&ad, token = ad.Token()](bool, bool, bool) {
            if (token->alive) ad.onAdClosed.Raise(&ad, {});
        };
        // A loaded ad is spent only if its video really began. When another video is showing, it
        // stays loaded for a later Show.
        if (ads_->Begin(std::move(video))) loaded_ = false;
    }

private:
    std::shared_ptr<SimulatedAds> ads_;
    bool loaded_ = false;
};

// One object serves every ad unit, so the unit id comes with each load. The per-unit ad below is
// given its id once, at construction.
class SimulatedSharedVideo final : public SharedRewardedVideo {
public:
    explicit SimulatedSharedVideo(std::shared_ptr<SimulatedAds> ads) : video_(std::move(ads)) {}

    void LoadAd(const AdRequest&, const std::string& adUnitId) override {
        video_.Load(*this, adUnitId);
    }
    bool IsLoaded() const override { return video_.IsLoaded(); }
    void Show() override { video_.Show(*this, onAdRewarded); }

private:
    SimulatedVideo<SharedRewardedVideo> video_;
};

class SimulatedRewardedAd final : public RewardedAd {
public:
    SimulatedRewardedAd(std::shared_ptr<SimulatedAds> ads, std::string adUnitId)
        : video_(std::move(ads)), adUnitId_(std::move(adUnitId)) {}

    void LoadAd(const AdRequest&) override { video_.Load(*this, adUnitId_); }
    bool IsLoaded() const override { return video_.IsLoaded(); }
    void Show() override { video_.Show(*this, onUserEarnedReward); }

private:
    SimulatedVideo<RewardedAd> video_;
    std::string adUnitId_;
};

class SimulatedAdSdk final : public AdSdk {
public:
    // The pointer is copied into both members. The SDK and every ad it creates share ownership of
    // the ad service, so it lasts as long as any of them.
    explicit SimulatedAdSdk(std::shared_ptr<SimulatedAds> ads)
        : ads_(ads), shared_(std::make_unique<SimulatedSharedVideo>(ads)) {}

    void Start(std::function<void(const AdStartStatus&)> completion) override {
        ads_->GetRuntime().log.Info("Ad SDK: started");
        if (completion) {
            // Queued so that completion runs after Start has returned.
            ads_->GetRuntime().Deliveries().Post(
                [completion = std::move(completion)] { completion(AdStartStatus{}); });
        }
    }
    void Start(const std::string& applicationId) override {
        ads_->GetRuntime().log.Info("Ad SDK: started for application " + applicationId);
    }
    SharedRewardedVideo& SharedRewardedVideoObject() override { return *shared_; }
    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override {
        return std::make_unique<SimulatedRewardedAd>(ads_, adUnitId);
    }

private:
    std::shared_ptr<SimulatedAds> ads_;
    std::unique_ptr<SimulatedSharedVideo> shared_;
};

// Tracks which placements are ready. Initialize starts a load for each configured placement, Show
// spends one, and the end of its video starts the next load.
class SimulatedVideoNetwork final : public VideoAdNetwork {
public:
    explicit SimulatedVideoNetwork(std::shared_ptr<SimulatedAds> ads) : ads_(std::move(ads)) {}
    // Queued loads and callbacks share this token, and see from it that the network is gone before
    // they use their captured pointer to it.
    ~SimulatedVideoNetwork() override { alive_->alive = false; }

    bool IsSupported() const override { return ads_->Options().videoNetworkSupported; }
    void Initialize(const std::string& gameId, bool testMode) override {
        // A second call would start a second round of loads for every placement.
        if (!IsSupported() || initialized_) return;
        initialized_ = true;
        ads_->GetRuntime().log.Info("Video ads: initialized for game " + gameId +
                                    (testMode ? " (test mode)" : ""));
        for (const std::string& placement : ads_->Options().placements) Load(placement);
    }
    bool IsReady(const std::string& placement) const override {
        auto found = ready_.find(placement);
        // A placement that was never loaded has no entry and counts as not ready.
        return found != ready_.end() && found->second;
    }
    void Show(const std::string& placement, ShowOptions options) override {
        // Captures options by reference, which is fine because it is only called before Show
        // returns; the queued part holds its own copy of the callback.
        auto fail = [this, &options] {
            if (options.resultCallback) {
                ads_->GetRuntime().Deliveries().Post(
                    [callback = options.resultCallback] { callback(ShowResult::Failed); });
            }
        };
        if (!IsReady(placement)) return fail();
        SimulatedAds::Video video;
        video.placement = true;
        video.ended = [this, alive = alive_, placement, callback = options.resultCallback](
                          bool rewarded, bool failed, bool) {
            if (callback) {
                // A failure outranks a reward, and an end with neither is a skip. Closing a
                // placement early therefore arrives as Skipped.
                callback(failed     ? ShowResult::Failed
                         : rewarded ? ShowResult::Finished
                                    : ShowResult::Skipped);
            }
            // Checked after the callback, so that a callback which destroys the network is
            // noticed. The game still gets its result when the network is gone.
            if (alive->alive) Load(placement);
        };
        if (!ads_->Begin(std::move(video))) return fail();
        // Not ready from here until the load that follows the video's end succeeds.
        ready_[placement] = false;
    }

private:
    // A placement fills again after a while; a failed fill is retried.
    void Load(const std::string& placement) {
        ads_->GetRuntime().Deliveries().Post(
            [this, alive = alive_, placement] {
                if (!alive->alive) return;
                // Each attempt waits loadSeconds again, and the number of attempts has no limit.
                if (ads_->NextLoadSucceeds()) {
                    ready_[placement] = true;
                } else {
                    Load(placement);
                }
            },
            ads_->Options().loadSeconds);
    }

    std::shared_ptr<SimulatedAds> ads_;
    AliveFlag alive_ = std::make_shared<LifeToken>();
    bool initialized_ = false;
    std::map<std::string, bool> ready_;
};

}  // namespace

// shared_from_this throws unless a shared pointer already owns the service.
std::unique_ptr<AdSdk> SimulatedAds::MakeAdSdk() {
    return std::make_unique<SimulatedAdSdk>(shared_from_this());
}

std::unique_ptr<VideoAdNetwork> SimulatedAds::MakeVideoAdNetwork() {
    return std::make_unique<SimulatedVideoNetwork>(shared_from_this());
}

// --- Store ---

SimulatedStore::SimulatedStore(Runtime& runtime, SimulatedServiceOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

// The pointer leads into options_.products, so it holds only while that list stays unchanged. An
// unknown id gives null.
const StoreProduct* SimulatedStore::FindProduct(const std::string& productId) const {
    for (const StoreProduct& product : options_.products)
        if (product.id == productId) return &product;
    return nullptr;
}

// On screen, a product whose sheet has vanished with its scene does not count as open. The
// leftover product is cleared by the next Purchase.
std::optional<std::string> SimulatedStore::OpenSheet() const {
    if (options_.onScreen && !sheet_) return std::nullopt;
    return sheetProduct_;
}

// Starts one purchase at a time. Unknown products and a second request are logged and dropped,
// without any completion being called.
void SimulatedStore::Purchase(const std::string& productId) {
    // A sheet a scene change took away counts as cancelled.
    if (sheetProduct_ && options_.onScreen && !sheet_) sheetProduct_.reset();
    if (sheetProduct_) {
        runtime_.log.Warning("Store: a purchase is already in progress");
        return;
    }
    const StoreProduct* product = FindProduct(productId);
    if (product == nullptr) {
        runtime_.log.Error("Store: there is no product '" + productId + "'; the purchase failed");
        return;
    }
    if (!options_.onScreen) {
        // With no screen the choice is made at once and sheetProduct_ stays unset, so Decide has
        // nothing to act on.
        if (instantBuys) {
            Deliver(productId);
        } else {
            runtime_.log.Info("Store: purchase of " + productId + " cancelled");
        }
        return;
    }
    sheetProduct_ = productId;
    BuildSheet(*product);
}

// Settles the open sheet, for its buttons and for direct callers alike, and returns false if none
// is open. Cancelling only logs; no receiver hears of it.
bool SimulatedStore::Decide(bool buy) {
    const std::optional<std::string> product = OpenSheet();
    if (!product) return false;
    // The product was copied above, so the sheet's state can be cleared before delivery and a new
    // purchase can start right away.
    sheetProduct_.reset();
    Remove(runtime_, sheet_);
    if (buy) {
        runtime_.log.Info("Store: purchase of " + *product + " completed");
        Deliver(*product);
    } else {
        runtime_.log.Info("Store: purchase of " + *product + " cancelled");
    }
    return true;
}

// Delivers with no sheet and no check against the product list.
void SimulatedStore::Complete(const std::string& productId) { Deliver(productId); }

// An empty productId registers a receiver for any product that has no receiver of its own. The
// owner's address is kept for comparison in RemoveReceivers, and its token tells Deliver whether
// the owner still lives.
void SimulatedStore::AddReceiver(const Object& owner, const std::string& productId,
                                 Completion completion) {
    receivers_.push_back({&owner, owner.Token(), productId, std::move(completion)});
}

void SimulatedStore::RemoveReceivers(const Object& owner) {
    std::erase_if(receivers_,
                  [&owner](const Receiver& receiver) { return receiver.owner == &owner; });
}

// Picks the receiver when the delivery runs, not at the time of purchase, so one registered in
// between can still take it. The first exact match wins; failing that, the first receiver with an
// empty product id.
void SimulatedStore::Deliver(const std::string& productId) {
    const std::weak_ptr<SimulatedStore> self = weak_from_this();
    runtime_.Deliveries().Post([self, productId] {
        auto store = self.lock();
        if (!store) return;
        // Owners may be gone without having called RemoveReceivers; their completions must not
        // run.
        std::erase_if(store->receivers_, [](const Receiver& r) { return !r.token->alive; });
        const Receiver* target = nullptr;
        for (const Receiver& receiver : store->receivers_) {
            if (receiver.productId == productId) {
                target = &receiver;
                break;
            }
        }
        for (const Receiver& receiver : store->receivers_) {
            if (target == nullptr && receiver.productId.empty()) target = &receiver;
        }
        // An exact match without a completion ends here too; the purchase does not pass on to a
        // general receiver.
        if (target == nullptr || !target->completion) {
            store->runtime_.log.Warning("Store: nothing in this scene takes the purchase of " +
                                        productId);
            return;
        }
        const Product product{productId};
        // Copied because the completion may add or remove receivers, which would leave target
        // dangling. The product is a local, so its pointer is good only during the call.
        const Completion completion = target->completion;
        completion(&product);
    });
}

void SimulatedStore::BuildSheet(const StoreProduct& product) {
    GameObject& root = SheetCanvas(runtime_, "StoreSheet", {0, 0, 0, 0.55f});
    sheet_ = root;
    // Fills the bottom of the canvas, and the anchor keeps it there on other screen shapes.
    GameObject& sheet = Panel(root, "Sheet", {0, 1060, 1080, 860}, {0.98f, 0.98f, 0.97f, 1});
    sheet.GetComponent<Image>()->cornerRadius = 40;
    Place(sheet, {420, 220, 1080, 860}, UIRect::Anchor::Bottom);
    Caption(sheet, "StoreName", "Test Store", {60, 40, 960, 70}, 44, kGrey);
    Caption(sheet, "ProductTitle", product.title, {60, 140, 960, 110}, 76, kInk);
    Caption(sheet, "Description", "Simulated purchase · nothing is charged", {60, 260, 960, 70}, 38,
            kGrey);
    Caption(sheet, "Price", product.price, {60, 350, 960, 100}, 68, {0.1f, 0.5f, 0.25f, 1});
    // The buttons hold the store weakly, so a sheet left behind by a store that is gone does
    // nothing when pressed.
    const std::weak_ptr<SimulatedStore> self = weak_from_this();
    SheetButton(sheet, "BuyButton", "Buy", {60, 500, 960, 140}, {0.1f, 0.45f, 0.24f, 1}, kWhite,
                [self] {
                    if (auto store = self.lock()) store->Decide(true);
                });
    // A pale button would vanish into the white sheet.
    SheetButton(sheet, "CancelButton", "Cancel", {60, 670, 960, 140}, {0.3f, 0.31f, 0.35f, 1},
                kWhite, [self] {
                    if (auto store = self.lock()) store->Decide(false);
                });
}

// --- Game services ---

SimulatedGameServices::SimulatedGameServices(Runtime& runtime, SimulatedServiceOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

void SimulatedGameServices::Debug(const std::string& text) {
    if (debug_) runtime_.log.Info("Game services: " + text);
}

void SimulatedGameServices::InitializeInstance(const GameServicesConfiguration& configuration) {
    configuration_ = configuration;
    Debug(std::string("initialized (ID token ") + (configuration.requestIdToken ? "on" : "off") +
          ", server code " + (configuration.requestServerAuthCode ? "on" : "off") + ")");
}

void SimulatedGameServices::SetDebugLogging(bool enabled) { debug_ = enabled; }

void SimulatedGameServices::Activate() {
    active_ = true;
    Debug("activated");
}

// Answers at once where it can and opens the account sheet only as a last resort. The checks run
// in order: a request already open, missing configuration, a scripted result, a known account or a
// ban on prompts, and finally the choice itself.
void SimulatedGameServices::Authenticate(SignInInteractivity interactivity,
                                         std::function<void(SignInStatus)> result) {
    ++authentications_;
    Debug("authenticating");
    // Refers to the caller's result instead of copying it, so it must not be used after result is
    // moved into pending_ below.
    auto answer = [this, &result](SignInStatus status) {
        Debug(std::string("sign-in result: ") + SignInStatusName(status));
        if (result) runtime_.Deliveries().Post([result, status] { result(status); });
    };
    // A sheet a scene change took away counts as cancelled.
    if (pending_ && options_.onScreen && !sheet_) Finish(SignInStatus::Canceled);
    // Only the new request is refused; the sheet and the first caller's callback stay as they are.
    if (pending_) return answer(SignInStatus::AlreadyInProgress);
    if (!configuration_) return answer(SignInStatus::DeveloperError);
    if (!scripted_.empty()) {
        const SignInStatus status = scripted_.front();
        scripted_.pop_front();
        if (status == SignInStatus::Success && !options_.accounts.empty()) {
            account_ = options_.accounts.front();
        }
        return answer(status);
    }
    // Without a prompt, the answer depends only on whether an account is already signed in. With
    // one, no sheet is needed in either mode.
    if (interactivity == SignInInteractivity::NoPrompt || account_) {
        return answer(account_ ? SignInStatus::Success : SignInStatus::UiSignInRequired);
    }
    if (!options_.onScreen) {
        if (!options_.accounts.empty()) account_ = options_.accounts.front();
        return answer(account_ ? SignInStatus::Success : SignInStatus::Canceled);
    }
    // The callback sits behind a pointer so that an open request can be told from none even when
    // the caller passed an empty callback.
    pending_ = std::make_unique<std::function<void(SignInStatus)>>(std::move(result));
    BuildSheet();
}

// An index picks that account and no index cancels. It returns false, with any open sheet left in
// place, for an index past the list; with three accounts, 2 is the last that works.
bool SimulatedGameServices::Choose(std::optional<size_t> index) {
    if (!pending_ || (options_.onScreen && !sheet_)) return false;
    if (index && *index >= options_.accounts.size()) return false;
    if (index) account_ = options_.accounts[*index];
    Finish(index ? SignInStatus::Success : SignInStatus::Canceled);
    return true;
}

// Needs pending_ to be set. The request is cleared before its answer is queued, so the callback
// can call Authenticate again without being told that one is in progress.
void SimulatedGameServices::Finish(SignInStatus status) {
    Remove(runtime_, sheet_);
    std::function<void(SignInStatus)> result = std::move(*pending_);
    pending_.reset();
    Debug(std::string("sign-in result: ") + SignInStatusName(status));
    if (result) runtime_.Deliveries().Post([result, status] { result(status); });
}

// Counts every call, even with nobody signed in. Afterwards, an unscripted request without a
// prompt is answered with UiSignInRequired.
void SimulatedGameServices::SignOut() {
    ++signOuts_;
    if (account_) Debug("signed out " + *account_);
    account_.reset();
}

void SimulatedGameServices::BuildSheet() {
    GameObject& root = SheetCanvas(runtime_, "AccountSheet", {0, 0, 0, 0.55f});
    sheet_ = root;
    const float rows = static_cast<float>(options_.accounts.size());
    // Each account row takes 170, and 420 covers the titles and the cancel button. Two accounts
    // give 760: rows at 260 and 430, then Cancel at 600.
    const float height = 420 + rows * 170;
    GameObject& sheet =
        Panel(root, "Sheet", {80, (1920 - height) / 2, 920, height}, {0.98f, 0.98f, 0.97f, 1});
    sheet.GetComponent<Image>()->cornerRadius = 40;
    // Centred in landscape, but never closer than 40 to the top: five accounts give a height of
    // 1270, where centring alone would place it at -95.
    Place(sheet, {500, std::max((1080 - height) / 2, 40.0f), 920, height});
    Caption(sheet, "Title", "Choose an account", {40, 50, 840, 100}, 64, kInk);
    Caption(sheet, "Subtitle", "to sign in to game services", {40, 150, 840, 70}, 40, kGrey);
    const std::weak_ptr<SimulatedGameServices> self = weak_from_this();
    // All the rows share one name, so the captured index is what tells them apart when pressed.
    for (size_t i = 0; i < options_.accounts.size(); ++i) {
        SheetButton(sheet, "Account", options_.accounts[i],
                    {40, 260 + static_cast<float>(i) * 170, 840, 140}, {0.9f, 0.93f, 0.98f, 1},
                    kInk, [self, i] {
                        if (auto services = self.lock()) services->Choose(i);
                    });
    }
    SheetButton(sheet, "CancelButton", "Cancel", {40, height - 160, 840, 132},
                {0.88f, 0.88f, 0.9f, 1}, kInk, [self] {
                    if (auto services = self.lock()) services->Choose(std::nullopt);
                });
}

// Each service gets its own copy of the options. The runtime receives the ad service through two
// adapters that share ownership of it, and the store and game services directly. The returned
// handles let the caller script and drive the same objects the game is using.
SimulatedServices InstallSimulatedServices(Runtime& runtime, SimulatedServiceOptions options) {
    SimulatedServices services;
    services.ads = std::make_shared<SimulatedAds>(runtime, options);
    services.store = std::make_shared<SimulatedStore>(runtime, options);
    services.gameServices = std::make_shared<SimulatedGameServices>(runtime, options);
    runtime.SetAdSdk(services.ads->MakeAdSdk());
    runtime.SetVideoAdNetwork(services.ads->MakeVideoAdNetwork());
    runtime.SetPurchases(services.store);
    runtime.SetGameServices(services.gameServices);
    return services;
}

}  // namespace Engine
