/*
 * Builds a demo scene wholly in code: three towers with picture rings, a framed wall picture, and
 * a canvas with a dropdown, a slider and two buttons. StartDemo sees that the placeholder assets
 * exist, registers BuildDemoScene under an index and loads it at once. The builder finds its
 * picture and tone by name among the runtime's assets, and assembles objects through the small
 * helpers here. DemoMotion then moves two of the rings every frame, while the UI listeners write
 * back to the runtime's quality and mixer.
 */
#include "frontend/demo_scene.h"

#include <cmath>
#include <string>

#include "engine/core/meshes.h"
#include "frontend/placeholders.h"

namespace Frontend {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec3;

// Indexed modulo 3 by the ring loop; entry 1 also paints the middle tower and entry 0 the lifted
// ring.
constexpr Color kRingColors[] = {
    {0.90f, 0.30f, 0.28f, 1}, {0.25f, 0.55f, 0.90f, 1}, {0.98f, 0.78f, 0.25f, 1}};
constexpr int kSlices = 3;
constexpr float kRingHeight = 0.34f;
constexpr float kTowerSpacing = 1.6f;
// In canvas coordinates, not relative to the panel that holds the button.
const Engine::Rect kPlayButton{80, 1650, 440, 170};

// Turns a ring slowly and bobs the lifted one, so frames differ.
class DemoMotion final : public Engine::ComponentOf<DemoMotion, Engine::Behaviour> {
public:
    static const char* KindName() { return "DemoMotion"; }
    float spinDegreesPerSecond = 0;
    float bobHeight = 0;
    Vec3 home{0};

    // The bob is measured from here, so the object must be placed before it starts; while it bobs,
    // a later move is overwritten on the next frame.
    void OnStart() override { home = GetTransform().localPosition; }
    void OnFrame() override {
        const Engine::Time& time = GetRuntime().time;
        // The turn adds up step by step with the frame time, so its speed does not depend on the
        // frame rate.
        if (spinDegreesPerSecond != 0) {
            GetTransform().RotateAroundWorldAxis({0, 1, 0}, spinDegreesPerSecond * time.deltaTime);
        }
        // The offset comes from the total time, not the last position, so it never drifts. At 2.5
        // radians per second one bob takes about 2.5 seconds.
        if (bobHeight != 0) {
            GetTransform().localPosition =
                home + Vec3(0, bobHeight * std::sin(static_cast<float>(time.time) * 2.5f), 0);
        }
    }
};

std::shared_ptr<Engine::Material> MakeMaterial(Color color, bool unlit = false,
                                               bool transparent = false,
                                               std::shared_ptr<Engine::Texture> texture = nullptr) {
    auto material = std::make_shared<Engine::Material>();
    material->color = color;
    material->unlit = unlit;
    material->transparent = transparent;
    // Without a texture the slot stays unset and the plain colour is used.
    if (texture) material->SetTexture("_BaseMap", std::move(texture));
    return material;
}

// The position is local to the parent: a ring's picture band at zero sits exactly on its ring.
// Mesh and material are shared pointers, so many objects can use one mesh.
GameObject& AddModel(Engine::Scene& scene, const std::string& name, GameObject* parent,
                     std::shared_ptr<Engine::Mesh> mesh, std::shared_ptr<Engine::Material> material,
                     Vec3 position) {
    GameObject& object = scene.CreateObject(name, parent);
    object.GetTransform().localPosition = position;
    auto& renderer = object.AddComponent<Engine::Renderer>();
    renderer.mesh = std::move(mesh);
    renderer.SetMaterial(std::move(material));
    return object;
}

GameObject& AddUi(Engine::Scene& scene, const std::string& name, GameObject& parent,
                  Engine::Rect rect, bool stretch = false) {
    GameObject& object = scene.CreateObject(name, &parent);
    auto& uiRect = object.AddComponent<Engine::UIRect>();
    uiRect.rect = rect;
    uiRect.stretch = stretch;
    return object;
}

// The text gets a child object of its own, stretched and with an empty rect, so callers size only
// the parent.
void AddLabel(Engine::Scene& scene, GameObject& parent, const std::string& text, float size,
              Color color, Engine::Text::Align align = Engine::Text::Align::Center) {
    auto& label = AddUi(scene, "Text", parent, {}, true).AddComponent<Engine::Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.alignment = align;
}

}  // namespace

// Gives the canvas position, so a script can aim a press without knowing about the panel.
Engine::Rect DemoPlayButtonRect() { return kPlayButton; }

