#include "frontend/audio.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Frontend {

// A slider at 50 gives 0.5 * 0.5 = 0.25, and one at 10 gives 0.01. Values above 100 count as 100,
// so a group can only lower a voice's volume.
float GainForGroupValue(float value) {
    if (!(value > 0)) return 0;  // also NaN
    const float linear = std::min(value, 100.0f) / 100.0f;
    return linear * linear;
}

// Both values are raised to at least 1: Play divides by the rate, and the device callback divides
// by the channel count.
Mixer::Mixer(int deviceRate, int channels)
    : deviceRate_(std::max(1, deviceRate)), channels_(std::max(1, channels)) {}

std::uint64_t Mixer::Play(const Engine::AudioClip& clip, float volume, bool loop,
                          const std::string& group) {
    Voice voice;
    voice.id = nextId_++;
    // A clip's own samples only: one whose samples are not made yet is silent here.
    const std::int64_t length =
        clip.openStream ? clip.streamLength : static_cast<std::int64_t>(clip.samples.size());
    if (length <= 0 || clip.sampleRate <= 0) return voice.id;
    if (clip.openStream) {
        voice.openStream = clip.openStream;
        voice.stream = clip.openStream();
        if (!voice.stream) return voice.id;
    } else {
        // The clip may die while it plays; the voice keeps its own copy.
        voice.samples = std::make_shared<const std::vector<float>>(clip.samples);
    }
    voice.length = length;
    voice.step = static_cast<double>(clip.sampleRate) / deviceRate_;
    voice.volume = std::max(0.0f, volume);
    voice.loop = loop;
    voice.group = group;
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

float Mixer::SampleAt(Voice& voice, std::int64_t index) {
    if (!voice.stream) return (*voice.samples)[static_cast<size_t>(index)];
    if (index < voice.windowStart) {
        // Only a loop goes back: it plays the stream again from the start.
        voice.stream = voice.openStream();
        voice.window.clear();
        voice.windowStart = 0;
    }
    // Reads move forward, a frame's two samples at a time: what lies before
    // the sample ahead of `index` goes, then the next block is read (the
    // stream's position is always the window's end).
    while (index >= voice.windowStart + static_cast<std::int64_t>(voice.window.size())) {
        const std::int64_t windowEnd =
            voice.windowStart + static_cast<std::int64_t>(voice.window.size());
        const auto keep = static_cast<size_t>(std::clamp<std::int64_t>(
            windowEnd - (index - 1), 0, static_cast<std::int64_t>(voice.window.size())));
        voice.window.erase(voice.window.begin(),
                           voice.window.end() - static_cast<std::ptrdiff_t>(keep));
        voice.windowStart = windowEnd - static_cast<std::int64_t>(keep);
        voice.window.resize(keep + kStreamBlock);
        voice.stream->Read(voice.window.data() + keep, kStreamBlock);
        if (voice.windowStart == 0) voice.firstSample = voice.window[0];
    }
    return voice.window[static_cast<size_t>(index - voice.windowStart)];
}

void Mixer::Stop(std::uint64_t voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::SetMuted(std::uint64_t voice, bool muted) {
    for (Voice& v : voices_) {
        if (v.id == voice) v.muted = muted;
    }
}

void Mixer::SetGroupVolume(const std::string& group, float value) {
    groupGains_[group] = GainForGroupValue(value);
}

// A group that was never set plays at full volume. Mix asks again on each call, so a change also
// reaches voices already playing.
float Mixer::GroupGain(const std::string& group) const {
    auto found = groupGains_.find(group);
    return found == groupGains_.end() ? 1.0f : found->second;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * channels_, 0.0f);
    for (Voice& voice : voices_) {
        const auto length = static_cast<double>(voice.length);
        const float gain = voice.muted ? 0.0f : voice.volume * GroupGain(voice.group);
        for (int frame = 0; frame < frames; ++frame) {
            if (voice.position >= length) {
                if (!voice.loop) break;
                voice.position = std::fmod(voice.position, length);
            }
            // Linear interpolation; the wrap keeps loops seamless.
            const auto index = static_cast<std::int64_t>(voice.position);
            const auto fraction = static_cast<float>(voice.position - static_cast<double>(index));
            const std::int64_t next =
                index + 1 < voice.length ? index + 1 : (voice.loop ? 0 : index);
            const float here = SampleAt(voice, index);
            // A stream is not read backwards: its first sample is kept for the wrap.
            const float ahead =
                next < index && voice.stream ? voice.firstSample : SampleAt(voice, next);
            const float sample = here + (ahead - here) * fraction;
            if (gain > 0) {
                for (int channel = 0; channel < channels_; ++channel) {
                    out[frame * channels_ + channel] += sample * gain;
                }
            }
            voice.position += voice.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.length);
    });
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels_; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

namespace {

// Audio libraries (ALSA above all) print their own complaints while SDL
// probes for a device; the game says what happened in one line instead.
class StderrSilenced {
public:
    // Redirects stderr for the whole process, so other threads' messages are lost too until the
    // destructor restores it. If dup fails there would be nothing to restore from, and stderr is
    // left alone.
    StderrSilenced() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~StderrSilenced() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same descriptor twice.
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_;
};

// The drivers to try, best first: the one asked for in SDL_AUDIODRIVER, or
// every real driver SDL was built with (never the file-writing "disk" or the
// silent "dummy" unless asked for).
std::vector<std::string> DriversToTry() {
    if (const char* asked = std::getenv("SDL_AUDIODRIVER"); asked && *asked) return {asked};
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name != "disk" && name != "dummy") drivers.push_back(name);
    }
    return drivers;
}

}  // namespace

