#include "composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace Music {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Frequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// Chords as scale degrees (0 = the key's first degree) of a major scale.
constexpr std::array<int, 7> kMajorScale{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<std::array<int, 4>, 6> kProgressions{{
    {0, 5, 3, 4},  // I vi IV V
    {0, 4, 5, 3},  // I V vi IV
    {5, 3, 0, 4},  // vi IV I V
    {0, 2, 3, 3},  // I iii IV IV
    {1, 4, 0, 5},  // ii V I vi
    {3, 0, 4, 5},  // IV I V vi
}};

int ScaleNote(int root, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int index = degree - octave * 7;
    return root + 12 * octave + kMajorScale[static_cast<size_t>(index)];
}

struct Mix {
    std::vector<float>& out;
    int rate;

    void Add(double start, double length, double gain, auto&& voice) {
        const auto first = static_cast<long>(start * rate);
        const auto count = static_cast<long>(length * rate);
        for (long i = 0; i < count; ++i) {
            const long at = first + i;
            if (at < 0 || at >= static_cast<long>(out.size())) continue;
            const double t = static_cast<double>(i) / rate;
            out[static_cast<size_t>(at)] += static_cast<float>(gain * voice(t));
        }
    }
};

// A slow-swelling pad: three detuned triangles per note, soft attack and release.
void Pad(Mix& mix, double start, double length, int note, double gain) {
    const double hz = Frequency(note);
    const double attack = std::min(1.2, length / 3), release = 1.5;
    mix.Add(start, length + release, gain, [=](double t) {
        double envelope = std::min(1.0, t / attack);
        if (t > length) envelope *= std::max(0.0, 1 - (t - length) / release);
        double sum = 0;
        for (double detune : {-0.003, 0.0, 0.0035}) {
            const double phase = std::fmod(t * hz * (1 + detune), 1.0);
            sum += (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
        }
        // Mostly the fundamental: the triangles are blended with a sine.
        return envelope * (0.35 * sum / 3 + 0.65 * std::sin(2 * kPi * hz * t));
    });
}

// A round bass: sine with a touch of its octave, plucked.
void Bass(Mix& mix, double start, double length, int note, double gain) {
    const double hz = Frequency(note);
    mix.Add(start, length + 0.3, gain, [=](double t) {
        const double envelope = std::min(1.0, t / 0.02) * std::exp(-t * 1.6) *
                                (t > length ? std::max(0.0, 1 - (t - length) / 0.3) : 1.0);
        return envelope * (std::sin(2 * kPi * hz * t) + 0.25 * std::sin(4 * kPi * hz * t));
    });
}

// A soft electric-piano bell: two-operator FM whose brightness fades.
void Bell(Mix& mix, double start, double length, int note, double gain, double decay) {
    const double hz = Frequency(note);
    mix.Add(start, length + 1.2, gain, [=](double t) {
        const double envelope = std::min(1.0, t / 0.006) * std::exp(-t * decay) *
                                (t > length ? std::max(0.0, 1 - (t - length) / 1.2) : 1.0);
        const double index = 1.4 * std::exp(-t * 3.0);
        return envelope * std::sin(2 * kPi * hz * t + index * std::sin(2 * kPi * hz * t));
    });
}

// A little room: four combs and two all-passes, mixed in softly.
void Room(std::vector<float>& samples, int rate) {
    const std::array<double, 4> combSeconds{0.0297, 0.0371, 0.0411, 0.0437};
    const std::array<double, 2> passSeconds{0.005, 0.0017};
    std::vector<float> wet(samples.size(), 0.0f);
    for (double seconds : combSeconds) {
        std::vector<float> line(static_cast<size_t>(seconds * rate), 0.0f);
        size_t at = 0;
        float damped = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const float delayed = line[at];
            damped = delayed * 0.7f + damped * 0.3f;
            line[at] = samples[i] + damped * 0.82f;
            wet[i] += delayed * 0.25f;
            at = (at + 1) % line.size();
        }
    }
    for (double seconds : passSeconds) {
        std::vector<float> line(static_cast<size_t>(seconds * rate), 0.0f);
        size_t at = 0;
        for (float& sample : wet) {
            const float delayed = line[at];
            const float input = sample;
            line[at] = input + delayed * 0.5f;
            sample = delayed - input * 0.5f;
            at = (at + 1) % line.size();
        }
    }
    for (size_t i = 0; i < samples.size(); ++i) samples[i] += 0.3f * wet[i];
}

}  // namespace

