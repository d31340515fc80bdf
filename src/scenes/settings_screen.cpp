#include "scenes/settings_screen.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "menu/menu_manager_puzzle.h"
#include "content/pages.h"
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
    object.AddComponent<Engine::UIRect>().rect = {kLeft, y, kWidth, Widgets::kMinControl};
    auto& slider = object.AddComponent<Engine::Slider>();
    slider.minValue = low;
    slider.maxValue = high;
    slider.wholeNumbers = wholeNumbers;
    return slider;
}

// While the browser has not promised to keep the site's data: that it may
// clear the progress, and that the installed game keeps it.
class StorageNote final : public Engine::ComponentOf<StorageNote, Engine::Behaviour> {
public:
    static const char* KindName() { return "StorageNote"; }
    Engine::Ref<GameObject> note;
    void OnEnable() override { OnFrame(); }
    void OnFrame() override {
        const bool show = GetRuntime().storageMayBeCleared;
        if (note && note->ActiveSelf() != show) note->SetActive(show);
    }
};

}  // namespace

GameObject& BuildSettingsScreen(GameObject& canvas, Kelvaro::MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, "SettingsScreen");
    Widgets::Label(screen, "Title", "Settings", {0, 120, Engine::kCanvasWidth, 140}, 96);

    // Each setting a caption with its value at the right and the control
    // under it, one after another down the screen.
    float y = 290;
    auto row = [&](const char* caption, const char* captionName, const char* valueName) -> Engine::Text& {
        Caption(screen, captionName, caption, y);
        Engine::Text& value = Widgets::Label(screen, valueName, "", {kLeft, y, kWidth, 80}, 52);
        value.alignment = Engine::Text::Align::Right;
        value.color = kCaptionColor;
        y += 90;
        return value;
    };
    auto slider = [&](const char* name, float low, float high, bool wholeNumbers) -> Engine::Slider& {
        Engine::Slider& made = Slider(screen, name, y, low, high, wholeNumbers);
        y += Widgets::kMinControl + 40;
        return made;
    };
    // Sensitivity: per-frame tilt of the board's camera (see CameraControl);
    // 0.1, the default, sits in the middle of the range.
    Engine::Text& readOut = row("Camera sensitivity", "SensitivityCaption", "SensitivityText");
    Engine::Slider& sensitivity = slider("SensitivitySlider", 0, 0.2f, false);
    // Volumes 0 to 100, whole steps: the defaults 100 and 75 are exact.
    Engine::Text& soundValue = row("Sound", "SoundCaption", "SoundText");
    Engine::Slider& sound = slider("SoundSlider", 0, 100, true);
    Engine::Text& musicValue = row("Music", "MusicCaption", "MusicText");
    Engine::Slider& music = slider("MusicSlider", 0, 100, true);

    Caption(screen, "QualityCaption", "Graphics quality", y);
    y += 90;
    GameObject& dropdownObject = screen.AddChild("QualityDropdown");
    dropdownObject.AddComponent<Engine::UIRect>().rect = {kLeft, y, kWidth, Widgets::kMinControl};
    auto& dropdown = dropdownObject.AddComponent<Engine::Dropdown>();
    y += Widgets::kMinControl + 60;

    Engine::Button& about = Widgets::TextButton(screen, "AboutButton", "About us", {kLeft, y, 440, Widgets::kMinControl});
    Engine::Button& privacy = Widgets::TextButton(screen, "PrivacyButton", "Privacy policy",
                                                  {kLeft + kWidth - 440, y, 440, Widgets::kMinControl});
    y += Widgets::kMinControl + 30;
    Engine::Button& rate = Widgets::TextButton(screen, "RateButton", "Rate the game",
                                               {kLeft + (kWidth - 600) / 2, y, 600, Widgets::kMinControl});
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1740, 360, 140});
    // Beside Back, so it never covers a control whatever the shape.
    GameObject& storageNote = screen.AddChild("StorageNote");
    storageNote.AddComponent<Engine::UIRect>().rect = {460, 1740, Engine::kCanvasWidth - 460 - 60, 140};
    for (const auto& [name, line, lineY] : {std::tuple{"Line0", "This browser may clear", 0.f},
                                            std::tuple{"Line1", "saved progress; installing", 46.f},
                                            std::tuple{"Line2", "the game keeps it.", 92.f}}) {
        Widgets::Label(storageNote, name, line, {0, lineY, Engine::kCanvasWidth - 460 - 60, 46}, 36).color =
            kCaptionColor;
    }
    storageNote.SetActive(false);
    screen.AddComponent<StorageNote>().note = &storageNote;
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"StorageNote", "BackButton"});
    Widgets::LandscapeColumns(
        screen, {{40, 940,
                  {{"Title"},
                   {"SensitivityCaption", "SensitivityText", "SensitivitySlider"},
                   {"SoundCaption", "SoundText", "SoundSlider"},
                   {"MusicCaption", "MusicText", "MusicSlider"},
                   {"StorageNote"}}},
                 {980, 900,
                  {{"QualityCaption", "QualityDropdown"},
                   {"AboutButton", "PrivacyButton"},
                   {"RateButton"},
                   {"BackButton"}}}});
    // The volumes read out as the sensitivity does.
    for (auto [volume, value] : {std::pair{&sound, &soundValue}, std::pair{&music, &musicValue}}) {
        Engine::Text* shown = value;
        volume->AddListener([shown](float level) { shown->text = std::to_string(static_cast<int>(std::lround(level))); });
    }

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
    soundValue.text = std::to_string(static_cast<int>(std::lround(sound.Value())));
    musicValue.text = std::to_string(static_cast<int>(std::lround(music.Value())));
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
    buttons.aboutAddress = pages.pages.about;
    buttons.privacyPolicyAddress = pages.pages.privacyPolicy;
    buttons.rateAddress = pages.pages.rate;
    about.AddListener([&buttons] { buttons.AboutUs(); });
    privacy.AddListener([&buttons] { buttons.PrivacyPolicy(); });
    rate.AddListener([&buttons] { buttons.Rate(); });
    return screen;
}

}  // namespace Scenes
