#include "scenes/music_composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace Scenes {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every track is scaled by the same amount, so it can be played before it is
// all composed; this puts the shipped tracks' loudest moments near -3 dB
// (other seeds land within a dB or so of that).
constexpr float kLevel = 1.6f;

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

// The draws are written out rather than taken from <random>'s distributions,
// whose algorithms differ between standard libraries: the desktop and the
// page must compose the same track from a seed. These are the ones GCC's
// library uses, which composed the tracks the game has always had.
int Pick(std::mt19937& random, int low, int high) {  // [low, high]
    const auto range = static_cast<std::uint32_t>(high - low) + 1u;
    std::uint64_t product = static_cast<std::uint64_t>(random()) * range;
    if (static_cast<std::uint32_t>(product) < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (static_cast<std::uint32_t>(product) < threshold)
            product = static_cast<std::uint64_t>(random()) * range;
    }
    return low + static_cast<int>(product >> 32);
}

// In [0, 1), from two draws (53 bits).
double Canonical(std::mt19937& random) {
    double sum = 0, scale = 1;
    for (int draw = 0; draw < 2; ++draw) {
        sum += static_cast<double>(random()) * scale;
        scale *= 4294967296.0;
    }
    const double value = sum / scale;
    return value < 1 ? value : std::nextafter(1.0, 0.0);
}

using Note = MusicScore::Note;

constexpr double kPadRelease = 1.5, kBassRelease = 0.3, kBellRelease = 1.2;

struct Scorer {
    MusicScore& score;

    void Add(Note::Voice voice, double start, double length, double release, int midiNote,
             double gain, double decay = 0) {
        Note note;
        note.voice = voice;
        note.length = length;
        note.hz = Frequency(midiNote);
        note.gain = gain;
        note.decay = decay;
        note.first = static_cast<long>(start * score.sampleRate);
        note.count = static_cast<long>((length + release) * score.sampleRate);
        score.notes.push_back(note);
    }
    // A slow-swelling pad: three detuned triangles per note, soft attack and release.
    void Pad(double start, double length, int note, double gain) {
        Add(Note::Voice::Pad, start, length, kPadRelease, note, gain);
    }
    // A round bass: sine with a touch of its octave, plucked.
    void Bass(double start, double length, int note, double gain) {
        Add(Note::Voice::Bass, start, length, kBassRelease, note, gain);
    }
    // A soft electric-piano bell: two-operator FM whose brightness fades.
    void Bell(double start, double length, int note, double gain, double decay) {
        Add(Note::Voice::Bell, start, length, kBellRelease, note, gain, decay);
    }
};

// sin(2 pi x) for x in cycles, from a table read between its entries: within
// 3e-7 of std::sin, far below what a listener (or a 24-bit output) resolves,
// and a few times cheaper per sample, most of all in the page's wasm.
constexpr int kSineSteps = 4096;
const std::array<double, kSineSteps + 2>& SineTable() {
    static const auto table = [] {
        std::array<double, kSineSteps + 2> made{};
        for (int i = 0; i <= kSineSteps + 1; ++i)
            made[static_cast<size_t>(i)] = std::sin(2 * kPi * i / kSineSteps);
        return made;
    }();
    return table;
}

double Wrap(double cycles) { return cycles - std::floor(cycles); }

double SineOfCycles(const std::array<double, kSineSteps + 2>& table, double cycles) {
    // A wrap that rounds up to a whole cycle reads the table's extra entry.
    const double at = Wrap(cycles) * kSineSteps;
    const auto index = static_cast<size_t>(at);
    const double between = at - static_cast<double>(index);
    return table[index] + (table[index + 1] - table[index]) * between;
}

// exp(-rate * t) a stretch of samples at a time: exact at every
// kDecayStretch-th sample of the note, times a step table in between, so a
// note sounds the same however the track is cut into blocks.
constexpr long kDecayStretch = 32;
struct Decay {
    std::array<double, kDecayStretch> steps{};
    double rate = 0;
    double sampleRate = 0;
    double anchor = 1;
    bool anchored = false;

    Decay(double rateIn, double sampleRateIn) : rate(rateIn), sampleRate(sampleRateIn) {
        for (long j = 0; j < kDecayStretch; ++j)
            steps[static_cast<size_t>(j)] = std::exp(-rate * static_cast<double>(j) / sampleRate);
    }
    double At(long i) {
        const long offset = i % kDecayStretch;
        if (offset == 0 || !anchored) {
            anchor = std::exp(-rate * static_cast<double>(i - offset) / sampleRate);
            anchored = true;
        }
        return anchor * steps[static_cast<size_t>(offset)];
    }
};

