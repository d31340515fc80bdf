/*
 * Builds the menu's settings screen out of widgets, and wires their change and press actions to
 * behaviours that apply the settings. BuildSettingsScreen lays out the portrait form from top to
 * bottom with a running y, then hands the remaining space to ProgressCodeRows and
 * AccessibilityPanel, which add their behaviours to the same settings object and their own
 * overlays, hidden at first. Widgets are found again by name when the landscape columns are set,
 * so those calls come after the widgets they list. The storage note and the progress code notice
 * share one place, and StorageNote decides from frame to frame whether the note may show there.
 */
#include "scenes/settings_screen.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "menu/menu_manager_puzzle.h"
#include "content/pages.h"
#include "scenes/widgets.h"
#include "services/accessibility.h"
#include "services/progress_code_buttons.h"
#include "services/settings_buttons.h"
#include "services/settings_manager.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Rect;

// The same 90 units stay free on both sides, so kLeft + kWidth is the right edge that
// right-aligned controls are measured from.
constexpr float kLeft = 90;
constexpr float kWidth = Engine::kCanvasWidth - 2 * kLeft;
constexpr Engine::Color kCaptionColor{0.25f, 0.27f, 0.32f, 1};

// The label spans the full column and is aligned left, which lets a right-aligned value share its
// band. It is returned so that a caller with a control on the same line can narrow it.
Engine::Text& Caption(GameObject& screen, const char* name, const char* text, float y) {
    Engine::Text& label =
        Widgets::Label(screen, name, text, {kLeft, y, kWidth, 80}, Widgets::kBodyText);
    label.alignment = Engine::Text::Align::Left;
    label.color = kCaptionColor;
    return label;
}

// Sets only the place, range and stepping. The starting value and the listeners are left to the
// caller, and so is moving y on.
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
    Engine::Ref<Engine::Text> yieldsTo;  // shares the note's place
    // Runs the frame check at once, so the note is already right when the screen appears instead
    // of one frame later.
    void OnEnable() override { OnFrame(); }
    void OnFrame() override {
        // An empty notice gives the place back to the note. With no notice set, the note depends
        // on the storage flag alone.
        const bool show =
            GetRuntime().storageMayBeCleared && !(yieldsTo && !yieldsTo->text.empty());
        // SetActive is called only when the state has to change, not on each frame.
        if (note && note->ActiveSelf() != show) note->SetActive(show);
    }
};

// Labels too long for the body size in a narrow button.
Engine::Button& WithSmallLabel(Engine::Button& button) {
    Widgets::CaptionOf(button).fontSize = Widgets::kCaptionText;
    return button;
}

// "Copy progress code" and "Restore from a code" under the page buttons, a
// notice beside Back, and the dialog that asks before a restore (or says
// why a code was refused) over the whole screen.
void ProgressCodeRows(GameObject& screen, GameObject& settingsObject, float y) {
    auto& codes = settingsObject.AddComponent<Kelvaro::ProgressCodeButtons>();
    // The listeners below hold this Ref and test it before use, so a press does nothing once the
    // behaviour is gone.
    Engine::Ref<Kelvaro::ProgressCodeButtons> owner = &codes;
    WithSmallLabel(Widgets::TextButton(screen, "CopyCodeButton", "Copy progress code",
                                       {kLeft, y, 440, Widgets::kMinControl}))
        .AddListener([owner] {
            if (owner) owner->CopyCode();
        });
    // Set back 440, its own width, from the column's right edge, so this button ends flush with
    // the sliders while the copy button starts flush at the left.
    WithSmallLabel(Widgets::TextButton(screen, "RestoreCodeButton", "Restore from a code",
                                       {kLeft + kWidth - 440, y, 440, Widgets::kMinControl}))
        .AddListener([owner] {
            if (owner) owner->RestoreFromCode();
        });
    // Where the storage note stands: a code's notice is the fresher news.
    Engine::Text& notice =
        Widgets::Label(screen, "CodeNotice", "", {460, 1740, Engine::kCanvasWidth - 460 - 60, 140},
                       Widgets::kCaptionText);
    notice.color = kCaptionColor;
    codes.notice = &notice;
    // The StorageNote must already be on the screen when this runs, which is why
    // BuildSettingsScreen adds it before calling here. Without this link the note and the notice
    // could be drawn over each other, since they have the same rectangle.
    if (auto* storageNote = screen.GetComponent<StorageNote>()) storageNote->yieldsTo = &notice;
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"CodeNotice"});

    // The dark colour at 0.6 alpha leaves the settings dimly visible behind the card.
    GameObject& dialog = Widgets::Screen(screen, "RestoreDialog", {0.05f, 0.06f, 0.08f, 0.6f});
    GameObject& card = dialog.AddChild("Card");
    card.AddComponent<Engine::UIRect>().rect = {90, 700, 900, 520};
    card.AddComponent<Engine::Image>().color = {0.99f, 0.97f, 0.93f, 1};
    codes.dialog = dialog;
    codes.dialogText =
        &Widgets::Label(card, "Headline", "", {50, 40, 800, 180}, Widgets::kBodyText);
    Engine::Text& detail =
        Widgets::Label(card, "Detail", "", {50, 220, 800, 80}, Widgets::kCaptionText);
    detail.color = kCaptionColor;
    codes.dialogDetail = &detail;
    // Yes covers x 480 to 820 on the 900-wide card and No covers 80 to 420, which leaves 80 at
    // each side and 60 between them.
    Engine::Button& yes = Widgets::TextButton(card, "YesButton", "Yes", {480, 330, 340, 130});
    yes.AddListener([owner] {
        if (owner) owner->Yes();
    });
    Engine::Button& no = Widgets::TextButton(card, "NoButton", "No", {80, 330, 340, 130});
    no.GetGameObject().GetComponent<Engine::Image>()->color = {0.55f, 0.57f, 0.62f, 1};
    no.respondsToBack = true;
    no.AddListener([owner] {
        if (owner) owner->CloseDialog();
    });
    // Covers x 280 to 620, the middle of the card, and so overlaps both Yes and No: it has to
    // stand in place of the pair, never beside it. Like No, it answers the back action and only
    // closes the dialog.
    Engine::Button& ok = Widgets::TextButton(card, "OkButton", "OK", {280, 330, 340, 130});
    ok.respondsToBack = true;
    ok.AddListener([owner] {
        if (owner) owner->CloseDialog();
    });
    codes.yesButton = yes.GetGameObject();
    codes.noButton = no.GetGameObject();
    codes.okButton = ok.GetGameObject();
    // Hidden last, once the texts and buttons have been made and handed to the behaviour that will
    // show them.
    dialog.SetActive(false);
}

