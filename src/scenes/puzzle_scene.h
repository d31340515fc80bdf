#pragma once
// Authored facts of the two puzzle scenes that tests and tools rely on.

#include <span>

#include "platform/engine/math.h"
#include "platform/engine/ui.h"

namespace Scenes {

// Ring templates lie turned a quarter turn about x (their visuals are turned
// back, so rings stand upright). With Euler angles applied z, x, y this puts
// the rotation in gimbal lock, where the Euler y angle reads 0 at rest, 180
// exactly after a half turn about the world z axis (a flip) and 0 again
// after a full one, and follows a turn about the world y axis degree for
// degree (a spin). Upright templates would never read 180 during a flip.
Engine::Quat RingTemplateRotation();

// The rings' colours by colour number; each has its symbol too
// (RingSymbolsName in scenes/content.h).
std::span<const Engine::Color> PuzzleRingColors();

// The camera rig's vertical range (elevation in degrees): every tower and
// the wall picture stay in view across it, and the camera stays above the
// floor. At the default sensitivity (0.1 a frame) a full push crosses it in
// about four seconds.
inline constexpr float kCameraLowest = -14;
inline constexpr float kCameraHighest = 11;
// The camera stick's rect on the board's canvas.
inline constexpr Engine::Rect kCameraStick{40, 1650, 230, 230};
// The bottom part of the screen the framing keeps free for the stick.
inline constexpr float kStickBand = (1920 - kCameraStick.y + 20) / 1920;

}  // namespace Scenes
