#pragma once
// Composes the calm background tracks from a seed while they play: a chord
// progression on a soft pad, a bass, an arpeggio and a bell-like melody,
// with a little room sound. The score is drawn once; its samples are made a
// block at a time as the sound output asks for them, so no track is ever
// held whole and nothing waits for one. The same seed and length give the
// same samples on every machine that rounds floats the same way, however
// the track is read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/assets.h"

namespace Scenes {

inline constexpr int kMusicSampleRate = 32000;

// The notes of one track, drawn from its seed; cheap, and shared by every
// play of the track.
struct MusicScore {
    struct Note {
        enum class Voice { Pad, Bass, Bell };
        Voice voice = Voice::Pad;
        double length = 0;  // seconds the note is held, before its release
        double hz = 0;
        double gain = 0;
        double decay = 0;  // bells only
        long first = 0;    // first sample
        long count = 0;    // samples, release included
    };
    std::vector<Note> notes;  // in the order their sound is summed
    std::int64_t length = 0;  // samples
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
    int sampleRate = kMusicSampleRate;
};

// About `seconds` long: whole bars plus a fade.
std::shared_ptr<const MusicScore> ScoreTrack(std::uint32_t seed, int seconds,
                                             int sampleRate = kMusicSampleRate);

// One play of a score: samples in [-1, 1] in order, silence past the end.
class ComposedMusic final : public Engine::AudioStream {
public:
    explicit ComposedMusic(std::shared_ptr<const MusicScore> score);
    void Read(float* out, std::size_t count) override;

private:
    struct Delay {
        std::vector<float> line;
        std::size_t at = 0;
        float damped = 0;  // combs only
    };
    void Compose(float* out, std::size_t count);

    std::shared_ptr<const MusicScore> score_;
    std::int64_t position_ = 0;
    std::size_t firstSounding_ = 0;  // notes before it have ended
    std::vector<Delay> combs_;
    std::vector<Delay> passes_;
    std::vector<float> wet_;
};

// The whole track at once (tests, benchmarks).
std::vector<float> ComposeTrack(std::uint32_t seed, int seconds, int sampleRate = kMusicSampleRate);

// A clip that composes the track each time it plays.
std::shared_ptr<Engine::AudioClip> ComposedMusicClip(std::uint32_t seed, int seconds);

}  // namespace Scenes
