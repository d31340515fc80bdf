/*
 * Checks the settings screen's behaviours against sliders, a dropdown and in-memory stores. A test
 * may first fill the preferences, mixer or quality level; `Load` then builds the widgets, binds
 * their listeners and runs one frame for the start hooks. After that a change to a widget travels
 * through its listener to the manager or the buttons, and the test reads the result from the
 * runtime.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "progress/keys.h"
#include "services/settings_buttons.h"
#include "services/settings_manager.h"

using Engine::HeadlessRunner;
using Kelvaro::SettingsButtons;
using Kelvaro::SettingsManager;
namespace Keys = Kelvaro::Keys;

namespace {

// The slider's range and the value it holds before the start hook runs. When the hook sets that
// same value again, no change action follows.
struct SliderSetup {
    float low = 0, high = 100, before = 0;
};

// The settings behaviours on one object with their widgets, bound as the
// settings screen binds them. The store is filled before the scene starts.
struct Settings {
    HeadlessRunner runner;
    SettingsManager* manager = nullptr;
    SettingsButtons* buttons = nullptr;
    Engine::Slider* sensitivity = nullptr;
    Engine::Slider* sound = nullptr;
    Engine::Slider* music = nullptr;
    Engine::Text* readOut = nullptr;
    Engine::Dropdown* dropdown = nullptr;
    std::vector<std::string> opened;

    Engine::Runtime& Runtime() { return runner.runtime; }

    // Kept apart from construction so that a test can prepare the runtime first. The scene lambda
    // refers to these parameters, so the scene may be loaded only within this call.
    void Load(SliderSetup sensitivitySetup = {0, 1, 0}, SliderSetup soundSetup = {},
              SliderSetup musicSetup = {}) {
        Runtime().urlOpener = [this](const std::string& address) { opened.push_back(address); };
        Runtime().RegisterScene(0, [&](Engine::Scene& scene) {
            Engine::GameObject& object = scene.CreateObject("Settings");
            auto slider = [&](const char* name, SliderSetup setup) {
                auto& made = object.AddChild(name).AddComponent<Engine::Slider>();
                // Widens the range to take in `before`, so that a value outside the final range
                // can still be set. With {80, 100, 0} the range is 0 to 100 for the `SetValue` and
                // 80 to 100 afterwards. No listener is attached yet, so this starts no change
                // action.
                made.minValue = std::min(setup.low, setup.before);
                made.maxValue = std::max(setup.high, setup.before);
                made.SetValue(setup.before);
                made.minValue = setup.low;
                made.maxValue = setup.high;
                return &made;
            };
            sensitivity = slider("Sensitivity", sensitivitySetup);
            sound = slider("Sound", soundSetup);
            music = slider("Music", musicSetup);
            readOut = &object.AddChild("ReadOut").AddComponent<Engine::Text>();
            dropdown = &object.AddChild("Quality").AddComponent<Engine::Dropdown>();
            dropdown->options = {"Low", "Medium", "High"};

            manager = &object.AddComponent<SettingsManager>();
            manager->cameraSensitivitySlider = sensitivity;
            manager->cameraSensitivityText = readOut;
            manager->soundVolumeSlider = sound;
            manager->musicVolumeSlider = music;
            // The listeners ignore the value they are given and call the manager, which has the
            // slider itself. They are bound before the first frame, so what the start hook puts
            // into a slider passes through them too.
            sensitivity->AddListener([this](float) { manager->SetSensitivity(); });
            sound->AddListener([this](float) { manager->SetSoundVolume(); });
            music->AddListener([this](float) { manager->SetMusicVolume(); });

            buttons = &object.AddComponent<SettingsButtons>();
            buttons->qualityLevels = Runtime().quality.levels;
            buttons->dropDown = dropdown;
            dropdown->AddListener([this](int level) { buttons->SetQuality(level); });
        });
        Runtime().LoadSceneNow(0);
        runner.Frames(1);
    }

    // Searches the entries instead of asking for a value with a fallback, so a missing key cannot
    // pass for a stored number. A key held as another type counts as not stored.
    std::optional<float> Stored(const std::string& key) {
        for (const auto& entry : Runtime().Prefs().Entries()) {
            if (entry.key == key && entry.type == Engine::PreferencesStore::ValueType::Float) {
                return entry.floatValue;
            }
        }
        return std::nullopt;
    }
};

}  // namespace

TEST(Settings, WithNoKeysTheDefaultsReachTheSlidersAndThroughThemTheMixerButAreNotStored) {
    Settings fixture;
    fixture.Load();
    EXPECT_EQ(fixture.readOut->text, "0.100");
    EXPECT_FLOAT_EQ(fixture.sensitivity->Value(), 0.1f);
    EXPECT_FLOAT_EQ(fixture.sound->Value(), 100);
    EXPECT_FLOAT_EQ(fixture.music->Value(), 75);
    // The sliders stood at 0, so each change action ran.
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Sound"), 100.0f);
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Music"), 75.0f);
    // Stored only once the player moves a slider: the camera turns with its
    // own default until then.
    EXPECT_EQ(fixture.Stored(Keys::SoundVolume()), std::nullopt);
    EXPECT_EQ(fixture.Stored(Keys::MusicVolume()), std::nullopt);
    EXPECT_EQ(fixture.Stored(Keys::CameraSensitivity()), std::nullopt);
    // Broader than the three checks above: an entry under another key or of another type would
    // fail here as well.
    EXPECT_TRUE(fixture.Runtime().Prefs().Entries().empty());
}

TEST(Settings, EachDefaultIsLimitedByItsSlidersOwnRange) {
    Settings fixture;
    // The defaults 0.1, 100 and 75 fall outside these ranges and become 0.2, 50 and 80. Each
    // slider starts at some other value, so its change action runs and the mixer hears of the
    // limited volume.
    fixture.Load({0.2f, 1, 0.5f}, {0, 50, 10}, {80, 100, 90});
    EXPECT_FLOAT_EQ(fixture.sensitivity->Value(), 0.2f);
    EXPECT_EQ(fixture.readOut->text, "0.200");
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Sound"), 50.0f);
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Music"), 80.0f);
    EXPECT_TRUE(fixture.Runtime().Prefs().Entries().empty());
}

TEST(Settings, TheStartHookItselfNeitherSetsTheMixerNorWrites) {
    Settings fixture;
    // 42 and 43 differ from the stored 30 and 0, so any write to the mixer during start would
    // show.
    fixture.Runtime().mixer.SetFloat("Sound", 42);
    fixture.Runtime().mixer.SetFloat("Music", 43);
    fixture.Runtime().Prefs().SetFloat(Keys::SoundVolume(), 30);
    // A stored 0 is a real choice of silence. If it were taken for a missing key, the music would
    // come back at its default of 75.
    fixture.Runtime().Prefs().SetFloat(Keys::MusicVolume(), 0);
    // The sliders already hold the stored values, so no change action runs.
    fixture.Load({0, 1, 0.1f}, {0, 100, 30}, {0, 100, 0});
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Sound"), 42.0f);
    EXPECT_EQ(fixture.Runtime().mixer.GetFloat("Music"), 43.0f);
    EXPECT_EQ(fixture.Stored(Keys::CameraSensitivity()), std::nullopt);
    EXPECT_EQ(fixture.manager->soundVolume, 30);
    EXPECT_EQ(fixture.manager->musicVolume, 0);
    // The sensitivity slider already stood at its default of 0.1, so its change action did not run
    // and the start hook must have written this text itself.
    EXPECT_EQ(fixture.readOut->text, "0.100");
}

TEST(Settings, MovingAVolumeSliderSetsItsMixerParameterAndStoresTheSameValue) {
    // Names the slider by a pointer to member, since each pass of the loop builds a fixture of its
    // own.
    struct Case {
        const char* parameter;
        std::string key;
        Engine::Slider* Settings::*slider;
    };
    for (const Case& c : {Case{"Sound", Keys::SoundVolume(), &Settings::sound},
                          Case{"Music", Keys::MusicVolume(), &Settings::music}}) {
        Settings fixture;
        fixture.Load();
        (fixture.*c.slider)->SetValue(33.25f);
        // 33.25 has an exact float form, so the mixer and the store can be compared with it
        // without a tolerance.
        EXPECT_EQ(fixture.Runtime().mixer.GetFloat(c.parameter), 33.25f) << c.parameter;
        EXPECT_EQ(fixture.Stored(c.key), 33.25f) << c.parameter;
    }
}

TEST(Settings, TheSensitivitySliderStoresItsValueAndShowsThreeDecimals) {
    Settings fixture;
    fixture.Load();
    fixture.sensitivity->SetValue(1);
    EXPECT_EQ(fixture.readOut->text, "1.000");
    EXPECT_EQ(fixture.Stored(Keys::CameraSensitivity()), 1.0f);
    // 0.0125 lies between two three-decimal values; as a float it is slightly above the middle, so
    // it shows as 0.013.
    for (auto [value, text] :
         {std::pair{0.0f, "0.000"}, {0.1f, "0.100"}, {0.0125f, "0.013"}, {12.5f, "12.500"}}) {
        EXPECT_EQ(SettingsManager::SensitivityText(value), text);
    }
}

TEST(Settings, TheDropdownShowsTheQualityLevelAndAChoiceSetsLevelAndRenderSettings) {
    Settings fixture;
    // Set before the load, so the dropdown has to pick up the current level at start.
    fixture.Runtime().quality.SetLevel(1);
    fixture.Load();
    EXPECT_EQ(fixture.dropdown->Value(), 1);
    // Begins away from the current level 1, so each of the three choices is a real change.
    for (int level : {0, 2, 1}) {
        fixture.dropdown->SetValue(level);
        EXPECT_EQ(fixture.Runtime().quality.Level(), level);
        EXPECT_EQ(fixture.Runtime().quality.activeRenderSettings,
                  fixture.Runtime().quality.levels[static_cast<size_t>(level)]);
    }
    // An entry of its own replaces what the level brought.
    auto custom = std::make_shared<Engine::RenderSettings>();
    fixture.buttons->qualityLevels[0] = custom;
    fixture.buttons->SetQuality(0);
    EXPECT_EQ(fixture.Runtime().quality.activeRenderSettings, custom);
    // An option without an entry changes the level and keeps its settings.
    fixture.buttons->qualityLevels.resize(1);
    // Only index 0 is left, so level 2 lies past the end of the list and the lookup has to check
    // its bounds. The custom settings from the step before must give way to those of level 2.
    fixture.buttons->SetQuality(2);
    EXPECT_EQ(fixture.Runtime().quality.Level(), 2);
    EXPECT_EQ(fixture.Runtime().quality.activeRenderSettings, fixture.Runtime().quality.levels[2]);
}

TEST(Settings, PageButtonsOpenOnlyAllowedAddresses) {
    Settings fixture;
    fixture.Runtime().allowedHosts = {"maker.example", "store.example"};
    fixture.Load();
    fixture.buttons->aboutAddress = "https://maker.example/about/";
    // The host is on the allowed list, so the plain `http` scheme is the only reason for refusing
    // this address.
    fixture.buttons->privacyPolicyAddress = "http://maker.example/privacy/";
    fixture.buttons->rateAddress = "https://store.example/store/apps/details?id=a.b";
    // Clears the lines logged while loading, so a refusal found below belongs to the three page
    // buttons.
    fixture.Runtime().log.TakeLines();
    fixture.buttons->AboutUs();
    fixture.buttons->PrivacyPolicy();
    fixture.buttons->Rate();
    EXPECT_EQ(fixture.opened,
              (std::vector<std::string>{"https://maker.example/about/",
                                        "https://store.example/store/apps/details?id=a.b"}));
    bool refusalLogged = false;
    // Other lines may be logged as well; one at error level that contains the refused address is
    // enough.
    for (const auto& line : fixture.Runtime().log.TakeLines()) {
        refusalLogged =
            refusalLogged || (line.level == Engine::Log::Level::Error &&
                              line.text.find("http://maker.example/privacy/") != std::string::npos);
    }
    EXPECT_TRUE(refusalLogged);
}
