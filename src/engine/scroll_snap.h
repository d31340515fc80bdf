#pragma once
// The engine's scroll-snap control: panels side by side in the object's
// UIRect, one page per panel, sliding to the target panel. A horizontal
// swipe across the rect pages one panel on.

#include "platform/engine/engine.h"
#include "platform/scroll_snap.h"

namespace Engine {

class PagedScrollSnap final : public ComponentOf<PagedScrollSnap, ScrollSnap> {
public:
    static const char* KindName() { return "PagedScrollSnap"; }

    std::vector<Ref<GameObject>> panels;
    int targetPanel = 0;
    // How far the panels have slid left, in canvas units.
    float scroll = 0;
    // Canvas units per second of unscaled time, so paging works while paused.
    float snapSpeed = 5000;
    // Canvas units of horizontal travel that count as a swipe.
    float swipeThreshold = 80;

    const std::vector<Ref<GameObject>>& Panels() const override { return panels; }
    int NumberOfPanels() const override { return static_cast<int>(panels.size()); }
    int TargetPanel() const override { return targetPanel; }
    void GoToPanel(int index) override;
    GameObject& AddToBack(const GameObject& original) override;
    void RemoveFromFront() override;

    // The width of one page: the width of the object's rect.
    float PageWidth() const;
    // Places every panel for the current scroll.
    void Layout();

    void OnFrame() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    bool swiping_ = false;
    float swipeStartX_ = 0;
};

}  // namespace Engine
