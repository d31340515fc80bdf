#pragma once
// The engine: time, randomness, the log, input, the store, audio, scenes and
// the frame loop. Game code reaches it through Component::GetRuntime().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_sdk.h"
#include "platform/analytics.h"
#include "platform/clipboard.h"
#include "platform/engine/delivery_queue.h"
#include "platform/game_services.h"
#include "platform/haptics.h"
#include "platform/purchases.h"
#include "platform/video_ad_network.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/ui.h"

namespace Engine {

struct Time {
    double time = 0;  // scaled game time at the start of this frame
    double unscaledTime = 0;
    float deltaTime = 0;  // scaled duration of this frame
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    int maxFixedStepsPerFrame = 8;
    int frameCount = 0;
    bool inFixedStep = false;
    // The duration of the current step: the fixed step inside fixed-step hooks.
    float DeltaTime() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

// The one random source. Integer draws are uniform over [a, b).
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed) {
        seed_ = seed;
        generator_.seed(seed);
    }
    std::uint64_t GetSeed() const { return seed_; }
    // a when b <= a.
    int Range(int a, int b);
    float Value();  // [0, 1)

private:
    std::uint64_t seed_ = 1;
    std::mt19937_64 generator_;
};

class Log {
public:
    enum class Level { Info, Warning, Error };
    struct Line {
        Level level;
        std::string text;
    };
    void Info(const std::string& text) { Write(Level::Info, text); }
    void Warning(const std::string& text) { Write(Level::Warning, text); }
    void Error(const std::string& text) { Write(Level::Error, text); }
    void Write(Level level, const std::string& text);
    static constexpr size_t kMaxKeptLines = 4096;
    // Lines written since the last call.
    std::vector<Line> TakeLines();
    // The most recent lines, at most kMaxKeptLines.
    const std::vector<Line>& Lines() const { return lines_; }
    bool echoToStderr = true;
    // The least level echoed: information lines are for developers, so
    // they stay in the log unless a verbose run asks for them.
    Level echoFrom = Level::Warning;

private:
    std::vector<Line> lines_;
    size_t taken_ = 0;
};

struct InputEvent {
    // Back: the device's back action (Escape, a phone's back gesture); it
    // presses the topmost on-screen button that answers to it.
    enum class Type { PointerDown, PointerMove, PointerUp, Back };
    Type type = Type::PointerMove;
    Vec2 position{0};  // screen pixels, origin top left; unused by Back
};

class Input {
public:
    Vec2 PointerPosition() const { return position_; }
    bool PointerHeld() const { return held_; }
    bool PointerPressedThisFrame() const { return pressedThisFrame_; }
    bool PointerReleasedThisFrame() const { return releasedThisFrame_; }

private:
    friend class Runtime;
    Vec2 position_{0};
    bool held_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
};

// Named float parameters, such as the group volumes "Sound" and "Music".
class AudioMixer {
public:
    AudioMixer();
    // False (and nothing changes) for a parameter the mixer does not expose.
    bool SetFloat(const std::string& name, float value);
    std::optional<float> GetFloat(const std::string& name) const;
    const std::map<std::string, float>& Parameters() const { return parameters_; }

private:
    std::map<std::string, float> parameters_;
};

// Where sound goes: a device of the front end, or nowhere.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::uint64_t Play(const AudioClip& clip, float volume, bool loop,
                               const std::string& group) = 0;
    virtual void Stop(std::uint64_t voice) = 0;
    virtual void SetMuted(std::uint64_t voice, bool muted) = 0;
    virtual void SetGroupVolume(const std::string& group, float value) = 0;
    // False when nothing is heard (no device), so streamed music need not be composed.
    virtual bool IsAudible() const { return true; }
};

class QualitySettings {
public:
    std::vector<std::string> names{"Low", "Medium", "High"};
    std::vector<std::shared_ptr<RenderSettings>> levels;
    std::shared_ptr<RenderSettings> activeRenderSettings;

    int Level() const { return level_; }
    // Applies the level's render settings at once.
    void SetLevel(int level);
    // Called with the new level after each SetLevel; the platform keeps the
    // level across runs through it.
    std::function<void(int level)> onLevelSet;

private:
    int level_ = 2;
};

// Assets by kind and name: a mesh and a material may both be "tower".
// Adding an asset replaces the one of the same kind and name.
class AssetLibrary {
public:
    void Add(std::shared_ptr<Asset> asset);
    // Any asset with this name; of several kinds, the first by kind name.
    std::shared_ptr<Asset> FindAny(const std::string& name) const;
    std::shared_ptr<Asset> Find(const std::string& kind, const std::string& name) const;
    template <class T>
    std::shared_ptr<T> Find(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(Find(T::KindName(), name));
    }

private:
    // Keyed by (name, kind), so one name's kinds sit together.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> assets_;
};

