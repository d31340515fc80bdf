// libFuzzer target for the automation driver: each input is a session of
// command lines against the fixture scene, and also a candidate recording.
// Every line must get exactly one JSON response with a boolean "ok".
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "automation_fixture.h"
#include "engine/automation/automation_services.h"

namespace {

void Check(const std::string& response) {
    const auto parsed = Engine::Automation::Json::parse(response, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok") ||
        !parsed["ok"].is_boolean()) {
        std::abort();
    }
}

// The simulated outside services on screen, scripted by their commands.
void AddServices(AutomationTest::Rig& rig) {
    Engine::SimulatedServiceOptions services;
    services.loadSeconds = 0.05;
    services.videoSeconds = 0.2;
    services.products = {{"coins_500", "500 coins", "0.99 USD"}};
    Engine::Automation::AddServiceCommands(
        rig.driver, Engine::InstallSimulatedServices(rig.runner.runtime, services));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Small limits keep each input fast; the checks are the same.
    Engine::Automation::Limits limits;
    limits.maxFramesPerCommand = 40;
    limits.maxLineBytes = 4096;

    {
        AutomationTest::Rig rig(limits);
        AddServices(rig);
        size_t start = 0;
        while (start <= input.size() && !rig.driver.QuitRequested()) {
            size_t end = input.find('\n', start);
            if (end == std::string_view::npos) end = input.size();
            if (end == input.size() && start == end) break;
            Check(rig.driver.HandleLine(input.substr(start, end - start)));
            start = end + 1;
        }
        rig.driver.Hash();
    }

    std::istringstream file{std::string(input)};
    Engine::Automation::Recording recording;
    if (!Engine::Automation::ReadRecording(file, recording)) {
        AutomationTest::Rig rig(limits);
        AddServices(rig);
        recording.seed = Engine::HeadlessRunner::kDefaultSeed;
        recording.screen = rig.runner.runtime.ScreenSize();
        if (!rig.driver.StartReplay(recording)) {
            Check(rig.driver.HandleLine(R"({"cmd":"frames","n":40})"));
        }
    }
    return 0;
}
