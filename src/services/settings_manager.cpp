/*
 * Carries three stored settings between the preferences store, the sliders and the audio mixer. At
 * start each value is read from the store and put on its slider, whose change action leads back
 * into the matching setter; later moves by the player enter through the same setters. A setter
 * copies the slider's value to its field, applies it and hands it to Store.
 */
#include "services/settings_manager.h"

#include <cstdio>

#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

namespace {

constexpr float kDefaultSensitivity = 0.1f;
constexpr float kDefaultSoundVolume = 100;
constexpr float kDefaultMusicVolume = 75;

// An unset slider reads as 0, so a setter called without its slider applies 0, not the default.
float SliderValue(const Engine::Ref<Engine::Slider>& slider) {
    return slider ? slider->Value() : 0.0f;
}

}  // namespace

std::string SettingsManager::SensitivityText(float value) {
    // The largest float has 39 digits before the point; with sign, point, three decimals and the
    // terminator that makes 45 bytes. 0.1 gives "0.100".
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

Engine::AudioMixer& SettingsManager::Mixer() {
    return audioMixer != nullptr ? *audioMixer : GetRuntime().mixer;
}

void SettingsManager::OnStart() {
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    // A slider whose value changes here runs its change action, which
    // applies the value; nothing is written until the player moves one.
    showingStored_ = true;
    cameraSensitivity = prefs.GetFloat(Keys::CameraSensitivity(), kDefaultSensitivity);
    // Set here as well as in SetSensitivity, because a slider already at the stored value has no
    // change to report.
    if (cameraSensitivityText) cameraSensitivityText->text = SensitivityText(cameraSensitivity);
    if (cameraSensitivitySlider) cameraSensitivitySlider->SetValue(cameraSensitivity);

    soundVolume = prefs.GetFloat(Keys::SoundVolume(), kDefaultSoundVolume);
    if (soundVolumeSlider) soundVolumeSlider->SetValue(soundVolume);

    musicVolume = prefs.GetFloat(Keys::MusicVolume(), kDefaultMusicVolume);
    if (musicVolumeSlider) musicVolumeSlider->SetValue(musicVolume);
    // Cleared only after the last SetValue; left set, it would make Store drop the player's own
    // moves.
    showingStored_ = false;
}

void SettingsManager::Store(const std::string& key, float value) {
    if (!showingStored_) GetRuntime().Prefs().SetFloat(key, value);
}

void SettingsManager::SetSensitivity() {
    cameraSensitivity = SliderValue(cameraSensitivitySlider);
    if (cameraSensitivityText) cameraSensitivityText->text = SensitivityText(cameraSensitivity);
    Store(Keys::CameraSensitivity(), cameraSensitivity);
}

void SettingsManager::SetSoundVolume() {
    const float value = SliderValue(soundVolumeSlider);
    soundVolume = value;
    Mixer().SetFloat("Sound", value);  // a missing parameter is ignored
    Store(Keys::SoundVolume(), value);
}

void SettingsManager::SetMusicVolume() {
    const float value = SliderValue(musicVolumeSlider);
    musicVolume = value;
    Mixer().SetFloat("Music", value);
    Store(Keys::MusicVolume(), value);
}

void SettingsManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("cameraSensitivitySlider", cameraSensitivitySlider);
    visitor("cameraSensitivityText", cameraSensitivityText);
    visitor("soundVolumeSlider", soundVolumeSlider);
    visitor("musicVolumeSlider", musicVolumeSlider);
    visitor("cameraSensitivity", cameraSensitivity);
    visitor("soundVolume", soundVolume);
    visitor("musicVolume", musicVolume);
}

}  // namespace Kelvaro
