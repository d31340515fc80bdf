// When a window needs its next frame. A frame that changes nothing the
// player can see is not worth drawing, and a phone that draws sixty of them a
// second drains its battery; so the play loop asks, after each frame,
// whether it is worth drawing and how long it may sleep. The answer comes
// from what the engine already knows: whether the last frame changed the
// scene's state, and the deadlines of everything that runs by the clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/engine/engine.h"

namespace Engine {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
// Writes the store could not make durable are tried again at each commit;
// asleep, a frame this often keeps trying.
constexpr double kStoreRetrySeconds = 1.0;
// Another copy's "Play here" is answered within this long by a sleeping one.
constexpr double kOtherCopySeconds = 0.5;

// A 64-bit mix of the scene's state: what each object is (its address: a
// destroyed and a new object differ), whether it is active, where it is, and
// every declared field of its components. Field names are left out: a
// component visits its fields in the same order every time.
class StateFingerprint final : public FieldVisitor {
public:
    void Word(std::uint64_t value) {
        state_ ^= value + 0x9e3779b97f4a7c15ull + (state_ << 6) + (state_ >> 2);
        state_ *= 0xff51afd7ed558ccdull;
    }
    void Pointer(const void* pointer) { Word(reinterpret_cast<std::uintptr_t>(pointer)); }
    void Float(float value) {
        if (value == 0) value = 0;  // -0 and 0 are the same state
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Word(bits);
    }
    void Vector(const Vec3& value) {
        Float(value.x);
        Float(value.y);
        Float(value.z);
    }
    std::uint64_t State() const { return state_; }

    void Visit(std::string_view, int& value) override { Word(static_cast<std::uint64_t>(value)); }
    void Visit(std::string_view, float& value) override { Float(value); }
    void Visit(std::string_view, bool& value) override { Word(value ? 1 : 2); }
    void Visit(std::string_view, std::string& value) override {
        Word(value.size());
        std::uint64_t chunk = 0;
        for (size_t i = 0; i < value.size(); i += sizeof chunk) {
            chunk = 0;
            std::memcpy(&chunk, value.data() + i, std::min(sizeof chunk, value.size() - i));
            Word(chunk);
        }
    }
    void Visit(std::string_view, Color& value) override {
        Float(value.r);
        Float(value.g);
        Float(value.b);
        Float(value.a);
    }
    void Visit(std::string_view, Vec3& value) override { Vector(value); }
    void Visit(std::string_view, RefBase& value) override { Pointer(value.GetObject()); }
    void Visit(std::string_view, AssetAccess& value) override { Pointer(value.Get()); }
    void Visit(std::string_view, ArrayAccess& value) override {
        Word(value.Size());
        for (size_t i = 0; i < value.Size(); ++i) value.VisitElement(i, *this);
    }

private:
    std::uint64_t state_ = 0x243f6a8885a308d3ull;
};

}  // namespace

void Runtime::SkipIdleTime(double seconds) {
    if (!(seconds > 0)) return;
    time.unscaledTime += seconds;
    time.time += seconds * time.timeScale;
}

Runtime::FramePlan Runtime::PlanFrames() {
    if (!scene_) return {false, kNever};
    const double now = time.unscaledTime;
    const bool clockRuns = time.timeScale > 0;
    // Game time `at` as unscaled time from now.
    auto gameTimeFromNow = [&](double at) {
        if (at == -kNever) return 0.0;
        if (at == kNever || !clockRuns) return kNever;
        return std::max(0.0, (at - time.time) / time.timeScale);
    };
    bool animating = false;
    StateFingerprint fingerprint;
    fingerprint.Word(static_cast<std::uint64_t>(scene_->Index()));
    fingerprint.Pointer(scene_.get());
    scene_->ForEachObject([&](GameObject& object) {
        fingerprint.Pointer(&object);
        fingerprint.Word(object.ActiveSelf() ? 1 : 2);
        fingerprint.Word(object.ActiveInHierarchy() ? 1 : 2);
        const Transform& transform = object.GetTransform();
        fingerprint.Vector(transform.localPosition);
        fingerprint.Float(transform.localRotation.w);
        fingerprint.Float(transform.localRotation.x);
        fingerprint.Float(transform.localRotation.y);
        fingerprint.Float(transform.localRotation.z);
        fingerprint.Vector(transform.localScale);
        for (const auto& component : object.Components()) {
            fingerprint.Pointer(component.get());
            fingerprint.Word(component->IsEnabled() ? 1 : 2);
            component->VisitFields(fingerprint);
        }
        // An animation's poses and particles follow the game clock.
        if (clockRuns && object.ActiveInHierarchy()) {
            if (const Animator* animator = object.GetComponent<Animator>()) {
                const AnimationClip* clip = animator->Clip(animations);
                if (clip != nullptr && time.time - animator->stateStartedAt < clip->duration)
                    animating = true;
            }
        }
    });
    const bool changed = !hasStateFingerprint_ || fingerprint.State() != lastStateFingerprint_;
    lastStateFingerprint_ = fingerprint.State();
    hasStateFingerprint_ = true;

    FramePlan plan;
    plan.draw = changed || animating || frameWantedAt_ <= now;
    if (plan.draw || updateWanted_ || !queuedInput_.empty() || pendingScene_ >= 0 ||
        scene_->HasPendingWork())
        return plan;

    double next = frameWantedAt_ - now;
    // A frame that ran no fixed step proves nothing about the fixed-step
    // hooks: things that move there may move at the next step.
    if (fixedStepsLastFrame_ == 0 && clockRuns)
        next = std::min(next,
                        std::max(0.0, (time.fixedDeltaTime - fixedAccumulator_) / time.timeScale));
    next = std::min(next, gameTimeFromNow(scene_->NextSequenceTime()));
    next = std::min(next, std::max(0.0, deliveries_.NextDue() - now));
    // Whoever asks whether a sound still plays sees the answer change when it ends.
    for (const AudioSource* source : scene_->Tracked<AudioSource>()) {
        if (!source->playing_ || source->loop || !source->clip) continue;
        const double end = source->startedAt_ + source->clip->LengthSeconds();
        if (end > now) next = std::min(next, end - now);
    }
    if (store_->UnsavedChanges() > 0) next = std::min(next, kStoreRetrySeconds);
    if (store_->WatchesOtherCopies()) next = std::min(next, kOtherCopySeconds);
    plan.secondsToNext = next;
    return plan;
}

}  // namespace Engine
