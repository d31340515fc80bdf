#pragma once
// Presses that cannot do what they ask say why. A price that cannot be paid says so: drawn red
// while it is out of reach, and a press on its button then plays the soft "no" and shakes the
// button. What is bought, and when, stays the purchase's own business.

#include <functional>

#include "platform/engine/engine.h"

namespace Scenes {

// Pale enough to read on a button (4.7:1); the shake and the "no" say the rest.
inline constexpr Engine::Color kUnaffordableColor{1, 0.8f, 0.78f, 1};

class PriceRefusal final : public Engine::ComponentOf<PriceRefusal, Engine::Behaviour> {
public:
    static const char* KindName() { return "PriceRefusal"; }

    std::function<bool()> affordable;
    Engine::Ref<Engine::Text> price;
    Engine::Color color{1, 0.9f, 0.5f, 1};  // the price's own, when it can be paid
    Engine::Ref<Engine::AudioSource> refused;

    // A press on the button, before its purchase runs.
    void Pressed();
    bool Affordable() const { return !affordable || affordable(); }
    void OnFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

    // Puts one on the button, with its "no" sound, ahead of the button's
    // other actions.
    static PriceRefusal& Attach(Engine::Button& button, Engine::Text& price,
                                std::function<bool()> affordable);
};

}  // namespace Scenes

namespace Scenes {

// "No video available right now" under a video offer pressed while it has
// no video ready; gone once one is ready, or after a few seconds.
class VideoNotice final : public Engine::ComponentOf<VideoNotice, Engine::Behaviour> {
public:
    static const char* KindName() { return "VideoNotice"; }
    static constexpr const char* kText = "No video available right now";
    static constexpr double kSeconds = 3;

    std::function<bool()> available;
    Engine::Ref<Engine::Text> label;

    // A press on the offer, before it tries to show a video.
    void Pressed();
    void OnFrame() override;
    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    double shownAt_ = -1;
};

}  // namespace Scenes
