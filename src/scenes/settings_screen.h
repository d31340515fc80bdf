#pragma once
// The menu's settings screen: sensitivity, sound and music sliders, the
// quality dropdown and the three page buttons.

#include "platform/engine/engine.h"

namespace Kelvaro {
class MenuManagerPuzzle;
}

namespace Scenes {

// Builds the screen under `canvas` (shown by the menu's Settings button) and
// returns it. The settings behaviours sit on an object beside it that is
// active from the start, so the stored volumes reach the mixer as soon as
// the menu opens, not only once the screen has been shown.
Engine::GameObject& BuildSettingsScreen(Engine::GameObject& canvas,
                                        Kelvaro::MenuManagerPuzzle& manager);

}  // namespace Scenes
