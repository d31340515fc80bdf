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
    bool told = false;      // this spell of trouble has been shown
    float secondsLeft = 0;  // on-screen time still to run
    // What the store said about a damaged save, shown first.
    std::string recovery;
    float recoverySecondsLeft = 0;
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

}  // namespace

void SaveNotice::ResetForTests() {
    State() = NoticeState();
}

void SaveNotice::OnStart() {
    OnFrame();
}

void SaveNotice::OnFrame() {
    NoticeState& state = State();
    Engine::Runtime& runtime = GetRuntime();
    if (state.recoverySecondsLeft > 0) {
        state.recoverySecondsLeft -= runtime.time.unscaledDeltaTime;
    } else if (std::string said = runtime.Prefs().TakeRecoveryNotice(); !said.empty()) {
        state.recovery = std::move(said);
        state.recoverySecondsLeft = kShowSeconds;
    }
    if (runtime.Prefs().IsSaving()) {
        state.told = false;  // a later spell is told again
        state.secondsLeft = 0;
    } else if (!state.told) {
        state.told = true;
        state.secondsLeft = kShowSeconds;
    } else {
        state.secondsLeft -= runtime.time.unscaledDeltaTime;
    }
    const bool recovering = state.recoverySecondsLeft > 0;
    const bool show = recovering || state.secondsLeft > 0;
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
        190, 12, 700, 80};  // a strip along the top edge, clear of the titles
    banner.GetComponent<Engine::UIRect>()->anchor = Engine::UIRect::Anchor::Top;
    Engine::Image& background = banner.AddComponent<Engine::Image>();
    background.color = {0.62f, 0.16f, 0.12f, 0.92f};
    background.raycastTarget = false;
    Engine::Text& label = Widgets::Label(banner, "Label", SaveNotice::kText, {0, 0, 700, 80}, 30);
    label.color = {1, 1, 1, 1};
    banner.SetActive(false);
    SaveNotice& notice = canvas.AddComponent<SaveNotice>();
    notice.banner = &banner;
    notice.label = &label;
}

}  // namespace Scenes
