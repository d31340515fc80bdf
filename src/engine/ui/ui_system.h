#pragma once
// Routes the primary pointer to UI widgets: hit testing in draw order,
// button clicks (press and release on the same button without a drag
// beyond the drag threshold), slider drags and
// dropdown lists.

#include <functional>
#include <vector>

#include "platform/engine/engine.h"

namespace Engine {

class UISystem {
public:
    explicit UISystem(Runtime& runtime) : runtime_(runtime) {}
    // Returns true when the event landed on a UI element.
    bool Handle(const InputEvent& event);
    // Widgets in draw order (canvas sort order, then scene order).
    static std::vector<GameObject*> DrawOrder(Scene& scene);
    // Topmost element under a canvas point that takes presses.
    static GameObject* HitTest(Scene& scene, const Vec2& canvasPoint);
    // What a person can press now: active buttons, sliders, dropdowns (and
    // anything else with `extraKinds`) that show and that a press on the
    // middle of their visible part reaches, in draw order. Those not
    // interactable only with `withDisabled`.
    static std::vector<GameObject*> Controls(
        Scene& scene, bool withDisabled = false,
        const std::function<bool(const GameObject&)>& isControl = {});
    void Reset() { pressed_ = Ref<Selectable>(); }

private:
    void DragSlider(Slider& slider, const Vec2& canvasPoint);
    // The pointer has left the press point by more than the drag threshold.
    bool IsDrag(const Vec2& canvasPoint) const;

    Runtime& runtime_;
    Ref<Selectable> pressed_;
    Vec2 pressPoint_{0};
};

}  // namespace Engine
