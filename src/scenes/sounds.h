#pragma once
// The game's sound effects, made by our own small synthesiser: the same
// samples on every run, nothing to ship. Peaks stay near 0.35 so effects sit
// under the music at equal slider values.

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Scenes {

// "lift", "drop", "no" (a press on a ring that may not move), "click",
// "win", "oneStar", "twoStar", "threeStar"; null for any other name.
std::shared_ptr<Engine::AudioClip> MakeSound(const std::string& name, int sampleRate = 44100);

// The same sound with its length known and its samples made when it first
// plays (AudioClip::makeSamples), once per process however many clips ask:
// a start need not wait for effects nobody has heard yet.
std::shared_ptr<Engine::AudioClip> DeferredSound(const std::string& name, int sampleRate = 44100);

// The win sequence shows the stars this far apart, starting with the star
// sound; each star lands this long after it shows (its pop's stamp).
inline constexpr double kStarChimeSeconds = 0.5;
inline constexpr double kStarLandsSeconds = 0.16;

inline constexpr const char* kSoundNames[] = {"lift", "drop",    "no",      "click",
                                              "win",  "oneStar", "twoStar", "threeStar"};

}  // namespace Scenes
