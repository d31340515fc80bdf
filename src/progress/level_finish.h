#pragma once
// The level-end screen. Only the hook the board calls on a win exists so far;
// the rewards, saving and navigation grow here.

#include "platform/engine/behaviour.h"

namespace Kelvaro {

class LevelFinish : public Engine::ComponentOf<LevelFinish, Engine::Behaviour> {
public:
    static const char* KindName() { return "LevelFinish"; }

    // Called by the board on a win, after it has counted the stars.
    virtual void AddMoneyAndTokens();
};

}  // namespace Kelvaro