std::vector<float> ComposeTrack(std::uint32_t seed, int seconds, int sampleRate) {
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) {  // [low, high]
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };

    const int bpm = pick(64, 80);
    const double beat = 60.0 / bpm, bar = 4 * beat;
    const int root = 48 + pick(0, 9);  // C3 to A3
    const auto& progression = kProgressions[static_cast<size_t>(pick(0, 5))];
    const auto& bridge = kProgressions[static_cast<size_t>(pick(0, 5))];
    const int bars = std::max(8, static_cast<int>(std::lround(seconds / bar / 4)) * 4);
    const double tail = 3.0;

    std::vector<float> samples(static_cast<size_t>((bars * bar + tail) * sampleRate), 0.0f);
    Mix mix{samples, sampleRate};

    // Sections of four bars: intro (pad), then A and B in turn, each with a
    // fresh melody drawn over its chords; the last section is pad and bell only.
    int melodyDegree = pick(7, 11);
    for (int barIndex = 0; barIndex < bars; ++barIndex) {
        const int section = barIndex / 4;
        const bool intro = section == 0, outro = barIndex >= bars - 4;
        const bool bSection = !intro && section % 2 == 0;
        const int chord = (bSection ? bridge : progression)[static_cast<size_t>(barIndex % 4)];
        const double start = barIndex * bar;

        for (int tone = 0; tone < 3; ++tone) {
            Pad(mix, start, bar, ScaleNote(root + 12, chord + 2 * tone), 0.055);
        }
        if (!intro) {
            const int bassNote = ScaleNote(root - 12, chord);
            Bass(mix, start, 2 * beat, bassNote, 0.16);
            Bass(mix, start + 2 * beat, 2 * beat, chance(0.5) ? bassNote : bassNote + 7, 0.12);
        }
        if (bSection && !outro) {
            // Eighth-note arpeggio across the chord, up and down.
            const std::array<int, 8> pattern{0, 2, 4, 7, 4, 2, 0, 2};
            for (int step = 0; step < 8; ++step) {
                Bell(mix, start + step * beat / 2, beat / 2, ScaleNote(root + 12, chord + pattern[step]), 0.04, 4.5);
            }
        }
        if (intro) continue;
        // Melody: rhythm cells of whole beats, steps that favour the chord.
        double at = 0;
        while (at < 4 - 1e-9) {
            const int cell = pick(0, 5);
            double length = cell < 2 ? 1 : cell < 4 ? 2 : cell == 4 ? 0.5 : 1.5;
            length = std::min(length, 4 - at);
            if (chance(outro ? 0.45 : 0.2)) {  // a rest
                at += length;
                continue;
            }
            const int step = pick(-2, 2);
            melodyDegree = std::clamp(melodyDegree + step, 5, 14);
            // On strong beats lean onto a chord tone.
            if (std::fmod(at, 2.0) < 1e-9) {
                const int offset = ((melodyDegree - chord) % 7 + 7) % 7;
                if (offset == 1 || offset == 3 || offset == 5 || offset == 6) melodyDegree -= 1;
            }
            Bell(mix, start + at * beat, length * beat * 0.9, ScaleNote(root + 12, melodyDegree), 0.13, 1.3);
            at += length;
        }
    }

    Room(samples, sampleRate);
    // Fades, then a peak of about -3 dB.
    const size_t fadeIn = static_cast<size_t>(1.5 * sampleRate);
    const size_t fadeOut = static_cast<size_t>((tail + bar) * sampleRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        double gain = 1;
        if (i < fadeIn) gain = static_cast<double>(i) / fadeIn;
        const size_t left = samples.size() - i;
        if (left < fadeOut) gain *= static_cast<double>(left) / fadeOut;
        samples[i] = static_cast<float>(samples[i] * gain);
    }
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    if (peak > 0) {
        for (float& sample : samples) sample *= 0.7f / peak;
    }
    return samples;
}

}  // namespace Music
