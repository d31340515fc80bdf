/*
 * Watches a text that counts upwards and throws an icon at the purse when its number grows.
 * AddRewardFlight registers the arc and builds the flyers; OnFrame launches them in rotation and
 * notes when each will land, so the bump comes from comparing times rather than from a callback.
 * RegisterRewardFlights supplies the bump clip those landings play by name.
 */
#include "scenes/reward_flight.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/engine.h"
#include "scenes/icons.h"

namespace Scenes {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFlightSeconds = 0.5f;
constexpr float kBumpSeconds = 0.18f;
constexpr float kFlyerSide = 64;

// A piece thrown from the count in an arc over the row, quickening then
// slowing into the purse, a little smaller as it goes in.
Engine::AnimationClip Flight(Engine::Vec2 toPurse, const char* icon) {
    Engine::AnimationClip clip;
    clip.duration = kFlightSeconds;
    clip.particles = 1;
    clip.sprites = {Icon(icon)};
    clip.particle = [toPurse](float t, int) {
        Engine::AnimationParticle piece;
        const float u = std::clamp(t / kFlightSeconds, 0.0f, 1.0f);
        // Smoothstep: a quarter of the time covers about 0.16 of the way, half the time exactly
        // half.
        const float eased = u * u * (3 - 2 * u);
        // The lift peaks at 80 units halfway and is back to zero at the end, so the piece still
        // finishes on the purse.
        piece.offset = toPurse * eased + Engine::Vec2(0, -80 * std::sin(kPi * u));
        piece.size = 1 - 0.3f * u;
        // Full after the first tenth of the flight; from u = 0.88 it fades, ending at 0.2 rather
        // than vanishing.
        piece.alpha = std::min({1.0f, u / 0.1f, (1 - u) / 0.15f + 0.2f});
        return piece;
    };
    return clip;
}

long long ValueOf(const std::string& text) {
    long long value = 0;
    // Parsing stops at the first character that is no digit, so "120 coins" reads 120; text
    // without a leading number, "+120" included, leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void RegisterRewardFlights(Engine::AnimationLibrary& animations) {
    Engine::AnimationClip bump;
    bump.duration = kBumpSeconds;
    bump.pose = [](float t) {
        Engine::AnimationPose pose;
        pose.scale = 1 + 0.16f * std::sin(kPi * std::clamp(t / kBumpSeconds, 0.0f, 1.0f));
        return pose;
    };
    animations.Add("PurseBump", bump);
    for (const char* still : {"PurseBump", "CoinFlight", "TokenFlight"})
        animations.AddCalm(still, {});
}

void RewardFlight::OnFrame() {
    Engine::Runtime& runtime = GetRuntime();
    const double now = runtime.time.time;
    // Each piece that has arrived bumps the purse.
    const auto landed =
        std::remove_if(landings_.begin(), landings_.end(), [now](double at) { return at <= now; });
    // Pieces that land within the same frame share one bump.
    if (landed != landings_.end()) {
        landings_.erase(landed, landings_.end());
        if (purse) purse->Play("PurseBump");
    }
    if (!count) return;
    const long long value = ValueOf(count->text);
    const bool grew = value > shown_;
    // Stored even when no piece leaves, so growth during the launch gap is not made up for later.
    shown_ = value;
    if (!grew || !runtime.MotionAllowed() || flyers.empty() || now - lastLaunch_ < kLaunchSeconds)
        return;
    if (!count->GetGameObject().ActiveInHierarchy()) return;
    Engine::Ref<Engine::Animator>& flyer = flyers[next_];
    next_ = (next_ + 1) % flyers.size();
    if (!flyer) return;
    flyer->Play(flightState);
    lastLaunch_ = now;
    landings_.push_back(now + kFlightSeconds);
}

void RewardFlight::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("count", count);
    visitor("flyers", flyers);
    visitor("purse", purse);
    visitor("flightState", flightState);
}

RewardFlight& AddRewardFlight(Engine::GameObject& row, Engine::Text& count,
                              Engine::GameObject& purse, const std::string& flightState) {
    // Both objects need a UIRect, and the rects are subtracted directly, so they must share the
    // coordinate space the row's flyers use.
    const Engine::Rect countRect = count.GetGameObject().GetComponent<Engine::UIRect>()->rect;
    const Engine::Rect purseRect = purse.GetComponent<Engine::UIRect>()->rect;
    // From the count's first digits, where the number is read.
    const Engine::Vec2 from{countRect.x + 55, countRect.y + countRect.height / 2};
    const Engine::Vec2 to = purseRect.Center();
    row.GetRuntime().animations.Add(
        flightState, Flight(to - from, flightState == "TokenFlight" ? "token" : "coin"));

    auto& flight = row.AddComponent<RewardFlight>();
    flight.count = &count;
    flight.flightState = flightState;
    flight.purse = &purse.AddComponent<Engine::Animator>();
    // 0.5 / 0.12 rounds up to 5, plus one makes 6: a flyer's next turn comes after at least 0.72
    // s, when its flight is over.
    const int flyers =
        static_cast<int>(std::ceil(kFlightSeconds / RewardFlight::kLaunchSeconds)) + 1;
    for (int i = 0; i < flyers; ++i) {
        Engine::GameObject& flyer = row.AddChild(flightState + std::to_string(i));
        flyer.AddComponent<Engine::UIRect>().rect = {
            from.x - kFlyerSide / 2, from.y - kFlyerSide / 2, kFlyerSide, kFlyerSide};
        flight.flyers.emplace_back(&flyer.AddComponent<Engine::Animator>());
    }
    return flight;
}

}  // namespace Scenes
