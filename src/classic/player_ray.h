#pragma once
// Highlights the classic ring piece under the pointer; the pieces read the
// highlight to know that a press is theirs.

#include "classic/selectable.h"
#include "platform/engine/behaviour.h"

namespace Kelvaro {

class PlayerRay final : public Engine::ComponentOf<PlayerRay, Engine::Behaviour> {
public:
    static const char* KindName() { return "PlayerRay"; }

    Engine::Ref<Selectable> currentSelectable;

    // On a touch screen a press is the first moment the pointer is at its
    // place, so the frame a press starts refreshes the highlight before the
    // pieces read it (this behaviour is attached ahead of every ring).
    void OnFrame() override;
    void OnLateFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    void Refresh();
};

}  // namespace Kelvaro
