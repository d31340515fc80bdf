#pragma once
// A screen that opens after its scene's first frames fades in and rises a
// little ("ScreenIn", 0.2 s), unless the player asked for less motion. A
// scene's opening screens show whole at once, so a start never waits on a
// fade.

#include "platform/engine/behaviour.h"

namespace Scenes {

class ScreenEntrance final : public Engine::ComponentOf<ScreenEntrance, Engine::Behaviour> {
public:
    static const char* KindName() { return "ScreenEntrance"; }
    int builtAtFrame = 0;  // the frame its scene was built in
    void OnEnable() override;
};

}  // namespace Scenes