SdlAudioOutput::SdlAudioOutput() {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    std::string failures;
    {
        StderrSilenced quiet;
        for (const std::string& driver : DriversToTry()) {
            if (SDL_AudioInit(driver.c_str()) != 0) continue;
            device_ = SDL_OpenAudioDevice(
                nullptr, 0, &want, &got,
                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
            if (device_ != 0) break;
            failures += (failures.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
            SDL_AudioQuit();
        }
    }
    if (device_ == 0) {
        description_ = "no sound device, playing silently" +
                       (failures.empty() ? std::string() : " (" + failures + ")");
        return;
    }
    ownsDriver_ = true;
    mixer_ = std::make_unique<Mixer>(got.freq, got.channels);
    dummyDriver_ = std::string(SDL_GetCurrentAudioDriver()) == "dummy";
    description_ = std::string("audio: ") + SDL_GetCurrentAudioDriver() + ", " +
                   std::to_string(got.freq) + " Hz, " + std::to_string(got.channels) + " ch";
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing the device ends the callbacks, so nothing uses mixer_ when it is destroyed after
    // this body.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (ownsDriver_) SDL_AudioQuit();
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto& output = *static_cast<SdlAudioOutput*>(self);
    // For stereo, 8192 bytes are 8192 / (4 * 2) = 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * output.mixer_->Channels());
    output.mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

std::uint64_t SdlAudioOutput::Play(const Engine::AudioClip& clip, float volume, bool loop,
                                   const std::string& group) {
    if (!mixer_) return ++silentVoices_;
    // Nothing would hear streamed music on the dummy driver: nothing composes it.
    static const Engine::AudioClip kNothing;
    const Engine::AudioClip& played = !IsAudible() && clip.openStream ? kNothing : clip;
    // The mixer copies the samples or opens the stream under this lock, so a pull that comes
    // meanwhile waits for it.
    SDL_LockAudioDevice(device_);
    const std::uint64_t voice = mixer_->Play(played, volume, loop, group);
    SDL_UnlockAudioDevice(device_);
    return voice;
}

void SdlAudioOutput::Stop(std::uint64_t voice) {
    if (!mixer_) return;
    SDL_LockAudioDevice(device_);
    mixer_->Stop(voice);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetMuted(std::uint64_t voice, bool muted) {
    if (!mixer_) return;
    SDL_LockAudioDevice(device_);
    mixer_->SetMuted(voice, muted);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioOutput::SetGroupVolume(const std::string& group, float value) {
    if (!mixer_) return;
    SDL_LockAudioDevice(device_);
    mixer_->SetGroupVolume(group, value);
    SDL_UnlockAudioDevice(device_);
}

}  // namespace Frontend
