#include "scenes/animations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "scenes/icons.h"
#include "scenes/sounds.h"

namespace Scenes {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kShakeSeconds = 0.35f;
constexpr float kScreenInSeconds = 0.2f;
constexpr float kRevealSeconds = 0.6f;
constexpr float kDegrees = 180 / kPi;

// The pieces' spread comes from a fixed hash of their index, not from the
// game's random source: drawing must never change what the game deals.
float Spread(int index, std::uint32_t salt) {
    std::uint32_t h = static_cast<std::uint32_t>(index) * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Smooth(float from, float to, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return from + (to - from) * u * u * (3 - 2 * u);
}

constexpr Engine::Color kGlintColors[] = {
    {1.0f, 0.93f, 0.55f, 1}, {1, 1, 1, 1}, {1.0f, 0.80f, 0.25f, 1}};
// The rings' colours and gold: the confetti is the board's own.
constexpr Engine::Color kConfettiColors[] = {{0.90f, 0.40f, 0.05f, 1}, {0.34f, 0.71f, 0.91f, 1},
                                             {0.96f, 0.89f, 0.26f, 1}, {0.0f, 0.65f, 0.47f, 1},
                                             {0.84f, 0.48f, 0.68f, 1}, {1.0f, 0.76f, 0.12f, 1}};

// A star comes down from twice its size, lands a little small, swells past
// its size and settles; glints fly off where it lands.
constexpr float kStarLands = static_cast<float>(kStarLandsSeconds);  // its chime rings then
constexpr float kStarPopSeconds = 0.7f;

Engine::AnimationPose StarPopPose(float t) {
    Engine::AnimationPose pose;
    if (t < kStarLands) {
        const float u = t / kStarLands;
        pose.scale = 2.2f - 1.35f * u * u;
        pose.angle = -30 * (1 - u);
    } else if (t < 0.3f) {
        pose.scale = Smooth(0.85f, 1.1f, (t - kStarLands) / (0.3f - kStarLands));
    } else {
        pose.scale = Smooth(1.1f, 1.0f, (t - 0.3f) / 0.15f);
    }
    pose.alpha = std::min(1.0f, t / 0.08f);
    return pose;
}

Engine::AnimationParticle StarPopGlint(float t, int index) {
    Engine::AnimationParticle glint;
    const float since = t - kStarLands, life = kStarPopSeconds - kStarLands;
    if (since < 0) {
        glint.alpha = 0;
        return glint;
    }
    const float heading = (static_cast<float>(index) * 36 + Spread(index, 1) * 18) / kDegrees;
    const float distance = 90 + 150 * (1 - std::exp(-6 * since)) * (0.8f + 0.4f * Spread(index, 2));
    glint.offset = distance * Engine::Vec2(std::sin(heading), -std::cos(heading));
    const float left = 1 - since / life;
    glint.size = (0.16f + 0.1f * Spread(index, 3)) * left;
    glint.alpha = std::min(1.0f, left * 1.5f);
    glint.angle = 240 * since;
    glint.tint = kGlintColors[index % 3];
    return glint;
}

// Glints and small stars in a ring that opens round the middle star.
constexpr float kBurstSeconds = 0.9f;

Engine::AnimationParticle RingBurst(float t, int index) {
    Engine::AnimationParticle piece;
    const float heading = (static_cast<float>(index) * 22.5f + 11 * Spread(index, 4)) / kDegrees;
    const float distance =
        120 + 260 * (1 - std::exp(-4.5f * t)) * (0.85f + 0.3f * Spread(index, 5));
    piece.offset = distance * Engine::Vec2(std::sin(heading), -std::cos(heading));
    const float left = 1 - t / kBurstSeconds;
    piece.size = (index % 2 == 0 ? 0.13f : 0.09f) * (0.4f + 0.6f * left);
    piece.alpha = std::min(1.0f, 2 * left);
    piece.angle = (index % 2 == 0 ? 1 : -1) * 160 * t;
    piece.tint = kGlintColors[index % 3];
    piece.sprite = index % 2;  // a star, a glint
    return piece;
}

// Confetti thrown up and across the card from one corner (`side` 1 to the
// right, -1 to the left), slowed by the air and falling as it flutters.
constexpr int kConfettiPieces = 48;

Engine::AnimationParticle Confetti(float t, int index, float side) {
    Engine::AnimationParticle piece;
    const float start = 0.12f * Spread(index, 6);
    const float flying = t - start;
    if (flying < 0) {
        piece.alpha = 0;
        return piece;
    }
    const float tilt = (6 + 36 * Spread(index, 7)) / kDegrees;  // from straight up
    const float speed = 2500 + 1300 * Spread(index, 8);
    const Engine::Vec2 velocity(side * speed * std::sin(tilt), -speed * std::cos(tilt));
    constexpr float kDrag = 2.2f, kGravity = 900;
    const float slowed = (1 - std::exp(-kDrag * flying)) / kDrag;
    piece.offset = {velocity.x * slowed,
                    kGravity * flying / kDrag + (velocity.y - kGravity / kDrag) * slowed};
    // Flutter: strips sway sideways as they fall.
    piece.offset.x += 30 * std::sin(7 * flying + 6.28f * Spread(index, 9)) * std::min(1.0f, flying);
    piece.size = 0.3f + 0.22f * Spread(index, 10);
    const float spin = (300 + 600 * Spread(index, 11)) * (index % 2 == 0 ? 1.0f : -1.0f);
    piece.angle = 360 * Spread(index, 12) + spin * flying;
    piece.alpha = std::clamp((kConfettiSeconds - t) / 0.6f, 0.0f, 1.0f);
    piece.tint = kConfettiColors[index % 6];
    const float kind = Spread(index, 13);
    piece.sprite = kind < 0.7f ? 0 : kind < 0.9f ? 1 : 2;  // strips, stars, glints
    if (piece.sprite != 0) piece.size *= 0.75f;
    return piece;
}

constexpr float kFadeSeconds = 0.25f;

Engine::AnimationPose FadeInPose(float t) {
    Engine::AnimationPose pose;
    pose.alpha = std::clamp(t / kFadeSeconds, 0.0f, 1.0f);
    return pose;
}

Engine::AnimationClip Clip(float duration, std::function<Engine::AnimationPose(float)> pose) {
    Engine::AnimationClip clip;
    clip.duration = duration;
    clip.pose = std::move(pose);
    return clip;
}

}  // namespace

void RegisterAnimations(Engine::AnimationLibrary& animations) {
    animations.Add("menu1", Clip(0.8f, [](float t) {
                       const float phase = t / 0.8f;
                       Engine::AnimationPose pose;
                       pose.scale = 1 + 0.06f * std::sin(kPi * phase);
                       pose.angle = 3.5f * std::sin(2 * kPi * phase) * (1 - phase);
                       return pose;
                   }));
    // A screen opening: it fades in as it rises the last few units into place.
    animations.Add("ScreenIn", Clip(kScreenInSeconds, [](float t) {
                       Engine::AnimationPose pose;
                       const float u = std::clamp(t / kScreenInSeconds, 0.0f, 1.0f);
                       const float eased = 1 - (1 - u) * (1 - u) * (1 - u);
                       pose.alpha = eased;
                       pose.offset.y = 28 * (1 - eased);
                       return pose;
                   }));
    // A refused press: a short side-to-side shake that dies away.
    animations.Add("Shake", Clip(kShakeSeconds, [](float t) {
                       Engine::AnimationPose pose;
                       pose.offset.x =
                           22 * std::sin(2 * kPi * 4 * t / kShakeSeconds) * (1 - t / kShakeSeconds);
                       return pose;
                   }));
    // A chapter just bought: the card ducks, pops past its size and settles
    // as glints fly off its edges.
    Engine::AnimationClip reveal = Clip(kRevealSeconds, [](float t) {
        Engine::AnimationPose pose;
        if (t < 0.08f) {
            pose.scale = Smooth(1.0f, 0.9f, t / 0.08f);
        } else if (t < 0.25f) {
            pose.scale = Smooth(0.9f, 1.07f, (t - 0.08f) / 0.17f);
        } else {
            pose.scale = Smooth(1.07f, 1.0f, (t - 0.25f) / (kRevealSeconds - 0.25f));
        }
        return pose;
    });
    reveal.particles = 16;
    reveal.sprites = {Icon("star"), Icon("sparkle")};
    reveal.particle = [](float t, int index) {
        // The burst's glints, from the card's rim and a little quicker.
        Engine::AnimationParticle piece = RingBurst(t * (kBurstSeconds / kRevealSeconds), index);
        piece.offset *= 1.4f;
        return piece;
    };
    animations.Add("ChapterReveal", reveal);

    Engine::AnimationClip starPop = Clip(kStarPopSeconds, StarPopPose);
    starPop.particles = 10;
    starPop.sprites = {Icon("sparkle")};
    starPop.particle = StarPopGlint;
    animations.Add("StarPop", starPop);

    Engine::AnimationClip burst = Clip(kBurstSeconds, nullptr);
    burst.particles = 16;
    burst.sprites = {Icon("star"), Icon("sparkle")};
    burst.particle = RingBurst;
    animations.Add("Burst", burst);

    for (const float side : {1.0f, -1.0f}) {
        Engine::AnimationClip confetti = Clip(kConfettiSeconds, nullptr);
        confetti.particles = kConfettiPieces;
        confetti.sprites = {Icon("confetti"), Icon("star"), Icon("sparkle")};
        confetti.particle = [side](float t, int index) { return Confetti(t, index, side); };
        animations.Add(side > 0 ? "BurstLeft" : "BurstRight", confetti);
    }
    // A carousel that changes panel without its glide.
    animations.Add("FadeIn", Clip(kFadeSeconds, FadeInPose));

    // Reduced motion: a star fades in where it lands, nothing flies, swells
    // or shakes; a refused press dims for a moment instead.
    animations.AddCalm("StarPop", Clip(kFadeSeconds, FadeInPose));
    for (const char* still : {"menu1", "Burst", "BurstLeft", "BurstRight"})
        animations.AddCalm(still, Clip(0, nullptr));
    animations.AddCalm("Shake", Clip(kShakeSeconds, [](float t) {
                           Engine::AnimationPose pose;
                           pose.alpha = 1 - 0.45f * std::sin(kPi * t / kShakeSeconds);
                           return pose;
                       }));
}

}  // namespace Scenes
