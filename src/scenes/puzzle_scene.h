#pragma once
// Authored facts of the two puzzle scenes that tests and tools rely on.

#include "platform/engine/math.h"

namespace Scenes {

// Ring templates lie turned a quarter turn about x (their visuals are turned
// back, so rings stand upright). With Euler angles applied z, x, y this puts
// the rotation in gimbal lock, where the Euler y angle reads 0 at rest, 180
// exactly after a half turn about the world z axis (a flip) and 0 again
// after a full one, and follows a turn about the world y axis degree for
// degree (a spin). Upright templates would never read 180 during a flip.
Engine::Quat RingTemplateRotation();

}  // namespace Scenes
