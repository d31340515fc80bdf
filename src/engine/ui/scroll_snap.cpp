#include "engine/ui/scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace Engine {

void PagedScrollSnap::GoToPanel(int index) {
    targetPanel = std::clamp(index, 0, std::max(0, NumberOfPanels() - 1));
}

GameObject& PagedScrollSnap::AddToBack(const GameObject& original) {
    GameObject& copy = GetGameObject().GetScene().Instantiate(original, Vec3(0), Quat(1, 0, 0, 0),
                                                              &GetGameObject());
    // Templates usually stay hidden; a panel always shows.
    copy.SetActive(true);
    panels.emplace_back(copy);
    Layout();
    return copy;
}

void PagedScrollSnap::RemoveFromFront() {
    if (panels.empty()) return;
    // Out of the list now, so a loop emptying the control sees the count drop.
    if (GameObject* front = panels.front().Get()) GetGameObject().GetScene().Destroy(*front);
    panels.erase(panels.begin());
    GoToPanel(targetPanel);
    Layout();
}

float PagedScrollSnap::PageWidth() const {
    const UIRect* own = GetGameObject().GetComponent<UIRect>();
    return own != nullptr ? own->CanvasRect().width : 0.0f;
}

void PagedScrollSnap::Layout() {
    const UIRect* own = GetGameObject().GetComponent<UIRect>();
    if (own == nullptr) return;
    const Rect view = own->CanvasRect();
    for (size_t i = 0; i < panels.size(); ++i) {
        GameObject* panel = panels[i].Get();
        UIRect* rect = panel != nullptr ? panel->GetComponent<UIRect>() : nullptr;
        if (rect == nullptr) continue;
        rect->stretch = false;
        rect->rect.x =
            static_cast<float>(i) * view.width + (view.width - rect->rect.width) / 2 - scroll;
        rect->rect.y = (view.height - rect->rect.height) / 2;
    }
}

void PagedScrollSnap::OnEnable() {
    placed_ = false;
    swiping_ = false;
}

// A release that hides the screen (a panel's click opening a chapter) never
// reaches this control's frame; without this its press would pair with the
// next release after the screen comes back and read as a swipe.
void PagedScrollSnap::OnDisable() { swiping_ = false; }

void PagedScrollSnap::OnFrame() {
    Runtime& runtime = GetRuntime();
    const UIRect* own = GetGameObject().GetComponent<UIRect>();
    if (own != nullptr) {
        const Vec2 point = runtime.canvas.ScreenToCanvas(runtime.input.PointerPosition());
        // Only a press that lands on the carousel (or a panel) starts a
        // swipe: an overlay or another screen in front takes it instead.
        if (runtime.input.PointerPressedThisFrame() && IsUnderPointer(point)) {
            swiping_ = true;
            swipeStartX_ = point.x;
        }
        if (runtime.input.PointerReleasedThisFrame() && swiping_) {
            swiping_ = false;
            const float travel = point.x - swipeStartX_;
            // Beyond the threshold, as a button's click ends there.
            if (travel < -swipeThreshold) GoToPanel(targetPanel + 1);
            if (travel > swipeThreshold) GoToPanel(targetPanel - 1);
        }
    }
    const float goal = static_cast<float>(targetPanel) * PageWidth();
    const float step = snapSpeed * runtime.time.unscaledDeltaTime;
    // Placed once it has panels: they may come after its first frame.
    if (!placed_) scroll = goal;
    placed_ = NumberOfPanels() > 0;
    if (runtime.ReducedMotion() && scroll != goal) {
        // No glide: the new panel is there at once and fades in.
        scroll = goal;
        Animator* fade = GetGameObject().GetComponent<Animator>();
        if (fade == nullptr) fade = &GetGameObject().AddComponent<Animator>();
        fade->Play("FadeIn");
    }
    scroll = std::abs(goal - scroll) <= step ? goal : scroll + std::copysign(step, goal - scroll);
    Layout();
}

bool PagedScrollSnap::IsUnderPointer(const Vec2& canvasPoint) const {
    for (const GameObject* hit = UISystem::HitTest(GetGameObject().GetScene(), canvasPoint);
         hit != nullptr; hit = hit->Parent()) {
        if (hit == &GetGameObject()) return true;
    }
    return false;
}

void PagedScrollSnap::VisitFields(FieldVisitor& visitor) {
    visitor("panels", panels);
    visitor("targetPanel", targetPanel);
    visitor("scroll", scroll);
    visitor("snapSpeed", snapSpeed);
    visitor("swipeThreshold", swipeThreshold);
}

void PageMarkers::OnStart() {
    auto page = [this](int step) {
        if (carousel) carousel->GoToPanel(carousel->TargetPanel() + step);
    };
    if (previous) {
        if (auto* button = previous->GetComponent<Button>())
            button->AddListener([page] { page(-1); });
    }
    if (next) {
        if (auto* button = next->GetComponent<Button>()) button->AddListener([page] { page(1); });
    }
}

void PageMarkers::OnFrame() {
    const int count = carousel ? carousel->NumberOfPanels() : 0;
    const int target = carousel ? carousel->TargetPanel() : 0;
    GameObject& row = GetGameObject();
    while (static_cast<int>(dots_.size()) < count) {
        GameObject& dot = row.AddChild("Dot");
        dot.AddComponent<UIRect>();
        dot.AddComponent<Image>().raycastTarget = false;
        dots_.emplace_back(dot);
    }
    while (static_cast<int>(dots_.size()) > count) {
        if (GameObject* dot = dots_.back().Get()) GetGameObject().GetScene().Destroy(*dot);
        dots_.pop_back();
    }
    const UIRect* own = row.GetComponent<UIRect>();
    const float width = own != nullptr ? own->Placement().width : 0,
                height = own != nullptr ? own->Placement().height : 0;
    const float total = static_cast<float>(count) * (dotSize + dotGap) - dotGap;
    for (int i = 0; i < count; ++i) {
        GameObject* dot = dots_[static_cast<size_t>(i)].Get();
        if (dot == nullptr) continue;
        const bool lit = i == target;
        const float size = lit ? dotSize * 1.25f : dotSize;
        const float centre =
            (width - total) / 2 + static_cast<float>(i) * (dotSize + dotGap) + dotSize / 2;
        dot->GetComponent<UIRect>()->rect = {centre - size / 2, (height - size) / 2, size, size};
        dot->GetComponent<Image>()->color = lit ? litColor : dimColor;
    }
    if (previous) previous->SetActive(count > 1 && target > 0);
    if (next) next->SetActive(count > 1 && target < count - 1);
}

void PageMarkers::VisitFields(FieldVisitor& visitor) {
    visitor("carousel", carousel);
    visitor("previous", previous);
    visitor("next", next);
    visitor("dotSize", dotSize);
    visitor("dotGap", dotGap);
    visitor("litColor", litColor);
    visitor("dimColor", dimColor);
}

}  // namespace Engine
