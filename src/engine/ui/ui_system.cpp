/*
 * Finds which UI object lies under a point and turns pointer and back events into clicks, slider
 * values and opened or closed dropdowns. DrawOrder lists the active objects from back to front,
 * and HitTest reads that list from its end so the front one wins. Handle keeps the pressed control
 * from PointerDown until a drag or PointerUp clears it, and its result tells whether the UI took
 * the event. Open dropdowns are dealt with before anything else on a press or on back.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/scroll_snap.h"

namespace Engine {

namespace {

// A parent is listed before its children, so children draw over it and later siblings over earlier
// ones. An inactive object drops its whole subtree, while one without a UIRect is left out but its
// children are still visited.
void CollectUI(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (object.GetComponent<UIRect>() != nullptr) out.push_back(&object);
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectUI(*object.Child(i), out);
}

bool TakesPresses(const GameObject& object) {
    if (auto* image = object.GetComponent<Image>(); image != nullptr && image->raycastTarget) {
        return true;
    }
    // A scroll view takes the presses between its panels, so a swipe there
    // pages it rather than what lies behind.
    return object.GetComponent<Selectable>() != nullptr ||
           object.GetComponent<ScrollSnap>() != nullptr;
}

// Starts at the object itself, so a press on an image inside a button counts for the button.
Selectable* SelectableAbove(GameObject* object) {
    for (; object != nullptr; object = object->Parent()) {
        if (auto* selectable = object->GetComponent<Selectable>()) return selectable;
    }
    return nullptr;
}

std::vector<Dropdown*> ExpandedDropdowns(Scene& scene) {
    std::vector<Dropdown*> result;
    for (Dropdown* dropdown : scene.FindAll<Dropdown>()) {
        if (dropdown->expanded) result.push_back(dropdown);
    }
    return result;
}

}  // namespace

std::vector<GameObject*> UISystem::DrawOrder(Scene& scene) {
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : scene.FindAll<Canvas>()) {
        // Nested canvases draw as part of their parent's tree.
        GameObject* parent = canvas->GetGameObject().Parent();
        bool nested = false;
        for (; parent != nullptr && !nested; parent = parent->Parent()) {
            nested = parent->GetComponent<Canvas>() != nullptr;
        }
        if (!nested) canvases.push_back(canvas);
    }
    // The sort is stable, so canvases with the same sortOrder keep the order in which FindAll
    // returned them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<GameObject*> order;
    for (Canvas* canvas : canvases) CollectUI(canvas->GetGameObject(), order);
    return order;
}

GameObject* UISystem::HitTest(Scene& scene, const Vec2& canvasPoint) {
    const std::vector<GameObject*> order = DrawOrder(scene);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* object = *it;
        if (!TakesPresses(*object)) continue;
        // Only the part left after clipping can be hit, so a panel scrolled out of its carousel
        // takes no press.
        const std::optional<Rect> visible = VisibleCanvasRect(*object);
        if (visible && visible->Contains(canvasPoint)) return object;
    }
    return nullptr;
}

std::vector<GameObject*> UISystem::Controls(
    Scene& scene, bool withDisabled, const std::function<bool(const GameObject&)>& isControl) {
    std::vector<GameObject*> found;
    for (GameObject* object : DrawOrder(scene)) {
        const auto* selectable = object->GetComponent<Selectable>();
        const bool control = selectable != nullptr || (isControl && isControl(*object));
        if (!control || (selectable != nullptr && !selectable->interactable && !withDisabled))
            continue;
        const std::optional<Rect> visible = VisibleCanvasRect(*object);
        if (!visible) continue;
        // Covered by a screen shown over it, a press lands elsewhere.
        GameObject* hit = HitTest(scene, visible->Center());
        // The hit may be a child of the control, such as its image, so the walk goes up until it
        // meets the control or runs out of parents. Only the centre of the visible part is tested:
        // a control covered there is left out even if its edges show.
        for (; hit != nullptr && hit != object; hit = hit->Parent()) {
        }
        if (hit == object) found.push_back(object);
    }
    return found;
}

bool UISystem::IsDrag(const Vec2& canvasPoint) const {
    return std::hypot(canvasPoint.x - pressPoint_.x, canvasPoint.y - pressPoint_.y) >
           kDragThreshold;
}

void UISystem::DragSlider(Slider& slider, const Vec2& canvasPoint) {
    const Rect rect = slider.GetGameObject().GetComponent<UIRect>()->CanvasRect();
    if (rect.width <= 0) return;
    const float knob = rect.height * Slider::kKnobShare;
    const float usable = rect.width - knob;
    // The knob's centre travels from half a knob inside one end to half a knob inside the other.
    // With a width of 200 and a knob of 40, a press 100 from the left gives (100 - 20) / 160 =
    // 0.5. When the knob leaves no room to travel, the whole width is used.
    const float fraction =
        usable > 0 ? std::clamp((canvasPoint.x - rect.x - knob / 2) / usable, 0.0f, 1.0f)
                   : std::clamp((canvasPoint.x - rect.x) / rect.width, 0.0f, 1.0f);
    slider.SetValue(slider.minValue + fraction * (slider.maxValue - slider.minValue));
}

bool UISystem::Handle(const InputEvent& event) {
    if (!runtime_.HasCurrentScene()) return false;
    Scene& scene = runtime_.CurrentScene();
    const Vec2 point = runtime_.canvas.ScreenToCanvas(event.position);

    switch (event.type) {
        case InputEvent::Type::PointerDown: {
            // An open list takes the next press: an option, or a press elsewhere closes it.
            std::vector<Dropdown*> open = ExpandedDropdowns(scene);
            if (!open.empty()) {
                for (Dropdown* dropdown : open) {
                    for (size_t i = 0; i < dropdown->options.size(); ++i) {
                        if (dropdown->OptionRect(i).Contains(point)) {
                            // Closed before the value is set, so listeners already see the list
                            // closed.
                            dropdown->expanded = false;
                            dropdown->SetValue(static_cast<int>(i));
                            return true;
                        }
                    }
                    dropdown->expanded = false;
                }
                // The press is used up even when it hit no option, so it does not also press what
                // lies behind the list.
                return true;
            }
            GameObject* hit = HitTest(scene, point);
            Selectable* selectable = SelectableAbove(hit);
            if (selectable != nullptr && selectable->interactable) {
                selectable->pressed_ = true;
                pressed_ = selectable;
                pressPoint_ = point;
                // A slider jumps to the press at once, without waiting for a move.
                if (auto* slider = dynamic_cast<Slider*>(selectable)) DragSlider(*slider, point);
            }
            // True for a plain image or a disabled control too: they press nothing but still keep
            // the press from what lies behind.
            return hit != nullptr;
        }
        case InputEvent::Type::PointerMove: {
            Selectable* pressed = pressed_.Get();
            if (auto* slider = dynamic_cast<Slider*>(pressed)) {
                // Sliders skip the drag test, since dragging is how they are used. One disabled
                // during the drag stops following but still holds the press.
                if (slider->interactable) DragSlider(*slider, point);
            } else if (pressed != nullptr && IsDrag(point)) {
                // A swipe across a button clicks nothing.
                pressed->pressed_ = false;
                // Once forgotten, the press cannot come back: returning to the button and
                // releasing there clicks nothing.
                pressed_ = Ref<Selectable>();
                return true;
            }
            return pressed != nullptr;
        }
        case InputEvent::Type::PointerUp: {
            Selectable* pressed = pressed_.Get();
            // Cleared before any action runs, so a listener finds no press still pending.
            pressed_ = Ref<Selectable>();
            if (pressed == nullptr) return false;
            pressed->pressed_ = false;
            // Tested again here because the pointer may be released far away with no move event in
            // between.
            if (dynamic_cast<Slider*>(pressed) == nullptr && IsDrag(point)) return true;
            // A click needs the release to land on the control that was pressed, and that control
            // to be still interactable.
            if (SelectableAbove(HitTest(scene, point)) != pressed || !pressed->interactable) {
                return true;
            }
            if (auto* button = dynamic_cast<Button*>(pressed)) {
                button->Click();
            } else if (auto* dropdown = dynamic_cast<Dropdown*>(pressed)) {
                // A press made while a list is open is used up in PointerDown, which records no
                // control, so its release does not open the list again.
                dropdown->expanded = !dropdown->expanded;
            }
            return true;
        }
        case InputEvent::Type::Back: {
            // An open list closes first, as a press elsewhere would close it.
            std::vector<Dropdown*> open = ExpandedDropdowns(scene);
            for (Dropdown* dropdown : open) dropdown->expanded = false;
            if (!open.empty()) return true;
            const std::vector<GameObject*> order = DrawOrder(scene);
            // Searched from the front, so the topmost willing button answers and only that one is
            // clicked. Being covered or clipped does not rule a button out here, as no hit test is
            // made.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                auto* button = (*it)->GetComponent<Button>();
                if (button != nullptr && button->respondsToBack && button->interactable) {
                    button->Click();
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

}  // namespace Engine
