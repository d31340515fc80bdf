#pragma once
// The one place the outside services are chosen: the simulated ones, on
// screen, configured from the service settings. Every mode calls it.

#include "engine/simulated_services.h"

namespace App {

Engine::SimulatedServices InstallOutsideServices(Engine::Runtime& runtime);

}  // namespace App
