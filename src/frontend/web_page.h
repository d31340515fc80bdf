#pragma once
// The browser page around the game (the web build only): the store kept in
// the page's IndexedDB folder, outside pages in new tabs, the first-frame
// mark the page times, and the small read-only queries its tests ask.

#include <memory>

#include "platform/engine/ui.h"

namespace Engine {
class Runtime;
class PreferencesStore;
}  // namespace Engine

namespace Frontend::WebPage {

// The SQLite store in the folder the page mounted on IndexedDB; when the
// browser refused IndexedDB, a store in memory, and the log says so once.
std::unique_ptr<Engine::PreferencesStore> OpenStore(Engine::Runtime& runtime);

// Ties the page to this runtime: the address opener and the queries.
void Attach(Engine::Runtime& runtime);

// The page's safe-area insets (notch, home bar) in the canvas's CSS
// pixels, the units of the window's size.
Engine::SafeInsets SafeInsets();

// After each frame: asks the page to copy the store to IndexedDB when a
// commit wrote something, and marks the first frame of the menu.
void AfterFrame(Engine::Runtime& runtime);

}  // namespace Frontend::WebPage
