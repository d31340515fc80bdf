/*
 * Checks the mixer by pulling frames from it and comparing the samples, with no sound device
 * involved. Clips are short constants or ramps at low rates, so the expected output can be worked
 * out by hand. A stream that hands out held samples stands in for streamed audio and is compared
 * with the same clip held whole. The last test makes the calls on the SDL output itself.
 */
#include "frontend/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Frontend {
namespace {

// At the default rate of 100 one clip sample fills one frame of a mixer that also runs at 100, so
// no resampling blurs the values.
Engine::AudioClip Constant(float value, int samples, int rate = 100) {
    Engine::AudioClip clip;
    clip.sampleRate = rate;
    clip.samples.assign(static_cast<size_t>(samples), value);
    return clip;
}

// Returns frames times channels samples and moves the mixer on by that many frames, so successive
// calls hear successive parts of a clip.
std::vector<float> Pull(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * mixer.Channels());
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(GroupGain, FollowsTheSliderValueSquaredWithinItsRange) {
    struct Case {
        float value, gain;
    };
    // The value is limited to 0 to 100, taken as a fraction and squared: 50 gives 0.5 * 0.5 =
    // 0.25. NaN counts as silence.
    for (const Case& c : {Case{100, 1}, Case{50, 0.25f}, Case{0, 0}, Case{-20, 0}, Case{250, 1},
                          Case{std::nanf(""), 0}}) {
        EXPECT_FLOAT_EQ(GainForGroupValue(c.value), c.gain) << "value " << c.value;
    }
}

TEST(Mixer, OneShotPlaysOnceThenLeaves) {
    Mixer mixer(100, 1);
    mixer.Play(Constant(0.5f, 10), 1, false, "Sound");
    const auto out = Pull(mixer, 20);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(out[i], 0.5f) << i;
    for (int i = 10; i < 20; ++i) EXPECT_FLOAT_EQ(out[i], 0) << i;
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(Mixer, LoopKeepsPlayingUntilStopped) {
    Mixer mixer(100, 2);
    const auto voice = mixer.Play(Constant(0.25f, 7), 1, true, "Music");
    // 50 frames run the 7-sample clip round seven times and one sample further, so a gap at any
    // seam would show.
    const auto out = Pull(mixer, 50);
    for (float sample : out) EXPECT_FLOAT_EQ(sample, 0.25f);
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    mixer.Stop(voice);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    for (float sample : Pull(mixer, 5)) EXPECT_FLOAT_EQ(sample, 0);
}

// The same samples handed out by a stream, in whatever blocks are asked for.
struct HeldStream final : Engine::AudioStream {
    std::vector<float> samples;
    std::size_t at = 0;
    // Carries on from where the last call stopped and fills with zeros past the end.
    void Read(float* out, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i, ++at)
            out[i] = at < samples.size() ? samples[at] : 0.0f;
    }
};

Engine::AudioClip Streamed(const Engine::AudioClip& held, int* opened) {
    Engine::AudioClip clip;
    clip.sampleRate = held.sampleRate;
    clip.streamLength = static_cast<std::int64_t>(held.samples.size());
    // The closure keeps its own copy of the samples, so a newly opened stream starts from the
    // beginning. The counter is only pointed to and must outlive the clip.
    clip.openStream = [samples = held.samples, opened] {
        ++*opened;
        auto stream = std::make_unique<HeldStream>();
        stream->samples = samples;
        return stream;
    };
    return clip;
}

TEST(Mixer, AStreamedClipSoundsAsTheSameSamplesHeldWhole) {
    // Longer than a few of the stream's blocks, resampled from 32 kHz to 48 kHz.
    Engine::AudioClip held;
    held.sampleRate = 32000;
    for (int i = 0; i < 5000; ++i)
        held.samples.push_back(std::sin(static_cast<float>(i) * 0.01f) * 0.5f);
    for (bool loop : {false, true}) {
        int opened = 0;
        // 5000 samples at 32 kHz last 7500 frames at 48 kHz. The buffers below add up to 9130, so
        // the loop goes round once and the one-shot ends.
        Mixer whole(48000, 2), streamed(48000, 2);
        whole.Play(held, 0.8f, loop, "Music");
        streamed.Play(Streamed(held, &opened), 0.8f, loop, "Music");
        EXPECT_EQ(opened, 1);
        // Uneven device buffers, past the end (and, looping, round again).
        for (int frames : {1, 700, 1024, 333, 2048, 4000, 1024}) {
            EXPECT_EQ(Pull(streamed, frames), Pull(whole, frames))
                << "loop " << loop << ", buffer " << frames;
        }
        EXPECT_EQ(streamed.VoiceCount(), loop ? 1u : 0u);
        EXPECT_EQ(opened, loop ? 2 : 1) << "a loop plays the stream again from its start";
    }
}

TEST(Mixer, GroupVolumeAndMuteScaleOnlyTheirVoices) {
    Mixer mixer(100, 1);
    const auto music = mixer.Play(Constant(0.4f, 100), 1, true, "Music");
    mixer.Play(Constant(0.2f, 100), 0.5f, true, "Sound");
    mixer.SetGroupVolume("Music", 50);  // gain 0.25
    // 0.4 * 0.25 from the music and 0.2 * 0.5 from the sound make 0.2. Muting the music leaves the
    // sound's 0.1.
    EXPECT_FLOAT_EQ(Pull(mixer, 1)[0], 0.4f * 0.25f + 0.2f * 0.5f);
    mixer.SetMuted(music, true);
    EXPECT_FLOAT_EQ(Pull(mixer, 1)[0], 0.1f);
    mixer.SetGroupVolume("Sound", 0);
    EXPECT_FLOAT_EQ(Pull(mixer, 1)[0], 0);
    mixer.SetMuted(music, false);
    // Again 0.1, but now from the music: its group gain outlasted the mute, and the sound group is
    // at 0.
    EXPECT_FLOAT_EQ(Pull(mixer, 1)[0], 0.1f);
}

TEST(Mixer, ResamplesToTheDeviceRateAndClipsTheSum) {
    Mixer mixer(200, 1);
    Engine::AudioClip ramp;
    ramp.sampleRate = 100;
    ramp.samples = {0, 1, 0, 0};
    mixer.Play(ramp, 1, false, "Sound");
    // The device runs at twice the clip's rate, so each output frame moves half a sample on.
    const auto out = Pull(mixer, 8);
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_FLOAT_EQ(out[1], 0.5f);  // halfway between the first two samples
    EXPECT_FLOAT_EQ(out[2], 1);
    EXPECT_FLOAT_EQ(out[3], 0.5f);

    Mixer loud(100, 1);
    loud.Play(Constant(0.8f, 10), 1, false, "Sound");
    loud.Play(Constant(0.8f, 10), 1, false, "Sound");
    // The two voices add up to 1.6, which is limited to 1.
    EXPECT_FLOAT_EQ(Pull(loud, 1)[0], 1);
}

TEST(Mixer, IgnoresEmptyClipsAndUnknownVoices) {
    Mixer mixer(100, 1);
    // An empty clip still gets an id of its own but adds no voice, even when asked to loop.
    const auto first = mixer.Play(Engine::AudioClip{}, 1, true, "Sound");
    const auto second = mixer.Play(Constant(0.1f, 3), 1, false, "Sound");
    EXPECT_NE(first, second);
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    // Ids that match no voice are ignored and leave the playing one in place.
    mixer.Stop(12345);
    mixer.SetMuted(12345, true);
    EXPECT_EQ(mixer.VoiceCount(), 1u);
}

// Under SDL_AUDIODRIVER=dummy, or with no sound hardware, the output must
// still take every call.
TEST(SdlAudioOutput, AnswersWithOrWithoutADevice) {
    SdlAudioOutput output;
    EXPECT_FALSE(output.Description().empty());
    const Engine::AudioClip clip = Constant(0.1f, 4410, 44100);
    const auto voice = output.Play(clip, 1, true, "Music");
    // The id must be nonzero even when no device could be opened.
    EXPECT_NE(voice, 0u);
    output.SetGroupVolume("Music", 40);
    output.SetMuted(voice, true);
    output.Stop(voice);
}

}  // namespace
}  // namespace Frontend
