/*
 * Keeps the accessibility choices in step between the preferences store and the runtime's copy,
 * and runs the panel of switches that flips them. Loading goes from store to copy; setting writes
 * the store, then the copy; both end in Apply, which derives the text scale and holds haptics off
 * where there are none. The switches read the runtime's copy, never the store, so Show has to run
 * after a change for the panel to match.
 */
#include "services/accessibility.h"

#include <string>

#include "platform/engine/engine.h"
#include "progress/keys.h"

namespace Kelvaro {

namespace {

// With no default case, a compiler that warns about unhandled enumerators points out a choice
// added without a key. The empty return is left for values outside the enum.
std::string KeyOf(AccessibilityChoice choice) {
    switch (choice) {
        case AccessibilityChoice::ReducedMotion:
            return Keys::ReducedMotion();
        case AccessibilityChoice::LeftHanded:
            return Keys::LeftHanded();
        case AccessibilityChoice::LargerText:
            return Keys::LargerText();
        case AccessibilityChoice::HighContrastRings:
            return Keys::HighContrastRings();
        case AccessibilityChoice::Haptics:
            return Keys::Haptics();
    }
    return {};
}

// The runtime's field of a choice, to read or to set.
template <class Choices>
auto& Field(Choices& choices, AccessibilityChoice choice) {
    // Choices deduces as const when the runtime is const, so AccessibilityOn gets a read-only
    // reference and the setters a writable one.
    switch (choice) {
        case AccessibilityChoice::ReducedMotion:
            return choices.reducedMotion;
        case AccessibilityChoice::LeftHanded:
            return choices.leftHanded;
        case AccessibilityChoice::LargerText:
            return choices.largerText;
        case AccessibilityChoice::HighContrastRings:
            return choices.highContrastRings;
        case AccessibilityChoice::Haptics:
            return choices.haptics;
    }
    // A reference has to bind to something, so a value outside the enum lands on haptics.
    return choices.haptics;
}

void Apply(Engine::Runtime& runtime) {
    runtime.canvas.textScale = runtime.accessibility.largerText ? kLargerTextScale : 1.0f;
    // Clears the runtime's copy and leaves the store alone, so a stored 1 survives a run on a
    // device without haptics.
    if (!runtime.GetHaptics().Available()) runtime.accessibility.haptics = false;
}

const char* SwitchName(AccessibilityChoice choice) {
    switch (choice) {
        case AccessibilityChoice::ReducedMotion:
            return "reducedMotionSwitch";
        case AccessibilityChoice::LeftHanded:
            return "leftHandedSwitch";
        case AccessibilityChoice::LargerText:
            return "largerTextSwitch";
        case AccessibilityChoice::HighContrastRings:
            return "highContrastRingsSwitch";
        case AccessibilityChoice::Haptics:
            return "hapticsSwitch";
    }
    return "";
}

}  // namespace

void LoadAccessibility(Engine::Runtime& runtime) {
    Engine::PreferencesStore& prefs = runtime.Prefs();
    for (AccessibilityChoice choice : kAccessibilityChoices) {
        const bool fallback =
            choice == AccessibilityChoice::ReducedMotion && runtime.systemPrefersReducedMotion;
        const std::string key = KeyOf(choice);
        // -1 stands for a missing key, which takes the default without a warning.
        const int stored = prefs.GetInt(key, -1);
        if (stored != -1 && stored != 0 && stored != 1)
            runtime.log.Warning("Preferences store: " + key + " holds " + std::to_string(stored) +
                                ", not 0 or 1; the default holds");
        // A stored 1 gives true and 0 gives false; a 7 is logged above and gives the fallback. The
        // fallback is not written back, so reduced motion follows the system until the player
        // chooses.
        Field(runtime.accessibility, choice) = stored == 0 || stored == 1 ? stored == 1 : fallback;
    }
    Apply(runtime);
}

bool AccessibilityOn(const Engine::Runtime& runtime, AccessibilityChoice choice) {
    return Field(runtime.accessibility, choice);
}

bool AccessibilityAvailable(Engine::Runtime& runtime, AccessibilityChoice choice) {
    return choice != AccessibilityChoice::Haptics || runtime.GetHaptics().Available();
}

void SetAccessibility(Engine::Runtime& runtime, AccessibilityChoice choice, bool on) {
    // Leaves before the store is written, so a refused choice changes neither the store nor the
    // copy.
    if (!AccessibilityAvailable(runtime, choice)) return;
    runtime.Prefs().SetInt(KeyOf(choice), on ? 1 : 0);
    Field(runtime.accessibility, choice) = on;
    Apply(runtime);
}

void AccessibilitySwitches::OnStart() { Show(); }

void AccessibilitySwitches::Flip(AccessibilityChoice choice) {
    Engine::Runtime& runtime = GetRuntime();
    SetAccessibility(runtime, choice, !AccessibilityOn(runtime, choice));
    Show();
}

void AccessibilitySwitches::Show() {
    Engine::Runtime& runtime = GetRuntime();
    for (AccessibilityChoice choice : kAccessibilityChoices) {
        // The enum's value is the index, so the array has to keep the enum's order.
        Engine::Button* button = switches[static_cast<size_t>(choice)].Get();
        if (button == nullptr) continue;
        const bool available = AccessibilityAvailable(runtime, choice);
        button->interactable = available;
        const bool on = AccessibilityOn(runtime, choice);
        if (auto* fill = button->GetGameObject().GetComponent<Engine::Image>())
            fill->color = on ? onColor : offColor;
        Engine::GameObject* label = button->GetGameObject().Find("Label");
        Engine::Text* caption = label != nullptr ? label->GetComponent<Engine::Text>() : nullptr;
        if (caption == nullptr) continue;
        // Unavailable is tested first, so it wins over the on or off state.
        caption->text = !available ? "Unavailable" : on ? "On" : "Off";
    }
}

void AccessibilitySwitches::VisitFields(Engine::FieldVisitor& visitor) {
    for (AccessibilityChoice choice : kAccessibilityChoices)
        visitor(SwitchName(choice), switches[static_cast<size_t>(choice)]);
}

}  // namespace Kelvaro
