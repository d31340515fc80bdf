#pragma once
// The settings screen's quality dropdown and its three page buttons.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ui.h"

namespace Kelvaro {

class SettingsButtons final : public Engine::ComponentOf<SettingsButtons, Engine::Behaviour> {
public:
    static const char* KindName() { return "SettingsButtons"; }

    // Entry i is the render configuration of quality level i.
    std::vector<std::shared_ptr<Engine::RenderSettings>> qualityLevels;
    Engine::Ref<Engine::Dropdown> dropDown;
    // Page addresses (settings); the engine opens only allowed https pages.
    std::string aboutAddress;
    std::string privacyPolicyAddress;
    std::string rateAddress;

    // Shows the engine's current quality level on the dropdown.
    void OnStart() override;
    void SetQuality(int qualityIndex);
    void AboutUs();
    void PrivacyPolicy();
    void Rate();

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
