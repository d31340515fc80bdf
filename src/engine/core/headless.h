#pragma once
// The engine with no window: a fixed frame time and a seed, pumped by hand.
// Tests and the automation driver run the game through this.

#include <cstdint>
#include <optional>

#include "platform/engine/engine.h"

namespace Engine {

// Where a person would press the object: the centre of its UI rect, or the
// first visible point of its collider as the main camera sees it.
std::optional<Vec2> PressPointOf(const Runtime& runtime, const GameObject& object);

class HeadlessRunner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr std::uint64_t kDefaultSeed = 20261223;

    explicit HeadlessRunner(std::uint64_t seed = kDefaultSeed);

    Runtime runtime;

    void Frames(int count);
    // Whole frames until at least `seconds` of game time have passed; stops
    // early (and returns the frames run) when a frame leaves game time still.
    int Seconds(double seconds);

    // Press on one frame, release on the next, at a screen point in pixels.
    void Tap(const Vec2& screenPoint);
    // Screen point of the middle of the object's visible UI rect, or of its
    // collider's centre when that is on the screen; none when it is off screen.
    std::optional<Vec2> ScreenPointOf(const GameObject& object) const;
    bool Tap(const GameObject& object);
};

}  // namespace Engine
