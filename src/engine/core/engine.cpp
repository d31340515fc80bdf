/*
 * Runs the game's frame loop and owns what it drives: the current scene, store, sound output,
 * analytics, UI and the queue of posted callbacks. RunFrame takes time and queued input through
 * fixed steps, pointer handling, callbacks, hooks and sequences, then applies a requested scene
 * switch and commits the store. Input, callbacks and LoadScene requests are recorded when they
 * arrive and take effect at their own place in a frame. The smaller services stand before it:
 * seeded random numbers, a bounded log, mixer values, quality levels and an asset table.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "engine/store/memory_store.h"
#include "engine/services/simulated_services.h"
#include "engine/ui/ui_system.h"
#include "platform/engine/engine.h"

namespace Engine {

// --- Random ---

int Random::Range(int a, int b) {
    // The upper bound is exclusive. An empty or reversed range gives a and uses up no draw, so
    // later numbers of the seed do not shift.
    if (b <= a) return a;
    // Rejection keeps every value equally likely; the same seed gives the
    // same draws on every platform (mt19937_64 is fully specified).
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // The limit is a multiple of span, so every remainder below it is equally frequent. For a span
    // of 10, UINT64_MAX % 10 is 5, and the six highest draws are thrown away and drawn again.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw;
    do {
        draw = generator_();
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(draw % span));
}

float Random::Value() {
    // The top 24 of 64 bits, divided by 2^24. A float holds every 24-bit integer exactly, so the
    // result can be 0 but never rounds up to 1.
    return static_cast<float>(generator_() >> 40) / static_cast<float>(1 << 24);
}

// --- Log ---

void Log::Write(Level level, const std::string& text) {
    // Bounded, so a long session does not grow without end: the oldest half
    // goes once the limit is reached.
    if (lines_.size() >= kMaxKeptLines) {
        // taken_ is an index into lines_ and has to move with the erased front. With 1000 lines
        // and 700 taken, 500 go and taken_ becomes 200; with 300 taken it becomes 0, and the 200
        // untaken lines among those dropped are never handed out.
        const size_t drop = lines_.size() / 2;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        taken_ = taken_ > drop ? taken_ - drop : 0;
    }
    lines_.push_back({level, text});
    if (echoToStderr && level >= echoFrom) {
        static const char* const names[] = {"info", "warning", "error"};
        std::fprintf(stderr, "[%s] %s\n", names[static_cast<int>(level)], text.c_str());
    }
}

std::vector<Log::Line> Log::TakeLines() {
    // Hands out only what was written since the previous call; the lines themselves stay in the
    // log.
    std::vector<Line> lines(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    return lines;
}

// --- Mixer, quality, assets ---

AudioMixer::AudioMixer() : parameters_{{"Music", 100.0f}, {"Sound", 100.0f}} {}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    auto found = parameters_.find(name);
    // Only parameters that already exist can be set, so a misspelt name reports false instead of
    // creating an entry.
    if (found == parameters_.end()) return false;
    found->second = value;
    return true;
}

std::optional<float> AudioMixer::GetFloat(const std::string& name) const {
    auto found = parameters_.find(name);
    if (found == parameters_.end()) return std::nullopt;
    return found->second;
}

void QualitySettings::SetLevel(int level) {
    if (names.empty()) return;
    // The range comes from names, while levels may be shorter; a level without settings of its own
    // leaves the active ones in place. The hook is called even when the level did not change.
    level_ = std::clamp(level, 0, static_cast<int>(names.size()) - 1);
    if (level_ < static_cast<int>(levels.size())) activeRenderSettings = levels[level_];
    if (onLevelSet) onLevelSet(level_);
}

void AssetLibrary::Add(std::shared_ptr<Asset> asset) {
    if (!asset) return;
    // The key is built first because the next line moves the asset away. An asset of the same name
    // and kind is replaced.
    auto key = std::make_pair(asset->name, std::string(asset->Kind()));
    assets_[std::move(key)] = std::move(asset);
}

std::shared_ptr<Asset> AssetLibrary::FindAny(const std::string& name) const {
    // An empty kind sorts before every other, so the search lands on the first entry with this
    // name. When several kinds share the name, the one whose kind sorts first is returned.
    auto found = assets_.lower_bound({name, std::string()});
    return found != assets_.end() && found->first.first == name ? found->second : nullptr;
}

std::shared_ptr<Asset> AssetLibrary::Find(const std::string& kind, const std::string& name) const {
    auto found = assets_.find({name, kind});
    return found == assets_.end() ? nullptr : found->second;
}

// --- Runtime ---

namespace {

// Plays nothing but still gives each voice its own nonzero number, so the runtime can call its
// output without asking whether there is one.
class NullAudioOutput final : public AudioOutput {
public:
    std::uint64_t Play(const AudioClip&, float, bool, const std::string&) override {
        return ++voices_;
    }
    void Stop(std::uint64_t) override {}
    void SetMuted(std::uint64_t, bool) override {}
    void SetGroupVolume(const std::string&, float) override {}
    bool IsAudible() const override { return false; }

private:
    std::uint64_t voices_ = 0;
};

std::shared_ptr<RenderSettings> MakeRenderSettings(const char* name, int msaa, float scale) {
    auto settings = std::make_shared<RenderSettings>();
    settings->name = name;
    settings->msaaSamples = msaa;
    settings->renderScale = scale;
    return settings;
}

}  // namespace

Runtime::Runtime()
    : store_(std::make_unique<MemoryPreferencesStore>()),
      audio_(std::make_unique<NullAudioOutput>()),
      analytics_(std::make_unique<MemoryAnalytics>()),
      ui_(std::make_unique<UISystem>(*this)) {
    quality.levels = {MakeRenderSettings("Low", 0, 0.75f), MakeRenderSettings("Medium", 2, 1.0f),
                      MakeRenderSettings("High", 4, 1.0f)};
    // Applies the current level again now that the list of settings is filled, so the active
    // render settings match it.
    quality.SetLevel(quality.Level());
    SimulatedServiceOptions instant;
    instant.onScreen = false;
    instant.loadSeconds = 0;
    InstallSimulatedServices(*this, std::move(instant));
    auto clipboard = std::make_shared<MemoryClipboard>();
    // The answer goes through the delivery queue, so the handler runs in a frame's delivery step
    // and not inside the call that asked for the text.
    clipboard->answer = [this](Clipboard::TextHandler done, std::optional<std::string> text) {
        deliveries_.Post([done = std::move(done), text = std::move(text)] { done(text); });
    };
    clipboard_ = std::move(clipboard);
}

Runtime::~Runtime() {
    // The scene is unloaded while the store, sound and UI still exist for its hooks to use.
    // Callbacks still waiting are then dropped without being run.
    if (scene_) scene_->Unload();
    scene_.reset();
    deliveries_.Clear();
}

// The store must not be null: unlike sound and analytics it has no fallback here, and RunFrame and
// Shutdown use it unchecked.
void Runtime::SetStore(std::unique_ptr<PreferencesStore> store) { store_ = std::move(store); }

void Runtime::SetAudioOutput(std::unique_ptr<AudioOutput> output) {
    audio_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    if (!scene_) return;
    // A new output knows neither the group volumes nor the voices of the old one. Volumes go
    // first, then each playing source is started again and keeps the new voice number, which later
    // mute calls need.
    for (const auto& [group, value] : mixer.Parameters()) audio_->SetGroupVolume(group, value);
    for (AudioSource* source : scene_->Tracked<AudioSource>()) {
        if (!source->IsPlaying()) continue;
        source->voice_ = audio_->Play(*source->clip, source->mute ? 0.0f : source->volume,
                                      source->loop, source->group);
    }
}

void Runtime::SetAnalytics(std::unique_ptr<AnalyticsService> service) {
    analytics_ = service ? std::move(service) : std::make_unique<MemoryAnalytics>();
}

void Runtime::RegisterScene(int index, SceneBuilder builder) {
    builders_[index] = std::move(builder);
}

// Asked during frame 10, the switch waits through the end of frame 10 and happens at the end of
// frame 11. Asked between frames 10 and 11, it happens at the end of frame 12. A later request
// replaces an earlier one.
void Runtime::LoadSceneAsync(int index) {
    pendingScene_ = index;
    // Asked between frames, the next frame counts as the one it was asked in.
    pendingSceneFrame_ = inFrame_ ? time.frameCount : time.frameCount + 1;
    pendingSceneNow_ = false;
}

// Takes effect at the end of the running frame, or of the next one when asked between frames, so
// the calling scene can finish its hooks.
void Runtime::LoadScene(int index) {
    pendingScene_ = index;
    pendingSceneNow_ = true;
}

// Forgets any waiting request and switches before returning. Code running inside the current scene
// must not use it, since that scene is destroyed under it.
void Runtime::LoadSceneNow(int index) {
    pendingScene_ = -1;
    ReplaceScene(index);
}

void Runtime::ReplaceScene(int index) {
    auto builder = builders_.find(index);
    // Checked before anything is torn down, so an unknown index leaves the current scene running.
    if (builder == builders_.end()) {
        log.Error("There is no scene " + std::to_string(index) + " to load.");
        return;
    }
    // The old scene is gone before the new one is made, and scene_ is set before the builder runs,
    // so builder code that asks the runtime already sees the new scene.
    if (scene_) scene_->Unload();
    scene_.reset();
    ui_->Reset();
    fixedAccumulator_ = 0;
    scene_ = std::make_unique<Scene>(*this, index);
    builder->second(*scene_);
    scene_->FinishBuilding();
}

// Makes the same test as ApplyPendingLoad, with the frame count one higher, as RunFrame will have
// it by then.
bool Runtime::SceneReplacedByNextFrame() const {
    return pendingScene_ >= 0 && (pendingSceneNow_ || time.frameCount + 1 > pendingSceneFrame_);
}

void Runtime::ApplyPendingLoad() {
    if (pendingScene_ < 0) return;
    // An asynchronous load lets the old scene (and its loading screen) run
    // for at least one more frame.
    if (!pendingSceneNow_ && time.frameCount <= pendingSceneFrame_) return;
    const int index = pendingScene_;
    pendingScene_ = -1;
    ReplaceScene(index);
}

void Runtime::SetScreenSize(const Vec2& size) {
    screenSize_ = size;
    canvas.screenSize = size;
}

Camera* Runtime::MainCamera() const {
    if (!scene_) return nullptr;
    for (Camera* camera : scene_->Tracked<Camera>()) {
        if (camera->isMain && camera->IsEnabled() && camera->GetGameObject().ActiveInHierarchy())
            return camera;
    }
    return nullptr;
}

Ray Runtime::ScreenPointToRay(const Vec2& screenPoint) const {
    Camera* camera = MainCamera();
    return camera != nullptr ? camera->ScreenPointToRay(screenPoint, screenSize_) : Ray{};
}

std::optional<RaycastHit> Runtime::Raycast(const Ray& ray) const {
    // A zero direction cannot be normalised and hits nothing.
    if (!scene_ || glm::length(ray.direction) == 0) return std::nullopt;
    std::optional<RaycastHit> best;
    for (Collider* collider : scene_->Tracked<Collider>()) {
        if (!collider->IsEnabled() || !collider->GetGameObject().ActiveInHierarchy()) continue;
        const std::optional<float> distance = collider->Intersect(ray);
        // The nearest hit wins; at equal distances the collider tracked first stays.
        if (distance && (!best || *distance < best->distance)) {
            best = RaycastHit{collider, ray.origin + glm::normalize(ray.direction) * *distance,
                              *distance};
        }
    }
    return best;
}

bool Runtime::OpenURL(const std::string& address) {
    const std::string scheme = "https://";
    std::string host;
    if (address.compare(0, scheme.size(), scheme) == 0) {
        const size_t end = address.find_first_of("/?#:", scheme.size());
        host = address.substr(scheme.size(), end == std::string::npos ? end : end - scheme.size());
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    // A shipped page must match the whole address exactly, case included.
    const bool shipped =
        std::find(allowedPages.begin(), allowedPages.end(), address) != allowedPages.end();
    const bool allowed = shipped || (!host.empty() && host.find('@') == std::string::npos &&
                                     std::find(allowedHosts.begin(), allowedHosts.end(), host) !=
                                         allowedHosts.end());
    if (!allowed) {
        log.Error(
            "Refused to open an address that is neither an allowed https page nor a shipped one: " +
            address);
        return false;
    }
    log.Info("Opening " + address);
    if (urlOpener) urlOpener(address);
    return true;
}

void Runtime::QueueInput(const InputEvent& event) { queuedInput_.push_back(event); }

// Needs a scene, which RunFrame has checked. Pushing the values every frame lets game code set a
// mute flag or mixer value directly, without telling the output.
void Runtime::SyncAudio() {
    for (const auto& [group, value] : mixer.Parameters()) audio_->SetGroupVolume(group, value);
    for (AudioSource* source : scene_->Tracked<AudioSource>()) {
        if (source->playing_) audio_->SetMuted(source->voice_, source->mute);
    }
}

// The frame, in order. Everything the game sees happens here, on one thread.
void Runtime::RunFrame(double deltaSeconds) {
    // Without a scene nothing moves: the clock stands still, queued input waits and a pending load
    // is not applied, so the first scene comes through LoadSceneNow.
    if (!scene_) return;
    inFrame_ = true;
    frameWantedAt_ = std::numeric_limits<double>::infinity();
    updateWanted_ = false;
    // 1. Time.
    time.unscaledDeltaTime = static_cast<float>(deltaSeconds);
    // A time scale of 0 stops game time and with it the fixed steps, while unscaled time goes on
    // and deliveries still fall due.
    time.deltaTime = static_cast<float>(deltaSeconds * time.timeScale);
    time.unscaledTime += deltaSeconds;
    time.time += deltaSeconds * time.timeScale;
    ++time.frameCount;

    // 2. Input that arrived since the last frame.
    std::vector<InputEvent> events = std::move(queuedInput_);
    // A moved-from vector has no promised content, so it is emptied explicitly. Input queued by
    // hooks from here on waits for the next frame.
    queuedInput_.clear();
    input.pressedThisFrame_ = false;
    input.releasedThisFrame_ = false;
    for (const InputEvent& event : events) {
        if (inputRecorder) inputRecorder(time.frameCount, event);
        // Back leaves the pointer state alone but still reaches the UI in step 4.
        if (event.type == InputEvent::Type::Back) continue;
        input.position_ = event.position;
        if (event.type == InputEvent::Type::PointerDown) {
            input.held_ = true;
            // A press and release within one frame set both flags and leave held_ false, so a
            // quick tap is not lost.
            input.pressedThisFrame_ = true;
        } else if (event.type == InputEvent::Type::PointerUp) {
            input.held_ = false;
            input.releasedThisFrame_ = true;
        }
    }

    // 3. Fixed steps, as many as the accumulated time holds, capped so a
    // long stall does not snowball.
    scene_->RunPendingStarts();
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    // With a step of 0.02, an accumulated 0.05 runs two steps and carries 0.01 over. The tolerance
    // lets a sum that rounding left just short still count as a full step.
    while (fixedAccumulator_ + 1e-9 >= time.fixedDeltaTime && steps < time.maxFixedStepsPerFrame) {
        time.inFixedStep = true;
        // Objects created in one step are started before the next one runs.
        scene_->RunPendingStarts();
        scene_->RunFixedStep();
        time.inFixedStep = false;
        fixedAccumulator_ -= time.fixedDeltaTime;
        ++steps;
    }
    fixedStepsLastFrame_ = steps;
    // At the cap the backlog is cut to one step. With a step of 0.02 and a cap of 5, a stall of
    // 0.5 runs five steps and drops the remaining 0.4 to 0.02.
    if (steps == time.maxFixedStepsPerFrame)
        fixedAccumulator_ = std::min<double>(fixedAccumulator_, time.fixedDeltaTime);

    // 4. Pointer: the collider under a press gets its pointer-down hook
    // whatever the UI shows; then the UI takes the same events.
    for (const InputEvent& event : events) {
        if (event.type == InputEvent::Type::PointerDown) {
            if (auto hit = Raycast(ScreenPointToRay(event.position))) {
                scene_->RunPointerDown(hit->collider->GetGameObject());
            }
        }
        ui_->Handle(event);
    }

    // 5. Outside services: ad events, purchase completions, sign-in
    // results and every other callback posted since the last frame.
    deliveries_.RunDue(time.unscaledTime);

    // 6. Frame hooks, 7. timed sequences, 8. late-frame hooks.
    scene_->RunPendingStarts();
    scene_->RunFrameHooks();
    scene_->RunSequences(time.time, time.frameCount);
    scene_->RunLateFrameHooks();

    // 9. Sound follows the mixer and the sources' mute flags.
    SyncAudio();

    // 10. Destruction requested during the frame, 11. a pending scene switch.
    scene_->RunDestruction();
    // Comes before the commit, so what the old scene writes while unloading and the new one while
    // being built is part of it, unless commits are held.
    ApplyPendingLoad();

    // 12. Everything written during the frame becomes durable together.
    if (!commitsHeld_) store_->Commit();
    inFrame_ = false;
}

bool Runtime::Shutdown() {
    // Unloading may still write to the store, so it comes before the flush.
    if (scene_) scene_->Unload();
    scene_.reset();
    if (store_->Flush()) return true;
    // On a full disk, closing the analytics outbox's files may make the room
    // the store needs: the answer is what holds once everything else let go.
    analytics_ = std::make_unique<MemoryAnalytics>();
    return store_->Flush();
}

}  // namespace Engine
