#pragma once
// The game's icons, drawn by code as smooth shapes: "pause", "back",
// "settings", "lock", "star", "restart", "play", and for the win screen's
// slots and bursts "tokenSlot", "sparkle" and "confetti", in white on clear
// pixels (an image's colour tints them); "coin", "token", "starGold" and
// "starSlot" in their own colours. Made once per name, 128 x 128, painted
// when first drawn (Texture::Load paints one for code that needs its
// pixels); an unknown name gives null.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"

namespace Scenes {

std::shared_ptr<Engine::Texture> Icon(const std::string& name);

// Paints these icons here and now (any thread) for their first draw to take
// instead of painting them then; a draw that comes while one is being
// painted waits for it. Unknown names are passed over.
void PaintAhead(const std::vector<std::string>& names);

}  // namespace Scenes
