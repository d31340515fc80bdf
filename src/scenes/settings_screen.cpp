#include "scenes/settings_screen.h"

#include "menu/menu_manager_puzzle.h"
#include "scenes/pages.h"
#include "scenes/widgets.h"
#include "services/settings_buttons.h"
#include "services/settings_manager.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Rect;

constexpr float kLeft = 90;
constexpr float kWidth = Engine::kCanvasWidth - 2 * kLeft;
constexpr Engine::Color kCaptionColor{0.25f, 0.27f, 0.32f, 1};

Engine::Text& Caption(GameObject& screen, const char* name, const char* text, float y) {
    Engine::Text& label = Widgets::Label(screen, name, text, {kLeft, y, kWidth, 80}, 52);
    label.alignment = Engine::Text::Align::Left;
    label.color = kCaptionColor;
    return label;
}

Engine::Slider& Slider(GameObject& screen, const char* name, float y, float low, float high,
                       bool wholeNumbers) {
    GameObject& object = screen.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = {kLeft, y, kWidth, 96};
    auto& slider = object.AddComponent<Engine::Slider>();
    slider.minValue = low;
    slider.maxValue = high;
    slider.wholeNumbers = wholeNumbers;
    return slider;
}

}  // namespace

GameObject& BuildSettingsScreen(GameObject& canvas, Kelvaro::MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, "SettingsScreen");
    Widgets::Label(screen, "Title", "Settings", {0, 120, Engine::kCanvasWidth, 140}, 96);

    // Sensitivity: per-frame tilt of the board's camera (see CameraControl);
    // 0.1, the default, sits in the middle of the range.
    Caption(screen, "SensitivityCaption", "Camera sensitivity", 330);
    Engine::Text& readOut = Widgets::Label(screen, "SensitivityText", "", {kLeft, 330, kWidth, 80}, 52);
    readOut.alignment = Engine::Text::Align::Right;
    Engine::Slider& sensitivity = Slider(screen, "SensitivitySlider", 420, 0, 0.2f, false);
    // Volumes 0 to 100, whole steps: the defaults 100 and 75 are exact.
    Caption(screen, "SoundCaption", "Sound", 570);
    Engine::Slider& sound = Slider(screen, "SoundSlider", 660, 0, 100, true);
    Caption(screen, "MusicCaption", "Music", 810);
    Engine::Slider& music = Slider(screen, "MusicSlider", 900, 0, 100, true);

    Caption(screen, "QualityCaption", "Graphics quality", 1050);
    GameObject& dropdownObject = screen.AddChild("QualityDropdown");
    dropdownObject.AddComponent<Engine::UIRect>().rect = {kLeft, 1140, kWidth, 110};
    auto& dropdown = dropdownObject.AddComponent<Engine::Dropdown>();

    Engine::Button& about = Widgets::TextButton(screen, "AboutButton", "About us", {kLeft, 1320, 440, 120});
    Engine::Button& privacy = Widgets::TextButton(screen, "PrivacyButton", "Privacy policy",
                                                  {kLeft + kWidth - 440, 1320, 440, 120});
    Engine::Button& rate = Widgets::TextButton(screen, "RateButton", "Rate the game",
                                               {kLeft + (kWidth - 600) / 2, 1480, 600, 120});
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1740, 360, 120});
    Widgets::AddButtonIcon(back, "back");
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});

    GameObject& settingsObject = canvas.AddChild("Settings");
    auto& settings = settingsObject.AddComponent<Kelvaro::SettingsManager>();
    settings.cameraSensitivitySlider = &sensitivity;
    settings.cameraSensitivityText = &readOut;
    settings.soundVolumeSlider = &sound;
    settings.musicVolumeSlider = &music;
    // Before the start hook the sliders stand where the mixer starts (100),
    // so a stored value that differs always reaches the mixer through the
    // slider's change action, and an equal one is already there.
    Engine::Runtime& runtime = canvas.GetRuntime();
    sound.SetValue(runtime.mixer.GetFloat("Sound").value_or(100));
    music.SetValue(runtime.mixer.GetFloat("Music").value_or(100));
    sensitivity.AddListener([&settings](float) { settings.SetSensitivity(); });
    sound.AddListener([&settings](float) { settings.SetSoundVolume(); });
    music.AddListener([&settings](float) { settings.SetMusicVolume(); });

    auto& buttons = settingsObject.AddComponent<Kelvaro::SettingsButtons>();
    buttons.qualityLevels = runtime.quality.levels;
    buttons.dropDown = &dropdown;
    dropdown.options = runtime.quality.names;
    dropdown.AddListener([&buttons](int level) { buttons.SetQuality(level); });
    const PageAddressesResult& pages = GamePages();
    if (!pages) runtime.log.Error(pages.error);
    buttons.aboutAddress = PageLocation(pages.pages.about);
    buttons.privacyPolicyAddress = PageLocation(pages.pages.privacyPolicy);
    buttons.rateAddress = pages.pages.rate;
    about.AddListener([&buttons] { buttons.AboutUs(); });
    privacy.AddListener([&buttons] { buttons.PrivacyPolicy(); });
    rate.AddListener([&buttons] { buttons.Rate(); });
    return screen;
}

}  // namespace Scenes
