/*
 * Plays game audio through the browser in Emscripten builds. Clips with ready samples are handed
 * to the page whole, while clips that open a stream get a mixer of their own, which the page
 * drains block by block by calling back into ringfolio_audio_render. Both sides name a voice by
 * the same id. If opening audio yields no positive rate, calls to the page are skipped and Play
 * still returns ids.
 */
#ifdef __EMSCRIPTEN__
#include "frontend/web_audio.h"

#include <emscripten.h>

#include <algorithm>

// The page's side of these lives in web/page.js (Module.ringfolioAudio).
// clang-format off
EM_JS(int, ringfolio_audio_open, (), { return Module.ringfolioAudio.open(); });
EM_JS(void, ringfolio_audio_close, (), { Module.ringfolioAudio.close(); });
// `samples` is a byte address, so it is shifted by 2 to index 4-byte floats: address 4096 becomes
// index 1024. The subarray is a view of the program's memory, not a copy.
EM_JS(void, ringfolio_audio_play, (double voice, const float* samples, int count, int rate, float volume,
                                   int loop, const char* group), {
    Module.ringfolioAudio.play(voice, HEAPF32.subarray(samples >> 2, (samples >> 2) + count), rate, volume,
                               loop !== 0, UTF8ToString(group));
});
EM_JS(void, ringfolio_audio_stream, (double voice, float volume, const char* group),
      { Module.ringfolioAudio.stream(voice, volume, UTF8ToString(group)); });
EM_JS(void, ringfolio_audio_stop, (double voice), { Module.ringfolioAudio.stop(voice); });
EM_JS(void, ringfolio_audio_mute, (double voice, int muted), { Module.ringfolioAudio.mute(voice, muted !== 0); });
EM_JS(void, ringfolio_audio_group, (const char* group, float gain),
      { Module.ringfolioAudio.group(UTF8ToString(group), gain); });
// clang-format on

namespace Frontend {
namespace {

// The page's callback carries only a voice id, so it finds the output object here.
WebAudioOutput* openOutput = nullptr;

}  // namespace

WebAudioOutput::WebAudioOutput() : rate_(ringfolio_audio_open()) {
    description_ = rate_ > 0 ? "audio: Web Audio, " + std::to_string(rate_) + " Hz"
                             : "no Web Audio in this browser, playing silently";
    openOutput = this;
}

WebAudioOutput::~WebAudioOutput() {
    // An output built later may have taken the slot, and must keep it when an older one goes.
    if (openOutput == this) openOutput = nullptr;
    if (rate_ > 0) ringfolio_audio_close();
}

std::uint64_t WebAudioOutput::Play(const Engine::AudioClip& clip, float volume, bool loop,
                                   const std::string& group) {
    const std::uint64_t voice = nextId_++;
    if (rate_ <= 0 || clip.sampleRate <= 0) return voice;
    volume = std::max(0.0f, volume);
    if (clip.openStream) {
        auto mixer = std::make_unique<Mixer>(rate_, 1);
        // Mixed at volume 1 with an empty group, because the voice's volume and group go to the
        // page instead.
        mixer->Play(clip, 1, loop, {});
        if (mixer->VoiceCount() == 0) return voice;
        // Stored before the page is told, or its immediate request would find no such voice.
        streams_[voice] = std::move(mixer);
        // The page asks for the first second at once (Render).
        ringfolio_audio_stream(static_cast<double>(voice), volume, group.c_str());
        return voice;
    }
    // A clip whose samples are not made yet is silent, as in the mixer.
    if (clip.samples.empty()) return voice;
    ringfolio_audio_play(static_cast<double>(voice), clip.samples.data(),
                         static_cast<int>(clip.samples.size()), clip.sampleRate, volume,
                         loop ? 1 : 0, group.c_str());
    return voice;
}

void WebAudioOutput::Stop(std::uint64_t voice) {
    if (rate_ <= 0) return;
    streams_.erase(voice);
    ringfolio_audio_stop(static_cast<double>(voice));
}

void WebAudioOutput::SetMuted(std::uint64_t voice, bool muted) {
    if (rate_ > 0) ringfolio_audio_mute(static_cast<double>(voice), muted ? 1 : 0);
}

void WebAudioOutput::SetGroupVolume(const std::string& group, float value) {
    if (rate_ > 0) ringfolio_audio_group(group.c_str(), GainForGroupValue(value));
}

// The block lives in one buffer shared by all streams, so the pointer holds only until the next
// call.
const float* WebAudioOutput::Render(std::uint64_t voice, int frames) {
    const auto found = streams_.find(voice);
    if (found == streams_.end() || frames <= 0) return nullptr;
    Mixer& mixer = *found->second;
    // A one-shot stream that ended in the last block is gone now.
    if (mixer.VoiceCount() == 0) {
        streams_.erase(found);
        return nullptr;
    }
    rendered_.resize(static_cast<size_t>(frames));
    mixer.Mix(rendered_.data(), frames);
    return rendered_.data();
}

}  // namespace Frontend

// From the page: the next block of a streamed voice, or null once it ended.
extern "C" EMSCRIPTEN_KEEPALIVE const float* ringfolio_audio_render(double voice, int frames) {
    // A late request from the page after the output is destroyed gets null, the same answer as an
    // ended voice.
    if (Frontend::openOutput == nullptr) return nullptr;
    return Frontend::openOutput->Render(static_cast<std::uint64_t>(voice), frames);
}
#endif
