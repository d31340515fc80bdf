#pragma once
// The engine's scroll-snap control: panels side by side in the object's
// UIRect, one page per panel, sliding to the target panel. A horizontal
// swipe that starts on the control pages one panel on. Panels outside the
// rect are clipped when the object also has a RectMask.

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
    float swipeThreshold = kDragThreshold;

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

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    // A control that just came into view shows its target at once; later
    // moves slide.
    bool placed_ = false;
    // The topmost UI element under the point is this control or inside it.
    bool IsUnderPointer(const Vec2& canvasPoint) const;
    bool swiping_ = false;
    float swipeStartX_ = 0;
};

// Shows a person that a carousel holds more panels: a row of dots, one per
// panel with the target's lit, and previous/next buttons that hide at the
// ends. The dots are children of this object, made as the panels change.
class PageMarkers final : public ComponentOf<PageMarkers, Behaviour> {
public:
    static const char* KindName() { return "PageMarkers"; }

    Ref<ScrollSnap> carousel;
    Ref<GameObject> previous;
    Ref<GameObject> next;
    float dotSize = 26;
    float dotGap = 22;
    Color litColor{0.16f, 0.45f, 0.62f, 1};
    Color dimColor{0.62f, 0.64f, 0.68f, 1};

    void OnStart() override;
    void OnFrame() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::vector<Ref<GameObject>> dots_;
};

}  // namespace Engine
