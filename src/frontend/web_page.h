#pragma once
// The browser page around the game (the web build only): the store kept in
// the page's IndexedDB folder, outside pages in new tabs, the first-frame
// mark the page times, and the small read-only queries its tests ask.

#include <memory>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/ui.h"

namespace Engine {
class Runtime;
class PreferencesStore;
}  // namespace Engine

namespace Frontend::WebPage {

// The SQLite store in the folder the page mounted on IndexedDB; when the
// browser refused IndexedDB, a store in memory, and the log says so once.
std::unique_ptr<Engine::PreferencesStore> OpenStore(Engine::Runtime& runtime);

// What the browser says of the player before the first scene is built:
// whether it asks for reduced motion, and its vibration where it has one.
void ReadDevice(Engine::Runtime& runtime);

// Ties the page to this runtime: the address opener and the queries.
void Attach(Engine::Runtime& runtime);

// The page's safe-area insets (notch, home bar) in the canvas's CSS
// pixels, the units of the window's size.
Engine::SafeInsets SafeInsets();

// Before each frame's update: what the page knows of its storage.
void BeforeUpdate(Engine::Runtime& runtime);
// After each frame's update: asks the page to copy the store to IndexedDB
// at once when the frame's commit wrote something.
void AfterUpdate(Engine::Runtime& runtime);
// True while the last commit is on its way to IndexedDB: the frame that
// shows it waits, so nothing the player saw can be lost by closing the page.
bool SavePending();
// True while the page's saves fail or do not answer (the game says so).
bool SaveTrouble();
// After a frame was put on screen: marks the first frame of the menu.
void AfterDraw(Engine::Runtime& runtime);

// The page is hidden (another tab, the phone locked): no frames.
bool PageHidden();
// Whether a picture fetched after the first menu frame is still on its way:
// its file has not arrived, or the browser is decoding it (asking starts
// that). Answers false for a picture the page does not fetch late.
bool ContentStillArriving(const std::string& path);
// The browser's decoded pixels of such a picture, copied into `into`;
// false when the page has none for it now.
bool TakeArrivedPicture(const std::string& path, Engine::Texture& into);
// The WebGL context is lost; once it is back, TakeContextRestored is true
// once, and everything on the GPU must be made again.
bool ContextLost();
bool TakeContextRestored();

}  // namespace Frontend::WebPage
