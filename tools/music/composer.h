#pragma once
// Composes one calm background track from a seed: a chord progression on a
// soft pad, a bass, an arpeggio and a bell-like melody, with a little room
// sound. The same seed and length give the same samples on every machine
// that rounds floats the same way.

#include <cstdint>
#include <vector>

namespace Music {

inline constexpr int kSampleRate = 32000;

// Mono samples in [-1, 1], about `seconds` long (whole bars plus a fade).
std::vector<float> ComposeTrack(std::uint32_t seed, int seconds, int sampleRate = kSampleRate);

}  // namespace Music
