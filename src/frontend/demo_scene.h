#pragma once
// A small scene built in code that shows what the front end draws: a wall
// picture, towers with stacked picture rings, a lifted ring over a target
// marker, and a UI with a title, buttons, a slider and an open dropdown.
// It stands in until the game's own scenes are wired to the window.

#include "platform/engine/engine.h"

namespace Frontend {

// Scene builder; uses the placeholder assets (AddPlaceholders) when the
// runtime's library has them.
void BuildDemoScene(Engine::Scene& scene);

// Outside the game's scene table, so the demo never stands in for a real scene.
inline constexpr int kDemoSceneIndex = 100;

// Adds the placeholders if missing, registers the demo as scene `index`
// and loads it.
void StartDemo(Engine::Runtime& runtime, int index = kDemoSceneIndex);

// Canvas rect of the demo's "Play" button, for scripted presses.
Engine::Rect DemoPlayButtonRect();

}  // namespace Frontend
