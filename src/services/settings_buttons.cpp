#include "services/settings_buttons.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void SettingsButtons::OnStart() {
    // A changed value runs the dropdown's change action, SetQuality.
    if (dropDown) dropDown->SetValue(GetRuntime().quality.Level());
}

void SettingsButtons::SetQuality(int qualityIndex) {
    Engine::QualitySettings& quality = GetRuntime().quality;
    quality.SetLevel(qualityIndex);
    // An option without an entry keeps the settings the level itself brought.
    if (qualityIndex >= 0 && qualityIndex < static_cast<int>(qualityLevels.size()) &&
        qualityLevels[static_cast<size_t>(qualityIndex)]) {
        quality.activeRenderSettings = qualityLevels[static_cast<size_t>(qualityIndex)];
    }
}

void SettingsButtons::AboutUs() { GetRuntime().OpenURL(aboutAddress); }

void SettingsButtons::PrivacyPolicy() { GetRuntime().OpenURL(privacyPolicyAddress); }

void SettingsButtons::Rate() { GetRuntime().OpenURL(rateAddress); }

void SettingsButtons::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("qualityLevels", qualityLevels);
    visitor("dropDown", dropDown);
    visitor("aboutAddress", aboutAddress);
    visitor("privacyPolicyAddress", privacyPolicyAddress);
    visitor("rateAddress", rateAddress);
}

}  // namespace Kelvaro
