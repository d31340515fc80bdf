#include "scenes/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Scenes {

namespace {

constexpr double kTwoPi = 6.283185307179586;

class Synth {
public:
    Synth(int sampleRate, double seconds)
        : rate_(sampleRate), samples_(static_cast<size_t>(seconds * sampleRate), 0.0f) {}

    // A bell-like note: a sine with two softer partials, a quick attack and
    // an exponential decay; `glide` bends the pitch by that factor over it.
    void Note(double start, double length, double hz, float gain, double decay, double glide = 1,
              float brightness = 0.35f) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        // Pitch and decay are powers of t, stepped by a factor per sample;
        // the oscillator turns by a small angle each sample (its sine and
        // cosine from short series), and the partials come from its sine and
        // cosine: no library maths per sample, the sounds are made at start-up.
        const double step = 1.0 / rate_;
        const double pitchStep = std::pow(glide, step / length);
        const double decayStep = std::exp(-step * decay);
        double sine = 0, cosine = 1, pitch = hz, fade = 1;
        for (size_t i = 0; i < count && first + i < samples_.size();
             ++i, pitch *= pitchStep, fade *= decayStep) {
            const double t = static_cast<double>(i) * step;
            const double d = kTwoPi * pitch * step, d2 = d * d;
            const double turnSine =
                d * (1 - d2 * (1.0 / 6) * (1 - d2 * (1.0 / 20) * (1 - d2 * (1.0 / 42))));
            const double turnCosine =
                1 -
                d2 * 0.5 * (1 - d2 * (1.0 / 12) * (1 - d2 * (1.0 / 30) * (1 - d2 * (1.0 / 56))));
            const double nextSine = sine * turnCosine + cosine * turnSine;
            cosine = cosine * turnCosine - sine * turnSine;
            sine = nextSine;
            if (i % 1024 == 1023) {  // keep rounding from growing the circle
                const double radius = std::sqrt(sine * sine + cosine * cosine);
                sine /= radius;
                cosine /= radius;
            }
            const double attack = std::min(1.0, t * 250);              // over 4 ms
            const double release = std::min(1.0, (length - t) * 100);  // over the last 10 ms
            const double envelope = attack * release * fade;
            const double second = 2 * sine * cosine, third = sine * (3 - 4 * sine * sine);
            const double wave =
                sine + brightness * second * fade + 0.5 * brightness * third * fade * fade;
            samples_[first + i] += static_cast<float>(gain * envelope * wave);
        }
    }

    // A short burst of filtered noise (knocks and ticks), seeded so it never changes.
    void Knock(double start, double length, float gain, double smoothing, std::uint32_t seed) {
        const size_t first = static_cast<size_t>(start * rate_);
        const size_t count = static_cast<size_t>(length * rate_);
        double low = 0;
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1;
            low += smoothing * (noise - low);
            const double t = static_cast<double>(i) / count;
            const double attack = std::min(1.0, static_cast<double>(i) / (0.002 * rate_));
            samples_[first + i] += static_cast<float>(gain * attack * low * (1 - t) * (1 - t));
        }
    }

    std::shared_ptr<Engine::AudioClip> Finish(const std::string& name, float peak) {
        float loudest = 0;
        for (float s : samples_) loudest = std::max(loudest, std::abs(s));
        if (loudest > 0)
            for (float& s : samples_) s *= peak / loudest;
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->name = name;
        clip->sampleRate = rate_;
        clip->samples = std::move(samples_);
        return clip;
    }

private:
    int rate_;
    std::vector<float> samples_;
};

const char* const kStarSounds[] = {"oneStar", "twoStar", "threeStar"};

// How long each sound lasts, known without making it.
double SoundSeconds(const std::string& name) {
    if (name == "lift") return 0.16;
    if (name == "drop") return 0.18;
    if (name == "no") return 0.24;
    if (name == "click") return 0.05;
    if (name == "win") return 1.4;
    for (int count = 1; count <= 3; ++count) {
        if (name != kStarSounds[count - 1]) continue;
        const double last = (count - 1) * kStarChimeSeconds + kStarLandsSeconds;
        return last + (count == 3 ? 0.9 : 0.85);
    }
    return 0;
}

}  // namespace

