#pragma once
// The scroll-snap paging control: a horizontally paging list of panels, one
// panel centred at a time. Carousels of the menu hold one and page it.

#include <vector>

#include "platform/engine/behaviour.h"

namespace Engine {

class ScrollSnap : public Behaviour {
public:
    static const char* KindName() { return "ScrollSnap"; }

    // The panels, front (index 0) to back.
    virtual const std::vector<Ref<GameObject>>& Panels() const = 0;
    virtual int NumberOfPanels() const = 0;
    // The panel the control is centred on or moving to; 0 when it is empty.
    virtual int TargetPanel() const = 0;
    // Pages to the panel, limited to the panels there are.
    virtual void GoToPanel(int index) = 0;
    // Adds an active copy of `original` at the back and returns it.
    virtual GameObject& AddToBack(const GameObject& original) = 0;
    // Takes the front panel out of the list at once and destroys it.
    virtual void RemoveFromFront() = 0;
};

}  // namespace Engine
