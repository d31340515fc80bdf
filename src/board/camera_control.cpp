/*
 * Refreshes the sensitivity in OnFrame and applies it to the orbit rig in OnLateFrame, which does
 * nothing without a rig or joystick.
 */
#include "board/camera_control.h"

#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

void CameraControl::OnFrame() {
    sens = GetRuntime().Prefs().GetFloat(Keys::CameraSensitivity(), 1);
}

void CameraControl::OnLateFrame() {
    auto* rig = GetGameObject().GetComponent<Engine::OrbitCameraRig>();
    if (rig == nullptr || !joystick) return;
    const float value = rig->VerticalAxisValue();
    // Subtracting makes a positive deflection lower the axis.
    rig->SetVerticalAxisValue(value - joystick->Vertical() * sens);
}

void CameraControl::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("sens", sens);
    visitor("joystick", joystick);
}

}  // namespace Kelvaro