// The accessibility choices, over the whole settings screen: a caption
// and an On/Off switch for each, and Back.
void AccessibilityPanel(GameObject& screen, GameObject& settingsObject, float y) {
    Engine::Button& open = Widgets::TextButton(screen, "AccessibilityButton", "Accessibility",
                                               {kLeft, y, kWidth, Widgets::kMinControl});
    GameObject& panel = Widgets::Screen(screen, "AccessibilityPanel", {0.96f, 0.95f, 0.93f, 1});
    // The open and Back listeners share this Ref. The panel is built once and then only shown and
    // hidden, so its switches keep their listeners between visits.
    Engine::Ref<GameObject> shown = &panel;
    open.AddListener([shown] {
        if (shown) shown->SetActive(true);
    });
    Widgets::Label(panel, "Title", "Accessibility", {0, 120, Engine::kCanvasWidth, 140},
                   Widgets::kTitleText);
    auto& switches = settingsObject.AddComponent<Kelvaro::AccessibilitySwitches>();
    switches.onColor = Widgets::kButtonColor;
    Engine::Ref<Kelvaro::AccessibilitySwitches> owner = &switches;
    constexpr float kSwitchWidth = 320;
    // The second entry is a stem: "Haptics" gives the objects "HapticsCaption" and
    // "HapticsSwitch". The landscape columns below spell those names out, so a row added or
    // renamed here has to be changed there too.
    const std::tuple<Kelvaro::AccessibilityChoice, const char*, const char*> rows[] = {
        {Kelvaro::AccessibilityChoice::ReducedMotion, "ReducedMotion", "Reduced motion"},
        {Kelvaro::AccessibilityChoice::LeftHanded, "LeftHanded", "Left-handed layout"},
        {Kelvaro::AccessibilityChoice::LargerText, "LargerText", "Larger text"},
        {Kelvaro::AccessibilityChoice::HighContrastRings, "HighContrastRings",
         "High-contrast rings"},
        {Kelvaro::AccessibilityChoice::Haptics, "Haptics", "Haptics"},
    };
    float rowY = 320;
    for (const auto& [choice, name, caption] : rows) {
        // Caption makes the label as wide as the whole column, so it is cut here to end 20 short
        // of the switch, which takes the last 320 of the row. The 26 lowers the text within the
        // taller control row.
        Caption(panel, (std::string(name) + "Caption").c_str(), caption, rowY + 26)
            .GetGameObject()
            .GetComponent<Engine::UIRect>()
            ->rect.width = kWidth - kSwitchWidth - 20;
        Engine::Button& flip = Widgets::TextButton(
            panel, std::string(name) + "Switch", "",
            {kLeft + kWidth - kSwitchWidth, rowY, kSwitchWidth, Widgets::kMinControl});
        Widgets::CaptionOf(flip).fontSize = Widgets::kCaptionText;
        // A plain copy for the lambda, because C++17 does not allow a structured binding to be
        // captured.
        const Kelvaro::AccessibilityChoice flipped = choice;
        flip.AddListener([owner, flipped] {
            if (owner) owner->Flip(flipped);
        });
        // The slot comes from the choice's enum value, not from the row's position, so rows can be
        // reordered freely, but the array needs room for the highest value used.
        switches.switches[static_cast<size_t>(choice)] = &flip;
        rowY += Widgets::kMinControl + 40;
    }
    Engine::Button& back = Widgets::TextButton(panel, "BackButton", "Back", {60, 1740, 360, 140});
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([shown] {
        if (shown) shown->SetActive(false);
    });
    Widgets::Anchor(panel, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(panel, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    // The first column runs from x 40 to 940 and the second starts at 980, leaving a gap of 40.
    // Each inner list is one row, so a caption stays beside its switch.
    Widgets::LandscapeColumns(panel, {{40,
                                       900,
                                       {{"Title"},
                                        {"ReducedMotionCaption", "ReducedMotionSwitch"},
                                        {"LeftHandedCaption", "LeftHandedSwitch"},
                                        {"LargerTextCaption", "LargerTextSwitch"}}},
                                      {980,
                                       900,
                                       {{"HighContrastRingsCaption", "HighContrastRingsSwitch"},
                                        {"HapticsCaption", "HapticsSwitch"},
                                        {"BackButton"}}}});
    panel.SetActive(false);
}

}  // namespace

// The order of steps matters here: the storage note precedes ProgressCodeRows, the sliders get
// their values before the settings listeners are attached, and the landscape columns come last.
// Several listeners keep plain references to the manager and the behaviours, so those must live as
// long as the buttons and sliders do.
GameObject& BuildSettingsScreen(GameObject& canvas, Kelvaro::MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, "SettingsScreen");
    Widgets::Label(screen, "Title", "Settings", {0, 120, Engine::kCanvasWidth, 140},
                   Widgets::kTitleText);

    // Each setting a caption with its value at the right and the control
    // under it, one after another down the screen.
    float y = 280;
    // Puts caption and value in one band and moves the shared y on by 86, the label's 80 and a gap
    // of 6. The first caption stands at 280, so its slider starts at 366.
    auto row = [&](const char* caption, const char* captionName,
                   const char* valueName) -> Engine::Text& {
        Caption(screen, captionName, caption, y);
        Engine::Text& value =
            Widgets::Label(screen, valueName, "", {kLeft, y, kWidth, 80}, Widgets::kBodyText);
        value.alignment = Engine::Text::Align::Right;
        value.color = kCaptionColor;
        y += 86;
        return value;
    };
    // Takes y by reference as row does, so the calls below must stay in the order in which they
    // appear on the screen.
    auto slider = [&](const char* name, float low, float high,
                      bool wholeNumbers) -> Engine::Slider& {
        Engine::Slider& made = Slider(screen, name, y, low, high, wholeNumbers);
        y += Widgets::kMinControl + 20;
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

    // Uses Caption directly instead of row, since the dropdown shows its own choice and needs no
    // value text.
    Caption(screen, "QualityCaption", "Graphics quality", y);
    y += 86;
    GameObject& dropdownObject = screen.AddChild("QualityDropdown");
    dropdownObject.AddComponent<Engine::UIRect>().rect = {kLeft, y, kWidth, Widgets::kMinControl};
    auto& dropdown = dropdownObject.AddComponent<Engine::Dropdown>();
    y += Widgets::kMinControl + 30;

    // The three outside pages share one row.
    constexpr float kPageButton = (kWidth - 2 * 15) / 3;
    // Three buttons and two gaps of 15 fill the column exactly. With a kWidth of 900 each button
    // is 290 wide, and they start at 90, 395 and 700 and end at 990.
    Engine::Button& about = WithSmallLabel(Widgets::TextButton(
        screen, "AboutButton", "About us", {kLeft, y, kPageButton, Widgets::kMinControl}));
    Engine::Button& privacy = WithSmallLabel(
        Widgets::TextButton(screen, "PrivacyButton", "Privacy policy",
                            {kLeft + kPageButton + 15, y, kPageButton, Widgets::kMinControl}));
    Engine::Button& rate = WithSmallLabel(Widgets::TextButton(
        screen, "RateButton", "Rate the game",
        {kLeft + 2 * (kPageButton + 15), y, kPageButton, Widgets::kMinControl}));
    y += Widgets::kMinControl + 20;
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1740, 360, 140});
    // Beside Back, so it never covers a control whatever the shape.
    GameObject& storageNote = screen.AddChild("StorageNote");
    // Back ends at x 420, so the note starts 40 to its right and stops 60 short of the canvas
    // edge. ProgressCodeRows gives its notice the same rectangle; change both together.
    storageNote.AddComponent<Engine::UIRect>().rect = {460, 1740, Engine::kCanvasWidth - 460 - 60,
                                                       140};
    // Three separate labels, each 46 tall at 0, 46 and 92, take up 138 of the note's 140.
    for (const auto& [name, line, lineY] : {std::tuple{"Line0", "This browser may clear", 0.f},
                                            std::tuple{"Line1", "saved progress; installing", 46.f},
                                            std::tuple{"Line2", "the game keeps it.", 92.f}}) {
        Widgets::Label(storageNote, name, line, {0, lineY, Engine::kCanvasWidth - 460 - 60, 46},
                       Widgets::kCaptionText)
            .color = kCaptionColor;
    }
    storageNote.SetActive(false);
    // The behaviour sits on the screen and not on the note it switches, so hiding the note does
    // not switch off the check that brings it back.
    screen.AddComponent<StorageNote>().note = &storageNote;
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"StorageNote", "BackButton"});
    // The volumes read out as the sensitivity does.
    for (auto [volume, value] : {std::pair{&sound, &soundValue}, std::pair{&music, &musicValue}}) {
        // Copies the pointer out of the loop's pair, so the lambda keeps the label itself and
        // nothing that ends with the loop.
        Engine::Text* shown = value;
        volume->AddListener([shown](float level) {
            shown->text = std::to_string(static_cast<int>(std::lround(level)));
        });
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
    // Written directly, so the numbers are right even if SetValue found nothing to change and
    // called no listener.
    soundValue.text = std::to_string(static_cast<int>(std::lround(sound.Value())));
    musicValue.text = std::to_string(static_cast<int>(std::lround(music.Value())));
    // Attached after the SetValue calls above, so placing the sliders at the mixer's levels is not
    // passed to the settings as if the player had moved them.
    sensitivity.AddListener([&settings](float) { settings.SetSensitivity(); });
    sound.AddListener([&settings](float) { settings.SetSoundVolume(); });
    music.AddListener([&settings](float) { settings.SetMusicVolume(); });

    auto& buttons = settingsObject.AddComponent<Kelvaro::SettingsButtons>();
    // Levels and names come from the same quality settings. The dropdown reports a choice as a
    // number, so the two lists have to stay in step.
    buttons.qualityLevels = runtime.quality.levels;
    buttons.dropDown = &dropdown;
    dropdown.options = runtime.quality.names;
    dropdown.AddListener([&buttons](int level) { buttons.SetQuality(level); });
    const PageAddressesResult& pages = GamePages();
    // A failure is logged and the screen is still built, with whatever addresses the result holds.
    if (!pages) runtime.log.Error(pages.error);
    buttons.aboutAddress = PageLocation(pages.pages.about);
    buttons.privacyPolicyAddress = PageLocation(pages.pages.privacyPolicy);
    buttons.rateAddress = pages.pages.rate;
    about.AddListener([&buttons] { buttons.AboutUs(); });
    privacy.AddListener([&buttons] { buttons.PrivacyPolicy(); });
    rate.AddListener([&buttons] { buttons.Rate(); });
    // The code buttons take the row at y, and the accessibility button goes one control and a gap
    // of 20 below them.
    ProgressCodeRows(screen, settingsObject, y);
    AccessibilityPanel(screen, settingsObject, y + Widgets::kMinControl + 20);
    // The left column is full: it starts higher and keeps clear of a home bar.
    Widgets::LandscapeColumns(screen,
                              {{40,
                                940,
                                {{"Title"},
                                 {"SensitivityCaption", "SensitivityText", "SensitivitySlider"},
                                 {"SoundCaption", "SoundText", "SoundSlider"},
                                 {"MusicCaption", "MusicText", "MusicSlider"},
                                 {"CopyCodeButton", "RestoreCodeButton"}}}},
                              10, Engine::kLandscapeCanvasHeight - 60);
    // Ends at 860 so that the strip with Back and the notes can start at 870 beneath it.
    Widgets::LandscapeColumns(screen,
                              {{980,
                                900,
                                {{"QualityCaption", "QualityDropdown"},
                                 {"AboutButton", "PrivacyButton", "RateButton"},
                                 {"AccessibilityButton"}}}},
                              20, 860);
    // Back with the notes beside it, as in portrait, along the bottom.
    Widgets::LandscapeColumns(screen, {{1020, 900, {{"BackButton", "StorageNote", "CodeNotice"}}}},
                              870, Engine::kLandscapeCanvasHeight - 70);
    return screen;
}

}  // namespace Scenes