std::shared_ptr<Engine::AudioClip> MakeSound(const std::string& name, int sampleRate) {
    if (name == "lift") {  // a light upward pluck
        Synth synth(sampleRate, SoundSeconds(name));
        synth.Note(0, 0.16, 520, 1, 22, 1.5);
        synth.Note(0.01, 0.12, 1040, 0.25, 30, 1.5);
        return synth.Finish(name, 0.3f);
    }
    if (name == "drop") {  // a wooden knock as the ring settles
        Synth synth(sampleRate, SoundSeconds(name));
        synth.Note(0, 0.18, 220, 1, 28, 0.7, 0.2f);
        synth.Knock(0, 0.05, 0.6f, 0.35, 7);
        return synth.Finish(name, 0.35f);
    }
    if (name == "no") {  // two low, soft bumps: "not this one"
        Synth synth(sampleRate, SoundSeconds(name));
        synth.Note(0, 0.09, 196, 1, 25, 0.85, 0.6f);
        synth.Note(0.11, 0.12, 165, 1, 25, 0.85, 0.6f);
        return synth.Finish(name, 0.28f);
    }
    if (name == "click") {  // a short tick for buttons
        Synth synth(sampleRate, SoundSeconds(name));
        synth.Note(0, 0.05, 1800, 0.6, 90, 0.8, 0.1f);
        synth.Knock(0, 0.012, 0.5f, 0.6, 3);
        return synth.Finish(name, 0.25f);
    }
    if (name == "win") {  // a rising major arpeggio that rings out
        Synth synth(sampleRate, SoundSeconds(name));
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        for (int i = 0; i < 4; ++i) synth.Note(i * 0.11, 1.4 - i * 0.11, notes[i], 0.8f, 3.5);
        synth.Note(0.44, 0.96, 1318.5, 0.35f, 4);
        return synth.Finish(name, 0.35f);
    }
    // The star sound plays as the first star shows and the others follow
    // kStarChimeSeconds apart: one chime per star, each on the moment its
    // star lands and higher than the last, and a glitter run with the
    // third star's confetti.
    for (int count = 1; count <= 3; ++count) {
        if (name != kStarSounds[count - 1]) continue;
        const double chimes[] = {659.25, 783.99, 1046.5};  // E5, G5, C6
        const double last = (count - 1) * kStarChimeSeconds + kStarLandsSeconds;
        Synth synth(sampleRate, SoundSeconds(name));
        for (int i = 0; i < count; ++i) {
            const double at = i * kStarChimeSeconds + kStarLandsSeconds;
            synth.Note(at, 0.8, chimes[i], 1, 5.5, 1.003, 0.3f);
            synth.Note(at, 0.6, chimes[i] * 2, 0.35f, 7, 1, 0.1f);  // the shine an octave up
            synth.Note(at + 0.012, 0.5, chimes[i] * 3, 0.12f, 9, 1, 0.0f);
            synth.Knock(at, 0.03, 0.25f, 0.25, 11 + static_cast<std::uint32_t>(i));
        }
        if (count == 3) {
            const double glitter[] = {2093.0, 2637.0, 3136.0,
                                      4186.0, 3136.0, 4186.0};  // C7 E7 G7 C8
            for (int i = 0; i < 6; ++i)
                synth.Note(last + 0.08 + i * 0.055, 0.5, glitter[i], 0.22f, 9, 1, 0.05f);
        }
        return synth.Finish(name, 0.34f);
    }
    return nullptr;
}

std::shared_ptr<Engine::AudioClip> DeferredSound(const std::string& name, int sampleRate) {
    const double seconds = SoundSeconds(name);
    if (seconds <= 0) return nullptr;
    auto clip = std::make_shared<Engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = sampleRate;
    // What the synthesiser will make: its length in whole samples.
    clip->unloadedLength = static_cast<std::int64_t>(static_cast<size_t>(seconds * sampleRate));
    clip->makeSamples = [name, sampleRate](Engine::AudioClip& unmade) {
        static std::mutex mutex;
        static std::map<std::pair<std::string, int>, std::shared_ptr<const Engine::AudioClip>> made;
        std::shared_ptr<const Engine::AudioClip> sound;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto& slot = made[{name, sampleRate}];
            if (!slot) slot = MakeSound(name, sampleRate);
            sound = slot;
        }
        unmade.samples = sound->samples;
        unmade.unloadedLength = -1;
        return std::string();
    };
    return clip;
}

}  // namespace Scenes
