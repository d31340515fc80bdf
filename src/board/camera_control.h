#pragma once
// Tilts the board's view with the on-screen stick: every frame the orbit
// rig's vertical value moves by the stick's vertical deflection times the
// player's camera sensitivity.

#include "platform/engine/behaviour.h"
#include "platform/orbit_camera.h"

namespace Kelvaro {

class CameraControl final : public Engine::ComponentOf<CameraControl, Engine::Behaviour> {
public:
    static const char* KindName() { return "CameraControl"; }

    float sens = 1;
    Engine::Ref<Engine::Joystick> joystick;

    // Re-read every frame, so a change on the settings screen counts at once.
    void OnFrame() override;
    // Per frame, not per second: the rig's range limits how far it goes.
    void OnLateFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
