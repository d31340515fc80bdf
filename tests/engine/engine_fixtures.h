#pragma once
// Small behaviours and helpers shared by the engine tests.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "platform/engine/engine.h"

namespace EngineTest {

// Writes "<tag>.<hook>" into a shared journal for every hook call.
class Recorder final : public Engine::ComponentOf<Recorder, Engine::Behaviour> {
public:
    static const char* KindName() { return "Recorder"; }
    Recorder() = default;
    Recorder(std::vector<std::string>* journal, std::string tag)
        : journal(journal), tag(std::move(tag)) {}

    std::vector<std::string>* journal = nullptr;
    std::string tag;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onFrame;
    std::function<void(Recorder&)> onFixedStep;

    void OnLoad() override { Write("load"); }
    void OnEnable() override { Write("enable"); }
    void OnStart() override {
        Write("start");
        if (onStart) onStart(*this);
    }
    void OnFixedStep() override {
        Write("fixed");
        if (onFixedStep) onFixedStep(*this);
    }
    void OnPointerDown() override { Write("pointer"); }
    void OnFrame() override {
        Write("frame");
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override { Write("late"); }
    void OnDisable() override { Write("disable"); }
    void OnDestroy() override { Write("destroy"); }

private:
    void Write(const char* hook) {
        if (journal != nullptr) journal->push_back(tag + "." + hook);
    }
};

// A runner whose scene 0 is built by the given function and loaded at once.
inline void LoadScene(Engine::HeadlessRunner& runner, Engine::SceneBuilder builder) {
    runner.runtime.RegisterScene(0, std::move(builder));
    runner.runtime.LoadSceneNow(0);
}

inline std::vector<std::string> Take(std::vector<std::string>& journal) {
    return std::exchange(journal, {});
}

}  // namespace EngineTest