void BuildDemoScene(Engine::Scene& scene) {
    Engine::Runtime& runtime = scene.GetRuntime();
    // A scene built without the placeholder assets still gets a picture, made on the spot.
    auto picture = runtime.assets.Find<Engine::Texture>(kTestPictureName);
    if (!picture) picture = MakeTestPicture(256, 256);

    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.GetTransform().localPosition = {0, 3.6f, -9.6f};
    cameraObject.GetTransform().SetLocalEulerAngles({12, 0, 0});
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.fieldOfView = 52;
    camera.background = {0.80f, 0.86f, 0.93f, 1};

    GameObject& lightObject = scene.CreateObject("Light");
    lightObject.GetTransform().SetLocalEulerAngles({50, -30, 0});
    auto& light = lightObject.AddComponent<Engine::Light>();
    light.intensity = 0.8f;
    light.ambient = {0.42f, 0.42f, 0.47f, 1};

    // The wall picture the rings rebuild, in a dark frame.
    AddModel(scene, "WallFrame", nullptr, Engine::MakeBox({4.2f, 4.2f, 0.1f}),
             MakeMaterial({0.28f, 0.20f, 0.16f, 1}), {0, 3.9f, 3.1f});
    // The frame's front face is at z 3.1 - 0.05 = 3.05; the picture sits 0.01 before it so the two
    // surfaces don't flicker. Unlit, it keeps its own colours.
    AddModel(scene, "Wall", nullptr, Engine::MakeQuad(3.8f, 3.8f),
             MakeMaterial(Engine::kWhite, true, false, picture), {0, 3.9f, 3.04f});
    // 0.2 thick and centred at -0.1, so its top is at y 0, where the towers stand.
    AddModel(scene, "Floor", nullptr, Engine::MakeBox({12, 0.2f, 9}),
             MakeMaterial({0.86f, 0.82f, 0.74f, 1}), {0, -0.1f, 1});

    const Engine::RingShape ring{0.6f, 0.15f, kRingHeight, 48};
    const Engine::TowerShape towerShape;
    const auto ringMesh = Engine::MakeRing(ring);
    const auto towerMesh = Engine::MakeTower(towerShape);
    const auto ringBody = MakeMaterial({1, 1, 1, 1});
    const auto bandMaterial = MakeMaterial(Engine::kWhite, false, false, picture);
    // Height of the lowest ring's centre: half a ring above the base, plus a 0.01 gap. Each
    // further row adds 0.35.
    const float firstRingY = towerShape.baseHeight + kRingHeight / 2 + 0.01f;
    // Which slice each ring shows: a half-solved board.
    const int stacks[3][3] = {{0, 1, -1}, {0, 2, 1}, {2, -1, -1}};
    // Columns stand at x -1.6, 0 and 1.6. Rows fill from the bottom up.
    for (int column = 0; column < 3; ++column) {
        const float x = (column - 1) * kTowerSpacing;
        const Color towerColor = column == 1 ? kRingColors[1] : Color{0.62f, 0.62f, 0.66f, 1};
        AddModel(scene, "Tower", nullptr, towerMesh, MakeMaterial(towerColor), {x, 0, 0});
        for (int row = 0; row < 3; ++row) {
            const int slice = stacks[column][row];
            // -1 marks an empty slot; these come only above the filled ones, so no ring floats.
            if (slice < 0) continue;
            GameObject& ringObject = AddModel(scene, "Ring", nullptr, ringMesh, ringBody,
                                              {x, firstRingY + row * (kRingHeight + 0.01f), 0});
            // The middle tower, column 1, gets colours 1, 2 and 0 from the bottom up.
            ringObject.GetComponent<Engine::Renderer>()->GetMaterial().color =
                kRingColors[(column + row) % 3];
            auto& collider = ringObject.AddComponent<Engine::CylinderCollider>();
            collider.radius = ring.outerRadius;
            collider.height = kRingHeight;
            // As a child of the ring, the band turns with it.
            AddModel(scene, "Picture", &ringObject, Engine::MakeRingBand(ring, slice, kSlices),
                     bandMaterial, {0, 0, 0});
            // Only the middle tower's top ring spins, a full turn in 12 seconds.
            if (column == 1 && row == 2) {
                ringObject.AddComponent<DemoMotion>().spinDegreesPerSecond = 30;
            }
        }
    }
    // A lifted ring over the right tower and the marker where it may land.
    const float liftY = towerShape.baseHeight + towerShape.poleHeight + 0.5f;
    GameObject& lifted =
        AddModel(scene, "Ring", nullptr, ringMesh, ringBody, {kTowerSpacing, liftY, 0});
    lifted.GetComponent<Engine::Renderer>()->GetMaterial().color = kRingColors[0];
    AddModel(scene, "Picture", &lifted, Engine::MakeRingBand(ring, 1, kSlices), bandMaterial,
             {0, 0, 0});
    lifted.AddComponent<DemoMotion>().bobHeight = 0.08f;
    // The right tower holds one ring, so the marker takes the second row. Its 0.4 alpha needs the
    // transparent flag.
    AddModel(scene, "Marker", nullptr, ringMesh, MakeMaterial({1, 1, 1, 0.4f}, false, true),
             {kTowerSpacing, firstRingY + kRingHeight + 0.01f, 0});

    // The UI.
    GameObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddComponent<Engine::UIRect>().rect = {0, 0, Engine::kCanvasWidth,
                                                        Engine::kCanvasHeight};
    canvasObject.AddComponent<Engine::Canvas>();

    GameObject& title = AddUi(scene, "Title", canvasObject, {40, 50, 1000, 190});
    title.AddComponent<Engine::Image>().color = {0.10f, 0.12f, 0.20f, 0.82f};
    AddLabel(scene, title, "Ringfolio", 100, {1, 1, 1, 1});

    GameObject& qualityLabel = AddUi(scene, "QualityLabel", canvasObject, {60, 280, 520, 110});
    AddLabel(scene, qualityLabel, "Quality", 60, {0.12f, 0.14f, 0.2f, 1},
             Engine::Text::Align::Left);
    GameObject& qualityObject = AddUi(scene, "Quality", canvasObject, {600, 280, 420, 110});
    auto& quality = qualityObject.AddComponent<Engine::Dropdown>();
    quality.options = {"Low", "Medium", "High"};
    // Set before the listener is added, so showing the current level does not set it again.
    quality.SetValue(runtime.quality.Level());
    quality.expanded = true;
    // The list position is passed on as the level, so the options must stay in level order. The
    // runtime is held by reference and must outlive the dropdown.
    quality.AddListener([&runtime](int level) { runtime.quality.SetLevel(level); });

    GameObject& panel = AddUi(scene, "Panel", canvasObject, {40, 1440, 1000, 430});
    panel.AddComponent<Engine::Image>().color = {1, 1, 1, 0.88f};
    GameObject& soundLabel = AddUi(scene, "SoundLabel", panel, {40, 40, 250, 110});
    AddLabel(scene, soundLabel, "Sound", 60, {0.12f, 0.14f, 0.2f, 1}, Engine::Text::Align::Left);
    GameObject& soundObject = AddUi(scene, "Sound", panel, {290, 45, 670, 100});
    auto& sound = soundObject.AddComponent<Engine::Slider>();
    sound.minValue = 0;
    sound.maxValue = 100;
    sound.wholeNumbers = true;
    // Also set before its listener: the mixer gets no value from here until the slider changes.
    sound.SetValue(75);
    sound.AddListener([&runtime](float value) { runtime.mixer.SetFloat("Sound", value); });

    // Rects inside the panel are relative to it.
    const Engine::Rect play{kPlayButton.x - 40, kPlayButton.y - 1440, kPlayButton.width,
                            kPlayButton.height};
    // With the panel at 40, 1440 the button lands at 40, 210 inside it. Moving the panel means
    // changing both subtractions too, or DemoPlayButtonRect no longer matches.
    GameObject& playObject = AddUi(scene, "Play", panel, play);
    playObject.AddComponent<Engine::Image>().color = {0.20f, 0.52f, 0.96f, 1};
    // The button's listener keeps a reference to this component, so it must stay in place as long
    // as the button can be pressed.
    auto& playSound = playObject.AddComponent<Engine::AudioSource>();
    playSound.clip = runtime.assets.Find<Engine::AudioClip>(ToneName(Tone::Lift));
    playObject.AddComponent<Engine::Button>().AddListener([&playSound] { playSound.Play(); });
    AddLabel(scene, playObject, "Play", 72, {1, 1, 1, 1});

    // Same row and size as Play, 40 units to its right, to show a button that can't be pressed; it
    // has no listener.
    GameObject& lockedObject = AddUi(scene, "Locked", panel, {520, 210, 440, 170});
    lockedObject.AddComponent<Engine::Image>().color = {0.96f, 0.56f, 0.20f, 1};
    lockedObject.AddComponent<Engine::Button>().interactable = false;
    AddLabel(scene, lockedObject, "Locked", 72, {1, 1, 1, 1});
}

void StartDemo(Engine::Runtime& runtime, int index) {
    // The test picture stands for the whole set: if it is there, nothing is added again.
    if (!runtime.assets.FindAny(kTestPictureName)) AddPlaceholders(runtime.assets);
    // Registration comes first, since loading looks the scene up by this index.
    runtime.RegisterScene(index, BuildDemoScene);
    runtime.LoadSceneNow(index);
}

}  // namespace Frontend
