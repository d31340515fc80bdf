#pragma once
// Sound on the page (the web build only), through the browser's Web Audio
// rather than a processor node that wakes the page for every 21 ms of sound:
// a sound effect goes to the browser whole the moment it plays, and the
// music, composed here, is handed over a second at a time for the page to
// schedule back to back (web/page.js). Volumes, mutes and group gains are
// the browser's gain nodes, so they change at once, not a second late.

#ifdef __EMSCRIPTEN__
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/audio.h"
#include "platform/engine/engine.h"

namespace Frontend {

class WebAudioOutput final : public Engine::AudioOutput {
public:
    // Opens the page's audio; without Web Audio the output is silent.
    WebAudioOutput();
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    const std::string& Description() const { return description_; }

    std::uint64_t Play(const Engine::AudioClip& clip, float volume, bool loop,
                       const std::string& group) override;
    void Stop(std::uint64_t voice) override;
    void SetMuted(std::uint64_t voice, bool muted) override;
    void SetGroupVolume(const std::string& group, float value) override;
    bool IsAudible() const override { return rate_ > 0; }

    // The next `frames` mono frames of a streamed voice at the page's rate,
    // valid until the next call; null once it has ended (or was stopped).
    const float* Render(std::uint64_t voice, int frames);

private:
    int rate_ = 0;
    std::uint64_t nextId_ = 1;
    // One mixer per streamed voice, at full volume: the page applies its gain.
    std::map<std::uint64_t, std::unique_ptr<Mixer>> streams_;
    std::vector<float> rendered_;
    std::string description_;
};

}  // namespace Frontend
#endif
