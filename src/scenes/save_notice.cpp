#include "scenes/save_notice.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/ui.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

// The notice outlives scene loads: a spell that starts in the boot scene
// goes on showing in the menu, and is told once, not once per scene.
struct NoticeState {
    bool told = false;  // this spell of trouble has been shown
    double hideAt = 0;  // unscaled time the banner goes
    // What the store said about a damaged save, shown first.
    std::string recovery;
    double recoveryHideAt = 0;
    unsigned reloads = 0;  // the store's reloads already shown
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

}  // namespace

void SaveNotice::ResetForTests() { State() = NoticeState(); }

void SaveNotice::OnStart() { OnFrame(); }

void SaveNotice::Dismiss() {
    State().hideAt = 0;
    State().recoveryHideAt = 0;
    if (banner) banner->SetActive(false);
}

void SaveNotice::OnFrame() {
    NoticeState& state = State();
    Engine::Runtime& runtime = GetRuntime();
    Engine::PreferencesStore& prefs = runtime.Prefs();
    const double now = runtime.time.unscaledTime;
    if (prefs.Reloads() != state.reloads) {
        // Taken over: the scene shows what was read, not what it held.
        state.reloads = prefs.Reloads();
        runtime.LoadScene(runtime.CurrentScene().Index());
    }
    const bool away = prefs.OpenElsewhere();
    if (elsewhere && elsewhere->ActiveSelf() != away) elsewhere->SetActive(away);
    if (now >= state.recoveryHideAt) {
        if (std::string said = prefs.TakeRecoveryNotice(); !said.empty()) {
            state.recovery = std::move(said);
            state.recoveryHideAt = now + kShowSeconds;
        }
    }
    if (runtime.SavesLast() || away) {
        state.told = false;  // a later spell is told again
        state.hideAt = 0;
    } else if (!state.told) {
        state.told = true;
        state.hideAt = now + kShowSeconds;
    }
    const bool recovering = now < state.recoveryHideAt;
    const bool show = recovering || now < state.hideAt;
    if (show) runtime.RequestFrameAt(recovering ? state.recoveryHideAt : state.hideAt);
    if (label) {
        const std::string_view text = recovering ? std::string_view(state.recovery) : kText;
        if (label->text != text) label->text = std::string(text);
    }
    if (banner && banner->ActiveSelf() != show) banner->SetActive(show);
}

void AddSaveNotice(Engine::Scene& scene) {
    Engine::GameObject& canvas = Widgets::Canvas(scene, "SaveNoticeCanvas", 1000);
    Engine::GameObject& banner = canvas.AddChild("SaveNotice");
    banner.AddComponent<Engine::UIRect>().rect = {
        190, 12, 700, 130};  // a strip along the top edge (up to three lines), clear of the titles
    banner.GetComponent<Engine::UIRect>()->anchor = Engine::UIRect::Anchor::Top;
    Engine::Image& background = banner.AddComponent<Engine::Image>();
    background.color = {0.62f, 0.16f, 0.12f, 0.92f};
    background.cornerRadius = 24;
    Engine::Text& label =
        Widgets::Label(banner, "Label", SaveNotice::kText, {0, 0, 640, 130}, Widgets::kCaptionText);
    label.color = {1, 1, 1, 1};
    Widgets::Label(banner, "Close", "\u2715", {630, 0, 60, 130}, Widgets::kCaptionText).color = {
        1, 1, 1, 1};
    banner.SetActive(false);

    Engine::GameObject& elsewhere =
        Widgets::Screen(canvas, "OtherWindow", {0.08f, 0.09f, 0.12f, 0.94f});
    Widgets::Label(elsewhere, "Label", SaveNotice::kElsewhereText,
                   {60, 780, Engine::kCanvasWidth - 120, 120}, Widgets::kBodyText)
        .color = {1, 1, 1, 1};
    constexpr float kButtonWidth = 480;
    Widgets::TextButton(elsewhere, "PlayHere", SaveNotice::kPlayHereText,
                        {(Engine::kCanvasWidth - kButtonWidth) / 2, 960, kButtonWidth, 140})
        .AddListener([&scene] { scene.GetRuntime().Prefs().TakeOver(); });
    elsewhere.SetActive(false);

    auto& notice = canvas.AddComponent<SaveNotice>();
    notice.banner = &banner;
    notice.label = &label;
    notice.elsewhere = &elsewhere;
    // It lies over the top bar while it shows: a tap puts it away.
    Engine::Ref<SaveNotice> owner = &notice;
    banner.AddComponent<Engine::Button>().AddListener([owner] {
        if (owner) owner->Dismiss();
    });
}

}  // namespace Scenes
