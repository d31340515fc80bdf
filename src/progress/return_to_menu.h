#pragma once
// The save path out of a level: the level end and the pause overlay leave
// for the menu here, so what a way out writes, and in which order, is kept
// beside the level end that gives the writes.

#include <functional>

#include "platform/engine/engine.h"

namespace Kelvaro {

// The one way back from a level to the menu (save-and-return, back, and back
// from the pause overlay), writing in one order: the return chapter, what
// `saveResult` saves, "currentLevel" + chapter = `levelNumber`, what
// `saveBalances` saves, the end of the saved position; then the loading screen shows and the boot
// scene starts loading. Every write lands in the caller's frame, and the store commits a frame's
// writes together: all of them reach the disk or none.
void ReturnToMenu(Engine::Runtime& runtime, int levelNumber, Engine::GameObject* loadingScreen,
                  const std::function<void()>& saveResult = {},
                  const std::function<void()>& saveBalances = {});

}  // namespace Kelvaro
