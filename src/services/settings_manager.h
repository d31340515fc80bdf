#pragma once
// The settings screen's sliders: camera sensitivity (with its read-out),
// sound and music volume. The store is the truth; the sliders' change
// actions apply and store every value.

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Engine {
class AudioMixer;
}

namespace Kelvaro {

class SettingsManager final : public Engine::ComponentOf<SettingsManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "SettingsManager"; }

    Engine::Ref<Engine::Slider> cameraSensitivitySlider;
    Engine::Ref<Engine::Text> cameraSensitivityText;
    Engine::Ref<Engine::Slider> soundVolumeSlider;
    Engine::Ref<Engine::Slider> musicVolumeSlider;
    // The game's mixer, with the parameters "Sound" and "Music"; none means
    // the runtime's own.
    Engine::AudioMixer* audioMixer = nullptr;
    float cameraSensitivity = 0;
    float soundVolume = 0;
    float musicVolume = 0;

    // Shows the stored values on the sliders; writes nothing itself.
    void OnStart() override;
    void SetSensitivity();
    void SetSoundVolume();
    void SetMusicVolume();

    // "0.000": three digits after the point.
    static std::string SensitivityText(float value);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    Engine::AudioMixer& Mixer();
    // Set while the start hook moves the sliders to the stored values: their
    // change actions apply them but store nothing, so a key only exists once
    // the player has moved its slider (the camera keeps its own default).
    bool showingStored_ = false;
    void Store(const std::string& key, float value);
};

}  // namespace Kelvaro
