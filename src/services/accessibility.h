#pragma once
// The accessibility choices: reduced motion, a left-handed board, larger
// text, high-contrast rings and haptics. The store holds them (1 on, 0
// off); the runtime's copy is what drawing and the scenes read, refreshed
// before each scene is built and whenever the player flips one.

#include <array>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Engine {
class Runtime;
}

namespace Kelvaro {

enum class AccessibilityChoice {
    ReducedMotion,
    LeftHanded,
    LargerText,
    HighContrastRings,
    Haptics
};
inline constexpr std::array<AccessibilityChoice, 5> kAccessibilityChoices = {
    AccessibilityChoice::ReducedMotion, AccessibilityChoice::LeftHanded,
    AccessibilityChoice::LargerText, AccessibilityChoice::HighContrastRings,
    AccessibilityChoice::Haptics};

// How much larger text is drawn with the larger-text choice on.
inline constexpr float kLargerTextScale = 1.25f;

// Reads every choice from the store into the runtime (and the text scale
// into its canvas). A value other than 0 or 1 is not a choice: the default
// holds (reduced motion: what the system asks for; the rest off).
void LoadAccessibility(Engine::Runtime& runtime);
bool AccessibilityOn(const Engine::Runtime& runtime, AccessibilityChoice choice);
// Stores the choice and applies it at once. Haptics stay off where the
// device has none.
void SetAccessibility(Engine::Runtime& runtime, AccessibilityChoice choice, bool on);
// Whether the switch can be used here: haptics only with a motor.
bool AccessibilityAvailable(Engine::Runtime& runtime, AccessibilityChoice choice);

// The accessibility panel's switches: each shows "On" or "Off" (or
// "Not on this device") and flips its choice when pressed.
class AccessibilitySwitches final
    : public Engine::ComponentOf<AccessibilitySwitches, Engine::Behaviour> {
public:
    static const char* KindName() { return "AccessibilitySwitches"; }

    // By AccessibilityChoice order.
    std::array<Engine::Ref<Engine::Button>, 5> switches;
    // A switch's fill while on and while off, so the state shows at a glance.
    Engine::Color onColor{0.12f, 0.38f, 0.55f, 1};
    Engine::Color offColor{0.38f, 0.40f, 0.46f, 1};

    void OnStart() override;
    void Flip(AccessibilityChoice choice);
    // Every switch's caption and state from the runtime's choices.
    void Show();

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
