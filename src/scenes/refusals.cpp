/*
 * Two behaviours that answer a press which cannot succeed, each leaving the real action to its own
 * listener. PriceRefusal asks its `affordable` callback every frame to pick the price's colour,
 * and again at the press to decide on sound and shake. VideoNotice writes its text at a press and
 * clears it from OnFrame; a negative shownAt_ means nothing is showing.
 */
#include "scenes/refusals.h"

#include <utility>

namespace Scenes {

void PriceRefusal::Pressed() {
    if (Affordable()) return;
    if (refused) refused->Play();
    if (auto* animator = GetGameObject().GetComponent<Engine::Animator>()) animator->Play("Shake");
}

void PriceRefusal::OnFrame() {
    if (price) price->color = Affordable() ? color : kUnaffordableColor;
}

void PriceRefusal::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("price", price);
    visitor("color", color);
    visitor("refused", refused);
}

PriceRefusal& PriceRefusal::Attach(Engine::Button& button, Engine::Text& price,
                                   std::function<bool()> affordable) {
    Engine::GameObject& object = button.GetGameObject();
    auto& refusal = object.AddComponent<PriceRefusal>();
    refusal.affordable = std::move(affordable);
    refusal.price = &price;
    // Read while the text still has its own colour, because OnFrame puts this one back once the
    // price can be paid.
    refusal.color = price.color;
    object.AddComponent<Engine::Animator>();
    Engine::GameObject& sound = object.AddChild("Refused");
    auto& source = sound.AddComponent<Engine::AudioSource>();
    source.clip = object.GetRuntime().assets.Find<Engine::AudioClip>("no");
    refusal.refused = &source;
    // Ahead of the purchase, which changes the balance it looks at.
    Engine::Ref<PriceRefusal> owner = &refusal;
    button.AddListener([owner] {
        if (owner) owner->Pressed();
    });
    return refusal;
}

}  // namespace Scenes

namespace Scenes {

void VideoNotice::Pressed() {
    if (!available || available() || !label) return;
    label->text = kText;
    // A repeated press restarts the wait: after presses at 10 s and 12 s the text goes at 15 s.
    shownAt_ = GetRuntime().time.time;
}

void VideoNotice::OnFrame() {
    if (shownAt_ < 0 || !label) return;
    if ((available && available()) || GetRuntime().time.time - shownAt_ >= kSeconds) {
        label->text.clear();
        shownAt_ = -1;
    }
}

void VideoNotice::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("label", label);
    float shownAt = static_cast<float>(shownAt_);
    visitor("shownAt", shownAt);
}

}  // namespace Scenes
