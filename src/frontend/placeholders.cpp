/*
 * Makes sound effects, a music loop and a landscape picture from arithmetic alone, and registers
 * them with an asset library. A tone is written as a list of notes that Render sums into one
 * sample buffer, which MakeTone wraps in a named clip. The picture is computed pixel by pixel,
 * each shape painting over those tested before it. Nothing is shared between calls and nothing is
 * random, so the same arguments give the same content.
 */
#include "frontend/placeholders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/engine.h"

namespace Frontend {
namespace {

constexpr float kPi = 3.14159265358979f;

// A note glides from frequency to endFrequency over its length. Both frequencies must be above
// zero, because Render divides one by the other, and length must be too.
struct Note {
    float start;      // seconds
    float length;     // seconds
    float frequency;  // Hz at the start
    float endFrequency;
    float gain;
    float decay;  // 1/s of the exponential fall after the attack
};

// Sums sine notes with a short attack and an exponential tail; a touch of
// the second harmonic keeps them from sounding like test tones.
std::vector<float> Render(const std::vector<Note>& notes, float seconds, int sampleRate) {
    std::vector<float> samples(static_cast<size_t>(seconds * sampleRate), 0.0f);
    for (const Note& note : notes) {
        const auto first = static_cast<size_t>(note.start * sampleRate);
        const auto count = static_cast<size_t>(note.length * sampleRate);
        double phase = 0;
        // The second test cuts off a note that runs past the buffer. Overlapping notes add up
        // without a clamp, so their gains have to leave headroom.
        for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const float t = static_cast<float>(i) / sampleRate;
            const float progress = t / note.length;
            // The glide is geometric, so equal times cover equal musical intervals: from 330 to
            // 660 Hz, the halfway point is about 467 Hz, not 495.
            const float frequency =
                note.frequency * std::pow(note.endFrequency / note.frequency, progress);
            // Phase is accumulated step by step because the frequency changes; computing it as
            // frequency times t would bend the pitch wrongly during a glide.
            phase += 2 * kPi * frequency / sampleRate;
            // Linear ramps of 5 ms in and 10 ms out bring both ends of the note to silence, which
            // avoids clicks.
            const float attack = std::min(1.0f, t / 0.005f);
            const float release = std::min(1.0f, (note.length - t) / 0.01f);
            const float envelope = attack * release * std::exp(-note.decay * t);
            const float wave = std::sin(phase) + 0.25f * std::sin(2 * phase);
            samples[first + i] += note.gain * envelope * wave;
        }
    }
    return samples;
}

// Equal temperament around note 69 at 440 Hz; twelve steps double the frequency, so 57 gives 220
// Hz.
float Midi(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

Note Steady(float start, float length, float frequency, float gain, float decay) {
    return {start, length, frequency, frequency, gain, decay};
}

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
    // Callers rely on this clamp: the sky passes a negative t below v = 0.45 and gets plain skyLow
    // there.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

const char* ToneName(Tone tone) {
    switch (tone) {
        case Tone::Lift:
            return "Lift";
        case Tone::Drop:
            return "Drop";
        case Tone::Win:
            return "Win";
        case Tone::Star:
            return "Star";
        case Tone::MusicLoop:
            return "MusicLoop";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::shared_ptr<Engine::AudioClip> MakeTone(Tone tone, int sampleRate) {
    auto clip = std::make_shared<Engine::AudioClip>();
    clip->name = ToneName(tone);
    clip->sampleRate = sampleRate;
    switch (tone) {
        case Tone::Lift:
            clip->samples = Render({{0, 0.18f, 330, 660, 0.5f, 8}}, 0.18f, sampleRate);
            break;
        case Tone::Drop:
            clip->samples = Render({{0, 0.16f, 260, 120, 0.6f, 18}}, 0.16f, sampleRate);
            break;
        case Tone::Win: {
            std::vector<Note> notes;
            const int chord[] = {72, 76, 79, 84};
            // Notes enter 0.11 s apart, so the last starts at 0.33 s and ends at 0.93 s, inside
            // the 1 s buffer.
            for (int i = 0; i < 4; ++i) {
                notes.push_back(Steady(0.11f * i, 0.6f, Midi(chord[i]), 0.3f, 4));
            }
            clip->samples = Render(notes, 1.0f, sampleRate);
            break;
        }
        case Tone::Star:
            clip->samples = Render(
                {Steady(0, 0.45f, Midi(88), 0.35f, 9), Steady(0, 0.45f, Midi(100), 0.12f, 12)},
                0.45f, sampleRate);
            break;
        case Tone::MusicLoop: {
            // Four soft chords, two seconds each, that loop without a click.
            std::vector<Note> notes;
            const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
            for (int bar = 0; bar < 4; ++bar) {
                for (int note : chords[bar]) {
                    notes.push_back(Steady(2.0f * bar, 2.0f, Midi(note), 0.09f, 0.6f));
                }
                // A short bass note an octave below the chord's first note: 57 becomes 45, which
                // is 110 Hz.
                notes.push_back(Steady(2.0f * bar, 0.5f, Midi(chords[bar][0] - 12), 0.12f, 3));
            }
            clip->samples = Render(notes, 8.0f, sampleRate);
            break;
        }
    }
    return clip;
}

std::shared_ptr<Engine::Texture> MakeTestPicture(int width, int height) {
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = kTestPictureName;
    texture->width = width;
    texture->height = height;
    texture->pixels.resize(static_cast<size_t>(width) * height * 4);
    const Rgb skyTop{0.16f, 0.36f, 0.75f}, skyLow{0.98f, 0.72f, 0.45f};
    const Rgb farHill{0.42f, 0.38f, 0.62f}, nearHill{0.18f, 0.45f, 0.30f};
    const Rgb field{0.55f, 0.72f, 0.22f}, furrow{0.40f, 0.55f, 0.15f};
    const Rgb sun{1.0f, 0.93f, 0.55f}, house{0.80f, 0.20f, 0.18f};
    for (int y = 0; y < height; ++y) {
        // Row 0 is the top of the picture, so v is flipped to grow upwards.
        const float v = 1.0f - (y + 0.5f) / height;  // 0 at the bottom
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width;
            Rgb color = Mix(skyLow, skyTop, (v - 0.45f) / 0.55f);
            // Scaling the vertical part by height / width measures both axes in picture widths,
            // keeping the sun round at any aspect ratio.
            const float sunDistance = std::hypot(u - 0.72f, (v - 0.78f) * height / width);
            if (sunDistance < 0.09f) color = sun;
            // Two sine waves of different pitch make an uneven crest, between 0.43 and 0.67 of the
            // height.
            const float far =
                0.55f + 0.08f * std::sin(u * 9.0f + 1.0f) + 0.04f * std::sin(u * 23.0f);
            if (v < far) color = farHill;
            const float near = 0.40f + 0.06f * std::sin(u * 5.0f + 2.5f);
            if (v < near) color = Mix(nearHill, farHill, (v - 0.3f) * 2);
            if (v < 0.30f) {
                // Furrows that slant toward a vanishing point show which way is up.
                const float slant =
                    std::fmod((u - 0.5f) / (0.35f - v + 0.05f) * 0.6f + 10.0f, 1.0f);
                color = slant < 0.5f ? field : furrow;
            }
            if (u > 0.18f && u < 0.30f && v > 0.30f && v < 0.40f) color = house;
            // The roof is a triangle 0.08 high at u = 0.24, falling to nothing at the eaves: at u
            // = 0.20 it reaches v = 0.44.
            if (u > 0.16f && u < 0.32f && v >= 0.40f &&
                v < 0.40f + 0.08f * (1 - std::abs(u - 0.24f) / 0.08f))
                color = {0.35f, 0.18f, 0.12f};
            auto* pixel = &texture->pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Adding 0.5 rounds to nearest instead of down: 0.16 becomes 40.8, stored as 41.
            pixel[0] = static_cast<std::uint8_t>(std::clamp(color.r, 0.0f, 1.0f) * 255 + 0.5f);
            pixel[1] = static_cast<std::uint8_t>(std::clamp(color.g, 0.0f, 1.0f) * 255 + 0.5f);
            pixel[2] = static_cast<std::uint8_t>(std::clamp(color.b, 0.0f, 1.0f) * 255 + 0.5f);
            pixel[3] = 255;
        }
    }
    return texture;
}

void AddPlaceholders(Engine::AssetLibrary& library) {
    for (Tone tone : {Tone::Lift, Tone::Drop, Tone::Win, Tone::Star, Tone::MusicLoop}) {
        library.Add(MakeTone(tone));
    }
    library.Add(MakeTestPicture());
}

}  // namespace Frontend
