#pragma once
// The boot scene's loader: at start it hands over to the menu scene.

#include "platform/engine/behaviour.h"

namespace Kelvaro {

class LoadingOnStart final : public Engine::ComponentOf<LoadingOnStart, Engine::Behaviour> {
public:
    static const char* KindName() { return "LoadingOnStart"; }
    static constexpr int kMenuScene = 1;

    // Starts the asynchronous load of the menu and returns.
    void OnStart() override;
};

}  // namespace Kelvaro
