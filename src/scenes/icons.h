#pragma once
// The game's icons, drawn by code as smooth shapes: "pause", "back",
// "settings", "lock", "star", "restart", "play", and for the win screen's
// slots and bursts "tokenSlot", "sparkle" and "confetti", in white on clear
// pixels (an image's colour tints them); "coin", "token", "starGold" and
// "starSlot" in their own colours. Made once per name; an unknown name
// gives null.

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Scenes {

std::shared_ptr<Engine::Texture> Icon(const std::string& name);

}  // namespace Scenes
