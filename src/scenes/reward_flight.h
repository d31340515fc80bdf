#pragma once
// As the win card counts a reward up, little coins (or tokens) fly from the
// count into the row's own coin (or token), the card's purse, which bumps as
// each lands. One piece leaves at most every `kLaunchSeconds`, so a long
// count is a stream, not a swarm; each flight is a short animation, so the
// card settles once the count has ended. Nothing flies under reduced motion.

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"
#include "platform/engine/ui.h"

namespace Scenes {

// "PurseBump", and the calm (still) variants of it and of the flights.
void RegisterRewardFlights(Engine::AnimationLibrary& animations);

class RewardFlight final : public Engine::ComponentOf<RewardFlight, Engine::Behaviour> {
public:
    static const char* KindName() { return "RewardFlight"; }
    static constexpr double kLaunchSeconds = 0.12;

    Engine::Ref<Engine::Text> count;  // the counting amount
    // They take turns, so a piece in the air is never cut short.
    std::vector<Engine::Ref<Engine::Animator>> flyers;
    Engine::Ref<Engine::Animator> purse;
    std::string flightState;

    void OnFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    long long shown_ = 0;
    double lastLaunch_ = -1e9;
    size_t next_ = 0;
    std::vector<double> landings_;
};

// Adds the flight to a reward row holding the count and the purse icon;
// `flightState` ("CoinFlight" or "TokenFlight") is registered here, its arc
// measured from the count to the purse.
RewardFlight& AddRewardFlight(Engine::GameObject& row, Engine::Text& count,
                              Engine::GameObject& purse, const std::string& flightState);

}  // namespace Scenes