using SceneBuilder = std::function<void(Scene&)>;

class Runtime {
public:
    Runtime();
    Runtime(const Runtime&) = delete;
    ~Runtime();

    Time time;
    Random random;
    Log log;
    Input input;
    AudioMixer mixer;
    QualitySettings quality;
    AssetLibrary assets;
    AnimationLibrary animations;
    CanvasScaler canvas;

    // --- Store ---
    PreferencesStore& Prefs() { return *store_; }
    void SetStore(std::unique_ptr<PreferencesStore> store);
    // Held, frames leave what they wrote pending, readable and committed by
    // the first frame after: a window holds them until its first frame
    // shows, so that frame does not wait for a first start's synced writes.
    void HoldCommits(bool hold) { commitsHeld_ = hold; }
    // Set by a front end that keeps the store's file somewhere of its own (a
    // browser's IndexedDB): false while copies there fail or do not answer.
    bool storageKeepsUp = true;
    // Set by a front end whose storage the system may clear on its own (a
    // browser that would not promise to keep the site's data).
    bool storageMayBeCleared = false;
    // Whether commits are reaching lasting storage; the game says when not.
    bool SavesLast() { return storageKeepsUp && store_->IsSaving(); }

    // --- Scenes ---
    void RegisterScene(int index, SceneBuilder builder);
    bool HasScene(int index) const { return builders_.count(index) != 0; }
    // Replaces the current scene at the end of the next frame; the current
    // scene keeps running until then. Callers never wait.
    void LoadSceneAsync(int index);
    // Replaces the current scene at the end of this frame.
    void LoadScene(int index);
    Scene& CurrentScene() { return *scene_; }
    bool HasCurrentScene() const { return scene_ != nullptr; }
    // Builds scene `index` now (start-up, tests).
    void LoadSceneNow(int index);
    // Whether a load asked for replaces the current scene by the end of the
    // next frame, so what this frame shows is gone one frame later.
    bool SceneReplacedByNextFrame() const;

    // --- Screen, camera and physics ---
    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(const Vec2& size);
    Camera* MainCamera() const;
    Ray ScreenPointToRay(const Vec2& screenPoint) const;
    // First hit among enabled colliders on active objects, unlimited length.
    std::optional<RaycastHit> Raycast(const Ray& ray) const;

    // --- Audio ---
    AudioOutput& Audio() { return *audio_; }
    // Sounds playing on the output replaced start again on the new one (a
    // device opened once the first frame shows takes over the music).
    void SetAudioOutput(std::unique_ptr<AudioOutput> output);

    // --- Analytics ---
    AnalyticsService& Analytics() { return *analytics_; }
    // Null puts back an in-memory sink.
    void SetAnalytics(std::unique_ptr<AnalyticsService> service);

    // --- Ads, purchases, sign-in ---
    // Instant in-memory variants until the app installs others. Their
    // callbacks and events come through Deliveries().
    DeliveryQueue& Deliveries() { return deliveries_; }
    AdSdk& Ads() { return *adSdk_; }
    VideoAdNetwork& VideoAds() { return *videoAds_; }
    PurchaseService& Purchases() { return *purchases_; }
    GameServicesPlatform& GameServices() { return *gameServices_; }
    void SetAdSdk(std::shared_ptr<AdSdk> service) { adSdk_ = std::move(service); }
    void SetVideoAdNetwork(std::shared_ptr<VideoAdNetwork> service) {
        videoAds_ = std::move(service);
    }
    void SetPurchases(std::shared_ptr<PurchaseService> service) { purchases_ = std::move(service); }
    void SetGameServices(std::shared_ptr<GameServicesPlatform> service) {
        gameServices_ = std::move(service);
    }

    // --- Clipboard ---
    // The process's own until the front end installs the system's.
    Clipboard& GetClipboard() { return *clipboard_; }
    void SetClipboard(std::shared_ptr<Clipboard> clipboard) { clipboard_ = std::move(clipboard); }

