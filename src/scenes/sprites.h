#pragma once
// Generated UI sprites of the menu (star, lock, the start buttons' faces),
// cached by name. White shapes on clear pixels unless said otherwise, so an
// image's colour tints them.

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Scenes {

// "star", "lock", "startFace" (both halves plain), "startFaceEasy" and
// "startFaceHard" (the chosen half lit). Never null: an unknown name gives
// a plain white square.
std::shared_ptr<Engine::Texture> UiSprite(const std::string& name);

}  // namespace Scenes
