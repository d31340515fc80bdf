/*
 * Lays out panels in a row of pages and slides them toward a target page. Swipes and GoToPanel
 * only set targetPanel; OnFrame then moves scroll toward it at a limited speed, and Layout turns
 * scroll into panel positions.
 */
#include "engine/scroll_snap.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void PagedScrollSnap::GoToPanel(int index) {
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs an upper
    // bound that is not below the lower one.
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
    // The shorter list may have left the target past its end: with three panels and target 2, the
    // target becomes 1.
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
        // Centres the panel in its page: with a view 1080 wide, a panel 900 wide and scroll 0,
        // panel 1 sits at 1080 + 90 = 1170.
        rect->rect.x =
            static_cast<float>(i) * view.width + (view.width - rect->rect.width) / 2 - scroll;
        rect->rect.y = (view.height - rect->rect.height) / 2;
    }
}

void PagedScrollSnap::OnFrame() {
    Runtime& runtime = GetRuntime();
    const UIRect* own = GetGameObject().GetComponent<UIRect>();
    if (own != nullptr) {
        const Vec2 point = runtime.canvas.ScreenToCanvas(runtime.input.PointerPosition());
        if (runtime.input.PointerPressedThisFrame() && own->CanvasRect().Contains(point)) {
            swiping_ = true;
            swipeStartX_ = point.x;
        }
        // The release counts wherever it happens; only the press had to be inside the rect.
        if (runtime.input.PointerReleasedThisFrame() && swiping_) {
            swiping_ = false;
            const float travel = point.x - swipeStartX_;
            if (travel <= -swipeThreshold) GoToPanel(targetPanel + 1);
            if (travel >= swipeThreshold) GoToPanel(targetPanel - 1);
        }
    }
    const float goal = static_cast<float>(targetPanel) * PageWidth();
    const float step = snapSpeed * runtime.time.unscaledDeltaTime;
    // Lands exactly on the goal once it is within one step, so the panels do not swing back and
    // forth around it.
    scroll = std::abs(goal - scroll) <= step ? goal : scroll + std::copysign(step, goal - scroll);
    Layout();
}

void PagedScrollSnap::VisitFields(FieldVisitor& visitor) {
    visitor("panels", panels);
    visitor("targetPanel", targetPanel);
    visitor("scroll", scroll);
    visitor("snapSpeed", snapSpeed);
    visitor("swipeThreshold", swipeThreshold);
}

}  // namespace Engine
