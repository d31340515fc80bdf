#pragma once
// Driver commands that script the simulated outside services
// (docs/automation.md, "Outside services").

#include "engine/automation/automation.h"
#include "engine/services/simulated_services.h"

namespace Engine::Automation {

void AddServiceCommands(Driver& driver, const SimulatedServices& services);

}  // namespace Engine::Automation