// Adds samples [begin, end) of a note, `gain` times its sound, into `out`
// (which holds the note's sample `begin` first).
void AddNote(const Note& note, long begin, long end, double sampleRate, float* out) {
    const auto& sine = SineTable();
    const double hz = note.hz, length = note.length, gain = note.gain;
    switch (note.voice) {
        case Note::Voice::Pad: {
            const double attack = std::min(1.2, length / 3);
            for (long i = begin; i < end; ++i) {
                const double t = static_cast<double>(i) / sampleRate;
                double envelope = std::min(1.0, t / attack);
                if (t > length) envelope *= std::max(0.0, 1 - (t - length) / kPadRelease);
                double sum = 0;
                for (double detune : {-0.003, 0.0, 0.0035}) {
                    const double phase = Wrap(t * hz * (1 + detune));
                    sum += (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
                }
                // Mostly the fundamental: the triangles are blended with a sine.
                const double sound =
                    envelope * (0.35 * sum / 3 + 0.65 * SineOfCycles(sine, hz * t));
                out[i - begin] += static_cast<float>(gain * sound);
            }
            return;
        }
        case Note::Voice::Bass: {
            Decay pluck(1.6, sampleRate);
            for (long i = begin; i < end; ++i) {
                const double t = static_cast<double>(i) / sampleRate;
                const double envelope =
                    std::min(1.0, t / 0.02) * pluck.At(i) *
                    (t > length ? std::max(0.0, 1 - (t - length) / kBassRelease) : 1.0);
                const double cycles = hz * t;
                const double sound =
                    envelope * (SineOfCycles(sine, cycles) + 0.25 * SineOfCycles(sine, 2 * cycles));
                out[i - begin] += static_cast<float>(gain * sound);
            }
            return;
        }
        case Note::Voice::Bell: {
            Decay fade(note.decay, sampleRate), brightness(3.0, sampleRate);
            for (long i = begin; i < end; ++i) {
                const double t = static_cast<double>(i) / sampleRate;
                const double envelope =
                    std::min(1.0, t / 0.006) * fade.At(i) *
                    (t > length ? std::max(0.0, 1 - (t - length) / kBellRelease) : 1.0);
                const double index = 1.4 * brightness.At(i);
                const double cycles = hz * t;
                const double sound =
                    envelope *
                    SineOfCycles(sine, cycles + index / (2 * kPi) * SineOfCycles(sine, cycles));
                out[i - begin] += static_cast<float>(gain * sound);
            }
            return;
        }
    }
}

// A little room: four combs and two all-passes, mixed in softly.
constexpr std::array<double, 4> kCombSeconds{0.0297, 0.0371, 0.0411, 0.0437};
constexpr std::array<double, 2> kPassSeconds{0.005, 0.0017};

}  // namespace

std::shared_ptr<const MusicScore> ScoreTrack(std::uint32_t seed, int seconds, int sampleRate) {
    auto made = std::make_shared<MusicScore>();
    MusicScore& score = *made;
    score.sampleRate = sampleRate;
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return Pick(random, low, high); };
    auto chance = [&random](double p) { return Canonical(random) < p; };

    const int bpm = pick(64, 80);
    const double beat = 60.0 / bpm, bar = 4 * beat;
    const int root = 48 + pick(0, 9);  // C3 to A3
    const auto& progression = kProgressions[static_cast<size_t>(pick(0, 5))];
    const auto& bridge = kProgressions[static_cast<size_t>(pick(0, 5))];
    const int bars = std::max(8, static_cast<int>(std::lround(seconds / bar / 4)) * 4);
    const double tail = 3.0;
    score.length = static_cast<std::int64_t>((bars * bar + tail) * sampleRate);
    score.fadeIn = static_cast<std::int64_t>(1.5 * sampleRate);
    score.fadeOut = static_cast<std::int64_t>((tail + bar) * sampleRate);
    Scorer scorer{score};

    // Sections of four bars: intro (pad), then A and B in turn, each with a
    // fresh melody drawn over its chords; the last section is pad and bell only.
    int melodyDegree = pick(7, 11);
    for (int barIndex = 0; barIndex < bars; ++barIndex) {
        const int section = barIndex / 4;
        const bool intro = section == 0, outro = barIndex >= bars - 4;
        const bool bSection = !intro && section % 2 == 0;
        const int chord = (bSection ? bridge : progression)[static_cast<size_t>(barIndex % 4)];
        const double start = barIndex * bar;

        for (int tone = 0; tone < 3; ++tone)
            scorer.Pad(start, bar, ScaleNote(root + 12, chord + 2 * tone), 0.055);
        if (!intro) {
            const int bassNote = ScaleNote(root - 12, chord);
            scorer.Bass(start, 2 * beat, bassNote, 0.16);
            scorer.Bass(start + 2 * beat, 2 * beat, chance(0.5) ? bassNote : bassNote + 7, 0.12);
        }
        if (bSection && !outro) {
            // Eighth-note arpeggio across the chord, up and down.
            const std::array<int, 8> pattern{0, 2, 4, 7, 4, 2, 0, 2};
            for (int step = 0; step < 8; ++step) {
                scorer.Bell(start + step * beat / 2, beat / 2,
                            ScaleNote(root + 12, chord + pattern[step]), 0.04, 4.5);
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
            scorer.Bell(start + at * beat, length * beat * 0.9, ScaleNote(root + 12, melodyDegree),
                        0.13, 1.3);
            at += length;
        }
    }
    return made;
}