    // --- Haptics ---
    // None until a front end with a motor installs its own.
    Haptics& GetHaptics() { return *haptics_; }
    void SetHaptics(std::shared_ptr<Haptics> haptics) { haptics_ = std::move(haptics); }
    // How long each moment of play buzzes, in milliseconds.
    enum class HapticMoment { Lift = 12, Drop = 18, Refusal = 40, Win = 80 };
    // A buzz, when the player has haptics on and the device can.
    void Buzz(HapticMoment moment) {
        if (accessibility.haptics && haptics_->Available())
            haptics_->Buzz(static_cast<int>(moment));
    }

    // --- Accessibility ---
    // The player's choices, read from the store by the game before each
    // scene is built and whenever one changes; drawing reads them here.
    struct AccessibilityChoices {
        bool reducedMotion = false;
        bool leftHanded = false;
        bool largerText = false;
        bool highContrastRings = false;
        bool haptics = false;
    };
    AccessibilityChoices accessibility;
    // Set by a front end whose system asks for less motion (the browser's
    // prefers-reduced-motion): the reduced-motion choice's default.
    bool systemPrefersReducedMotion = false;
    // The one question every animation, glide and pulse asks before moving.
    bool ReducedMotion() const { return accessibility.reducedMotion; }
    // Its inverse, for motion that is only for the look (screen fades, a
    // pressed button's sink, a bought chapter's pop, the menu's tint blend).
    bool MotionAllowed() const { return !ReducedMotion(); }

    // --- Outside addresses ---
    // Only https addresses on an allowed host reach the opener.
    std::vector<std::string> allowedHosts;
    // Exact addresses opened besides those: the pages the game ships.
    std::vector<std::string> allowedPages;
    std::function<void(const std::string&)> urlOpener;
    bool OpenURL(const std::string& address);

    // --- Frame loop ---
    void QueueInput(const InputEvent& event);
    std::function<void(int frame, const InputEvent&)> inputRecorder;
    void RunFrame(double deltaSeconds);

    // --- Frames on demand ---
    // A window draws a frame only when it can differ from the last one, and
    // runs one only when something may happen. These are for what the
    // scene's state does not show.
    // Something drawn changed (a material's colour that follows the clock):
    // this frame is drawn and the next follows at once.
    void RequestFrame() { frameWantedAt_ = 0; }
    // Work goes on out of sight (a search): the next frame follows at once,
    // with nothing new to draw for it.
    void RequestUpdate() { updateWanted_ = true; }
    // A frame by this unscaled time at the latest.
    void RequestFrameAt(double unscaledTime) {
        if (unscaledTime < frameWantedAt_) frameWantedAt_ = unscaledTime;
    }
    struct FramePlan {
        // What the frame just run shows can differ from the one before it.
        bool draw = true;
        // Unscaled seconds until the next frame is needed: 0 for at once;
        // infinity when only input or a posted delivery can change anything.
        double secondsToNext = 0;
    };
    // Asked after each frame. Besides the requests above it looks at the
    // scene's state (compared with the last call), pending input, starts
    // and loads, timed sequences, animations, sounds that end, deliveries
    // and unsaved writes. Headless runs and tests, which step frames
    // themselves, never need to ask.
    FramePlan PlanFrames();
    // Time that passed with no frame because none was needed: the clocks
    // move on and nothing runs, so a timer's deadline falls where it would
    // have fallen had every frame been drawn.
    void SkipIdleTime(double seconds);

    // Unloads the scene and flushes the store; false when writes are left
    // unsaved (the store has logged why).
    bool Shutdown();

private:
    void ApplyPendingLoad();
    void SyncAudio();
    void ReplaceScene(int index);

    std::unique_ptr<PreferencesStore> store_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<AnalyticsService> analytics_;
    DeliveryQueue deliveries_;
    std::shared_ptr<AdSdk> adSdk_;
    std::shared_ptr<VideoAdNetwork> videoAds_;
    std::shared_ptr<PurchaseService> purchases_;
    std::shared_ptr<GameServicesPlatform> gameServices_;
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<Haptics> haptics_ = std::make_shared<NoHaptics>();
    std::unique_ptr<class UISystem> ui_;
    std::map<int, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    int pendingScene_ = -1;
    int pendingSceneFrame_ = 0;
    bool pendingSceneNow_ = false;
    bool inFrame_ = false;
    bool commitsHeld_ = false;
    std::vector<InputEvent> queuedInput_;
    Vec2 screenSize_{540, 960};
    double fixedAccumulator_ = 0;
    int fixedStepsLastFrame_ = 0;
    double frameWantedAt_ = 0;
    bool updateWanted_ = false;
    std::uint64_t lastStateFingerprint_ = 0;
    bool hasStateFingerprint_ = false;
};

}  // namespace Engine
