#pragma once
// The game's icons, drawn by code as smooth shapes: "pause", "back",
// "settings", "lock", "star", "restart", "play" in white on clear pixels (an
// image's colour tints them), and "coin" and "token" in their own colours.
// Made once per name; an unknown name gives null.

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Scenes {

std::shared_ptr<Engine::Texture> Icon(const std::string& name);

}  // namespace Scenes