ComposedMusic::ComposedMusic(std::shared_ptr<const MusicScore> score) : score_(std::move(score)) {
    for (double seconds : kCombSeconds) {
        combs_.push_back(
            {std::vector<float>(static_cast<size_t>(seconds * score_->sampleRate), 0.0f)});
    }
    for (double seconds : kPassSeconds) {
        passes_.push_back(
            {std::vector<float>(static_cast<size_t>(seconds * score_->sampleRate), 0.0f)});
    }
}

void ComposedMusic::Read(float* out, std::size_t count) {
    const auto left =
        static_cast<std::size_t>(std::max<std::int64_t>(0, score_->length - position_));
    const std::size_t composed = std::min(count, left);
    if (composed > 0) Compose(out, composed);
    std::fill(out + composed, out + count, 0.0f);
}

// Each sample sums the notes in score order and every filter runs sample by
// sample, so any split of the track into blocks gives the same samples.
void ComposedMusic::Compose(float* out, std::size_t count) {
    const MusicScore& score = *score_;
    const long from = static_cast<long>(position_), to = from + static_cast<long>(count);
    std::fill(out, out + count, 0.0f);
    while (firstSounding_ < score.notes.size() &&
           score.notes[firstSounding_].first + score.notes[firstSounding_].count <= from) {
        ++firstSounding_;
    }
    for (std::size_t k = firstSounding_; k < score.notes.size(); ++k) {
        const Note& note = score.notes[k];
        const long begin = std::max(0L, from - note.first),
                   end = std::min(note.count, to - note.first);
        if (begin < end)
            AddNote(note, begin, end, score.sampleRate, out + (note.first + begin - from));
    }

    wet_.assign(count, 0.0f);
    for (Delay& comb : combs_) {
        for (std::size_t i = 0; i < count; ++i) {
            const float delayed = comb.line[comb.at];
            comb.damped = delayed * 0.7f + comb.damped * 0.3f;
            comb.line[comb.at] = out[i] + comb.damped * 0.82f;
            wet_[i] += delayed * 0.25f;
            if (++comb.at == comb.line.size()) comb.at = 0;
        }
    }
    for (Delay& pass : passes_) {
        for (float& sample : wet_) {
            const float delayed = pass.line[pass.at];
            const float input = sample;
            pass.line[pass.at] = input + delayed * 0.5f;
            sample = delayed - input * 0.5f;
            if (++pass.at == pass.line.size()) pass.at = 0;
        }
    }
    // The room, the fades, then the common level.
    for (std::size_t i = 0; i < count; ++i) {
        out[i] += 0.3f * wet_[i];
        const std::int64_t at = from + static_cast<std::int64_t>(i);
        double gain = 1;
        if (at < score.fadeIn) gain = static_cast<double>(at) / static_cast<double>(score.fadeIn);
        const std::int64_t left = score.length - at;
        if (left < score.fadeOut)
            gain *= static_cast<double>(left) / static_cast<double>(score.fadeOut);
        out[i] = static_cast<float>(out[i] * gain);
        out[i] *= kLevel;
    }
    position_ = to;
}

std::vector<float> ComposeTrack(std::uint32_t seed, int seconds, int sampleRate) {
    const auto score = ScoreTrack(seed, seconds, sampleRate);
    ComposedMusic music(score);
    std::vector<float> samples(static_cast<std::size_t>(score->length));
    music.Read(samples.data(), samples.size());
    return samples;
}

std::shared_ptr<Engine::AudioClip> ComposedMusicClip(std::uint32_t seed, int seconds) {
    auto score = ScoreTrack(seed, seconds);
    auto clip = std::make_shared<Engine::AudioClip>();
    clip->sampleRate = score->sampleRate;
    clip->streamLength = score->length;
    clip->openStream = [score] { return std::make_unique<ComposedMusic>(score); };
    return clip;
}

}  // namespace Scenes
