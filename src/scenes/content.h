#pragma once
// Shared content registered by name in the runtime's asset library, so
// scenes, level records and the automation driver refer to it by name.
//
// Meshes:    "ring", "ringBand0", "ringBand1", "ringBand2" (the bottom, middle
//            and top third of a picture on a ring's outer face), "tower",
//            "ringMarks", "homeArrow", "box", "quad"
// Materials: "ringBody", "ringPicture", "marker", "tower", "wall", "ringMarks",
//            "homeArrow"
// Textures:  "testPicture", "ringSymbols0".."ringSymbols4" (one per ring colour),
//            "ringSymbolsBold0".."ringSymbolsBold4" (the same, larger and
//            bolder, for high-contrast rings)
// Sounds:    "lift", "drop", "no", "win", "oneStar", "twoStar", "threeStar", "click"
//            (scenes/sounds.h)
// Animation states: "menu1" (locked level panels), "StarPop"

#include <string>

namespace Engine {
class Runtime;
}

namespace Scenes {

inline constexpr int kRingSymbolCount = 5;
// The name of colour number `symbol`'s marks texture, bold for high-contrast rings.
std::string RingSymbolsName(int symbol, bool bold);

// Idempotent: registers what is not there yet.
void RegisterContent(Engine::Runtime& runtime);

}  // namespace Scenes
