#pragma once
// Sound output: a small software mixer, and the SDL2 device that pulls from
// it. Without a device the output stays silent but keeps answering, so the
// game behaves the same on a machine with no sound.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Frontend {

// Group volumes arrive as the settings sliders' values (0 to 100). Loudness
// follows the square of the value, which sounds even across the slider.
float GainForGroupValue(float value);

// Not thread-safe: the device output locks around every call.
class Mixer {
public:
    Mixer(int deviceRate, int channels);

    std::uint64_t Play(const Engine::AudioClip& clip, float volume, bool loop,
                       const std::string& group);
    void Stop(std::uint64_t voice);
    void SetMuted(std::uint64_t voice, bool muted);
    void SetGroupVolume(const std::string& group, float value);
    float GroupGain(const std::string& group) const;

    // Fills `frames` interleaved frames; finished one-shot voices go away.
    void Mix(float* out, int frames);
    size_t VoiceCount() const { return voices_.size(); }
    int Channels() const { return channels_; }

private:
    struct Voice {
        std::uint64_t id;
        std::shared_ptr<const std::vector<float>> samples;
        // A streamed clip: its samples are read from the stream a block at
        // a time into `window`, which starts at sample `windowStart`.
        std::function<std::unique_ptr<Engine::AudioStream>()> openStream;
        std::unique_ptr<Engine::AudioStream> stream;
        std::vector<float> window;
        std::int64_t windowStart = 0;
        float firstSample = 0;
        std::int64_t length = 0;
        double position = 0;  // in source samples
        double step = 1;      // source samples per device frame
        float volume = 1;
        bool loop = false;
        bool muted = false;  // still advances, so unmuting resumes in time
        std::string group;
    };

    // Samples a streamed voice reads at once: 32 ms of 32 kHz music, composed
    // in well under a millisecond, inside the device's pull.
    static constexpr size_t kStreamBlock = 1024;
    // Sample `index` (< length) of the voice; a stream reads ahead as needed.
    static float SampleAt(Voice& voice, std::int64_t index);

    int deviceRate_;
    int channels_;
    std::uint64_t nextId_ = 1;
    std::vector<Voice> voices_;
    std::map<std::string, float> groupGains_;
};

class SdlAudioOutput final : public Engine::AudioOutput {
public:
    // Opens the default device of the first driver that has one, quietly;
    // without any the output is silent.
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool HasDevice() const { return device_ != 0; }
    // Which device opened, or why none did.
    const std::string& Description() const { return description_; }

    std::uint64_t Play(const Engine::AudioClip& clip, float volume, bool loop,
                       const std::string& group) override;
    void Stop(std::uint64_t voice) override;
    void SetMuted(std::uint64_t voice, bool muted) override;
    void SetGroupVolume(const std::string& group, float value) override;
    // SDL's "dummy" driver throws the sound away.
    bool IsAudible() const override { return HasDevice() && !dummyDriver_; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    bool ownsDriver_ = false;
    std::unique_ptr<Mixer> mixer_;
    std::uint64_t silentVoices_ = 0;
    std::string description_;
    bool dummyDriver_ = false;
};

}  // namespace Frontend
