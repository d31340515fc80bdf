#pragma once
// A small scene for the automation driver: a behaviour with a field of every
// kind, a collider in front of a camera, UI widgets, repeated names and a
// hidden object; and a static record. Shared by the tests and the fuzzer.

#include <memory>
#include <string>
#include <vector>

#include "engine/automation/automation.h"
#include "platform/engine/engine.h"

namespace AutomationTest {

class Probe final : public Engine::ComponentOf<Probe, Engine::Behaviour> {
public:
    static const char* KindName() { return "Probe"; }

    int count = 3;
    float speed = 0.25f;
    bool flag = true;
    std::string label = "probe";
    Engine::Color tint{1, 0.5f, 0, 1};
    Engine::Vec3 offset{1, 2, 3};
    Engine::Ref<Engine::GameObject> target;
    std::shared_ptr<Engine::Material> material;
    std::vector<int> numbers{4, 5};
    // [column][row], like the board grid.
    std::vector<std::vector<Engine::Ref<Probe>>> grid;
    int presses = 0;

    void OnPointerDown() override { ++presses; }
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("count", count);
        visitor("speed", speed);
        visitor("flag", flag);
        visitor("label", label);
        visitor("tint", tint);
        visitor("offset", offset);
        visitor("target", target);
        visitor("material", material);
        visitor("numbers", numbers);
        visitor("grid", grid);
        visitor("presses", presses);
    }
};

// Counts clicks of the play button, so a click shows in the state hash.
class Clicks final : public Engine::ComponentOf<Clicks, Engine::Behaviour> {
public:
    static const char* KindName() { return "Clicks"; }
    int clicks = 0;
    void OnLoad() override {
        if (auto* button = GetGameObject().GetComponent<Engine::Button>()) {
            button->AddListener([this] { ++clicks; });
        }
    }
    void VisitFields(Engine::FieldVisitor& visitor) override { visitor("clicks", clicks); }
};

inline void AddContent(Engine::Runtime& runtime) {
    auto material = std::make_shared<Engine::Material>();
    material->name = "red";
    runtime.assets.Add(material);
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = "picture";
    runtime.assets.Add(texture);
}

// Scene 0: the fixture. Scene 1: an empty scene to load.
inline void BuildScene(Engine::Scene& scene) {
    Engine::Runtime& runtime = scene.GetRuntime();
    Engine::GameObject& camera = scene.CreateObject("Camera");
    camera.AddComponent<Engine::Camera>();
    camera.GetTransform().localPosition = {0, 0, -10};

    Engine::GameObject& ring = scene.CreateObject("Ring");
    ring.AddComponent<Engine::BoxCollider>();
    auto& probe = ring.AddComponent<Probe>();
    Engine::GameObject& row = scene.CreateObject("Row");
    Engine::GameObject& first = row.AddChild("Slot");
    Engine::GameObject& second = row.AddChild("Slot");
    second.GetTransform().localPosition = {2, 0, 0};
    auto& other = second.AddComponent<Probe>();
    probe.target = &first;
    probe.material = runtime.assets.Find<Engine::Material>("red");
    probe.grid = {{Engine::Ref<Probe>(&probe), Engine::Ref<Probe>()}, {Engine::Ref<Probe>(&other)}};

    Engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::UIRect>().stretch = true;
    Engine::GameObject& play = canvas.AddChild("Play");
    play.AddComponent<Engine::UIRect>().rect = {340, 1500, 400, 200};
    play.AddComponent<Engine::Image>();
    play.AddComponent<Engine::Button>();
    play.AddComponent<Clicks>();
    Engine::GameObject& title = canvas.AddChild("Title");
    title.AddComponent<Engine::UIRect>().rect = {0, 100, 1080, 200};
    title.AddComponent<Engine::Text>().text = "Ringfolio";
    Engine::GameObject& volume = canvas.AddChild("Volume");
    volume.AddComponent<Engine::UIRect>().rect = {140, 1000, 800, 100};
    auto& slider = volume.AddComponent<Engine::Slider>();
    slider.maxValue = 100;
    Engine::GameObject& hidden = canvas.AddChild("Hidden");
    hidden.AddComponent<Engine::UIRect>().rect = {0, 0, 100, 100};
    hidden.SetActive(false);
    scene.CreateObject("Empty");
}

// A record outside every scene, like the level hand-off record.
struct Record {
    int number = 0;
    float ratio = 0;
    bool hard = false;
    std::string name;
    std::shared_ptr<Engine::Material> material;
    std::shared_ptr<Engine::Texture> picture;
    std::vector<int> list;

    void Visit(Engine::FieldVisitor& visitor) {
        visitor("number", number);
        visitor("ratio", ratio);
        visitor("hard", hard);
        visitor("name", name);
        visitor("material", material);
        visitor("picture", picture);
        visitor("list", list);
    }
};

// A runner with the fixture scenes loaded at scene 0 and a driver over it
// with `record` as "record".
struct Rig {
    explicit Rig(Engine::Automation::Limits limits = {}) : driver(runner, limits) {
        AddContent(runner.runtime);
        runner.runtime.RegisterScene(0, BuildScene);
        runner.runtime.RegisterScene(1, [](Engine::Scene& scene) { scene.CreateObject("Other"); });
        driver.AddRecord("record",
                         [this](Engine::FieldVisitor& visitor) { record.Visit(visitor); });
        runner.runtime.LoadSceneNow(0);
    }
    Engine::Automation::Json Send(const std::string& line) {
        return Engine::Automation::Json::parse(driver.HandleLine(line));
    }

    Record record;
    Engine::HeadlessRunner runner;
    Engine::Automation::Driver driver;
};

}  // namespace AutomationTest
