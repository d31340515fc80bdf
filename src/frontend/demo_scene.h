#pragma once
// A small scene built in code that shows what the front end draws: a wall
// picture, towers with stacked picture rings, a lifted ring over a target
// marker, and a UI with a title, buttons, a slider and an open dropdown.
// It stands in until the game's own scenes are wired to the window.

#include "platform/engine/engine.h"

namespace Frontend {

// Scene builder; expects the placeholder assets in the runtime's library
// (AddPlaceholders) and works without them.
void BuildDemoScene(Engine::Scene& scene);

// Registers the demo as scene `index` and loads it.
void StartDemo(Engine::Runtime& runtime, int index = 0);

// Canvas rect of the demo's "Play" button, for scripted presses.
Engine::Rect DemoPlayButtonRect();

}  // namespace Frontend
