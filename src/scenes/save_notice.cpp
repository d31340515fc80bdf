#include "scenes/save_notice.h"

#include "platform/engine/ui.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

// The notice outlives scene loads: a spell that starts in the boot scene
// goes on showing in the menu, and is told once, not once per scene.
struct NoticeState {
    bool told = false;  // this spell of trouble has been shown
    double hideAt = 0;  // unscaled time the banner goes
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

void SaveNotice::Dismiss() {
    State().hideAt = 0;
    if (banner) banner->SetActive(false);
}

void SaveNotice::OnFrame() {
    NoticeState& state = State();
    Engine::Runtime& runtime = GetRuntime();
    const double now = runtime.time.unscaledTime;
    if (runtime.SavesLast()) {
        state.told = false;  // a later spell is told again
        state.hideAt = 0;
    } else if (!state.told) {
        state.told = true;
        state.hideAt = now + kShowSeconds;
    }
    const bool show = now < state.hideAt;
    if (show) runtime.RequestFrameAt(state.hideAt);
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
    background.cornerRadius = 24;
    Widgets::Label(banner, "Label", SaveNotice::kText, {0, 0, 640, 80}, 38).color = {1, 1, 1, 1};
    Widgets::Label(banner, "Close", "\u2715", {630, 0, 60, 80}, 38).color = {1, 1, 1, 1};
    banner.SetActive(false);
    auto& notice = canvas.AddComponent<SaveNotice>();
    notice.banner = &banner;
    // It lies over the top bar while it shows: a tap puts it away.
    Engine::Ref<SaveNotice> owner = &notice;
    banner.AddComponent<Engine::Button>().AddListener([owner] {
        if (owner) owner->Dismiss();
    });
}

}  // namespace Scenes
