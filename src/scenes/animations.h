#pragma once
// The UI's animation states, played by name on Animator components and drawn
// by the front end from the game clock: "menu1" (a locked level panel's
// pulse), "ScreenIn" (a screen fading in as it opens), "ChapterReveal" (a
// chapter's card just bought popping open with glints), "StarPop" (a win
// star stamped in, with a ring of glints), "Burst"
// (glints and little stars round the middle star) and "BurstLeft" /
// "BurstRight" (confetti thrown up from the win card's lower corners),
// "Shake" (a refused press) and "FadeIn" (a carousel's new panel under
// reduced motion). Under reduced motion the pops fade, the pulse, the
// bursts and the confetti stay still, and the shake is a short dim.

#include "platform/engine/components.h"

namespace Scenes {

void RegisterAnimations(Engine::AnimationLibrary& animations);

// How long the confetti of a three-star win flies, in seconds.
inline constexpr float kConfettiSeconds = 2.8f;

}  // namespace Scenes
