#include "scenes/puzzle_scene.h"

#include <string>

#include "board/game_manager_puzzle.h"
#include "board/player_ray_puzzle.h"
#include "board/puzzle_hint.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec3;

// Tower bases: 0-2 a front row on the floor, 3-5 a second row on a raised
// shelf behind it, so the back towers show above the front ones on a
// portrait screen. Three columns use the front row, four add the middle
// back tower, five the two outer back ones (board columns 3, 4 = towers 5, 4).
constexpr float kFrontSpacing = 1.3f;
constexpr float kBackHeight = 2.55f;
constexpr float kBackDepth = 1.3f;
constexpr float kBackSpread = 0.68f;
const Vec3 kTowerBases[6] = {{-kFrontSpacing, 0, 0},
                             {0, 0, 0},
                             {kFrontSpacing, 0, 0},
                             {0, kBackHeight, kBackDepth},
                             {kBackSpread, kBackHeight, kBackDepth},
                             {-kBackSpread, kBackHeight, kBackDepth}};
// Above the pole's top (1.72), so a lifted ring is clear of it.
constexpr float kLiftHeight = 2.05f;

// Rings: 1.0 wide and 0.36 tall, one slot every 0.4 (posDiv 2.5); slot 1
// rests on the tower's base (0.12 high).
constexpr float kRingHeightScale = 1.44f;  // of the 0.25-high ring mesh
constexpr float kPosDiv = 2.5f;
constexpr float kPosMinus = 0.08f;
const Vec3 kTemplatesAt{40, 0, 0};  // far off screen

// Okabe-Ito colours, told apart with every common colour-vision deficiency.
constexpr Color kRingColors[5] = {
    {0.835f, 0.369f, 0.0f, 1},    // vermillion
    {0.337f, 0.706f, 0.914f, 1},  // sky blue
    {0.941f, 0.894f, 0.259f, 1},  // yellow
    {0.0f, 0.620f, 0.451f, 1},    // bluish green
    {0.800f, 0.475f, 0.655f, 1},  // reddish purple
};

template <class T>
std::shared_ptr<T> Find(Engine::Runtime& runtime, const char* name) {
    return runtime.assets.Find<T>(name);
}

// A copy of `source` drawn in the ring templates' turned frame: stretched to
// the ring height, then turned back a quarter about x so it stands upright
// on the board. Null stays null (meshes may not be registered yet).
std::shared_ptr<Engine::Mesh> RingFrameMesh(const std::shared_ptr<Engine::Mesh>& source) {
    if (!source) return nullptr;
    const glm::mat3 scale(glm::vec3(1, 0, 0), glm::vec3(0, kRingHeightScale, 0),
                          glm::vec3(0, 0, 1));
    const glm::mat3 toLocal = glm::mat3_cast(glm::inverse(RingTemplateRotation())) * scale;
    const glm::mat3 normals = glm::transpose(glm::inverse(toLocal));
    auto mesh = std::make_shared<Engine::Mesh>(*source);
    for (Engine::Vertex& vertex : mesh->vertices) {
        vertex.position = toLocal * vertex.position;
        vertex.normal = glm::normalize(normals * vertex.normal);
    }
    if (!mesh->vertices.empty()) {
        mesh->boundsMin = mesh->boundsMax = mesh->vertices.front().position;
        for (const Engine::Vertex& vertex : mesh->vertices) {
            mesh->boundsMin = glm::min(mesh->boundsMin, vertex.position);
            mesh->boundsMax = glm::max(mesh->boundsMax, vertex.position);
        }
    }
    return mesh;
}

Engine::Renderer& AddRenderer(GameObject& object, std::shared_ptr<Engine::Mesh> mesh,
                              std::shared_ptr<Engine::Material> material) {
    auto& renderer = object.AddComponent<Engine::Renderer>();
    renderer.mesh = std::move(mesh);
    renderer.SetMaterial(std::move(material));
    return renderer;
}

std::shared_ptr<Engine::Material> Tinted(const std::shared_ptr<Engine::Material>& source,
                                         const char* name, Color color) {
    auto material =
        source ? std::make_shared<Engine::Material>(*source) : std::make_shared<Engine::Material>();
    material->name = name;
    material->color = color;
    return material;
}

GameObject& Widget(Engine::Scene& scene, GameObject& parent, std::string name, Engine::Rect rect) {
    GameObject& object = scene.CreateObject(std::move(name), &parent);
    object.AddComponent<Engine::UIRect>().rect = rect;
    return object;
}

Engine::Ref<Engine::AudioSource> Sound(Engine::Scene& scene, GameObject& parent, const char* name,
                                       const char* clip) {
    GameObject& object = scene.CreateObject(name, &parent);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.clip = Find<Engine::AudioClip>(scene.GetRuntime(), clip);
    return &source;
}

constexpr Color kHelpButtonColor{0.16f, 0.45f, 0.62f, 0.92f};
constexpr Color kHudInk{0.16f, 0.15f, 0.2f, 1};

// The helpers beside the rules: a move counter over the board, Hint and
// Undo at the bottom corners, the hint's glows on the board, and the moves
// beside the optimum on the win screen (between the rewards and the ways
// out).
void BuildBoardHelp(Engine::Scene& scene, Kelvaro::GameManagerPuzzle& board, GameObject& hud,
                    GameObject& winScreen, const std::shared_ptr<Engine::Mesh>& ringMesh) {
    Engine::Runtime& runtime = scene.GetRuntime();
    auto& help = scene.CreateObject("BoardHelp").AddComponent<Kelvaro::PuzzleHint>();
    help.board = &board;

    Engine::Text& counter = Widgets::Label(hud, "MoveCounter", "Moves 0", {40, 50, 420, 100}, 64);
    counter.color = kHudInk;
    counter.alignment = Engine::Text::Align::Left;
    help.moveCounter = &counter;

    Engine::Button& hint = Widgets::TextButton(hud, "HintButton", "Hint", {60, 1690, 300, 140});
    hint.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    hint.AddListener([&help] { help.RequestHint(); });
    help.hintButton = &hint;
    Engine::Button& undo = Widgets::TextButton(hud, "UndoButton", "Undo", {720, 1690, 300, 140});
    undo.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    undo.AddListener([&help] { help.UndoMove(); });
    help.undoButton = &undo;
    Engine::Text& message = Widgets::Label(hud, "HintMessage", "", {60, 1840, 960, 70}, 46);
    message.color = kHudInk;
    help.message = &message;
    board.buttonsToHide.emplace_back(&hint.GetGameObject());
    board.buttonsToHide.emplace_back(&undo.GetGameObject());
    board.buttonsToHide.emplace_back(&message.GetGameObject());

    // Glows: a white band round the ring, and a white ghost of it on
    // the slot where it lands.
    const auto glow = Tinted(Find<Engine::Material>(runtime, "marker"), "hintGlow", {1, 1, 1, 1});  // white: no ring colour
    GameObject& ringGlow = scene.CreateObject("HintRingGlow");
    ringGlow.GetTransform().localScale = {1.2f, 1.2f, 0.4f};  // a band round the ring's middle
    AddRenderer(ringGlow, ringMesh, glow);
    ringGlow.SetActive(false);
    help.ringGlow = &ringGlow;
    GameObject& targetGlow = scene.CreateObject("HintTargetGlow");
    AddRenderer(targetGlow, ringMesh, glow);
    targetGlow.SetActive(false);
    help.targetGlow = &targetGlow;

    Engine::Text& winMoves = Widgets::Label(winScreen, "MovesAndBest", "", {90, 1075, 900, 80}, 52);
    winMoves.color = {1, 1, 1, 1};
    help.winMoves = &winMoves;
}

}  // namespace

Engine::Quat RingTemplateRotation() {
    return Engine::AngleAxis(90, {1, 0, 0});
}

void BuildPuzzleScene(Engine::Scene& scene, bool hard) {
    Engine::Runtime& runtime = scene.GetRuntime();
    RegisterContent(runtime);

    // The board first, so its start hook deals before any ring starts.
    GameObject& boardObject = scene.CreateObject(hard ? "HardBoard" : "EasyBoard");
    auto& board = boardObject.AddComponent<Kelvaro::GameManagerPuzzle>();
    board.numberOfRows = 3;
    board.speedUp = 12;
    board.speedMove = 14;
    board.speedDrop = 12;
    board.speedRotation = 10;  // meets 90- and 180-degree steps exactly
    board.posDiv = kPosDiv;
    board.posMinus = kPosMinus;
    board.material = Find<Engine::Material>(runtime, "marker");
    board.color.assign(std::begin(kRingColors), std::end(kRingColors));

    GameObject& camera = scene.CreateObject("Main Camera");
    camera.GetTransform().localPosition = {0, 2.6f, -7.2f};
    camera.GetTransform().localRotation = Engine::AngleAxis(4, {1, 0, 0});  // a little downward
    camera.AddComponent<Engine::Camera>().background = {0.93f, 0.92f, 0.89f, 1};
    camera.AddComponent<Kelvaro::PlayerRayPuzzle>();

    GameObject& light = scene.CreateObject("Light");
    light.GetTransform().localRotation = Engine::QuatFromEuler({40, 20, 0});
    light.AddComponent<Engine::Light>();

    GameObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().localPosition = {0, 5.7f, 3.2f};
    wall.GetTransform().localScale = {2.6f, 2.6f, 1};
    AddRenderer(wall, Find<Engine::Mesh>(runtime, "quad"), Find<Engine::Material>(runtime, "wall"));
    board.wall = &wall;

    const auto towerMaterial = Find<Engine::Material>(runtime, "tower");
    GameObject& shelf = scene.CreateObject("Shelf");
    shelf.GetTransform().localPosition = {0, kBackHeight / 2, kBackDepth};
    shelf.GetTransform().localScale = {2.9f, kBackHeight, 1.4f};
    AddRenderer(shelf, Find<Engine::Mesh>(runtime, "box"),
                Tinted(towerMaterial, "shelf", {0.72f, 0.70f, 0.66f, 1}));

    GameObject& towerGroup = scene.CreateObject("Towers");
    GameObject& liftGroup = scene.CreateObject("LiftPoints");
    for (int i = 0; i < 6; ++i) {
        GameObject& tower = scene.CreateObject("Tower" + std::to_string(i), &towerGroup);
        tower.GetTransform().localPosition = kTowerBases[i];
        AddRenderer(tower, Find<Engine::Mesh>(runtime, "tower"), towerMaterial);
        board.towers.emplace_back(&tower);

        GameObject& lift = scene.CreateObject("LiftPoint" + std::to_string(i), &liftGroup);
        lift.GetTransform().localPosition = kTowerBases[i] + Vec3(0, kLiftHeight, 0);
        board.positions.emplace_back(&lift);
    }

    // One template per picture slice, bottom to top. The body is the ring
    // object itself (markers show only the body), the picture face its first
    // child. The box collider is in the turned frame: its z is vertical.
    GameObject& templates = scene.CreateObject("RingTemplates");
    templates.GetTransform().localPosition = kTemplatesAt;
    const auto ringMesh = RingFrameMesh(Find<Engine::Mesh>(runtime, "ring"));
    for (int part = 0; part < board.numberOfRows; ++part) {
        GameObject& ring = scene.CreateObject("Ring" + std::to_string(part), &templates);
        ring.GetTransform().localPosition = {0, 0.5f * static_cast<float>(part), 0};
        ring.GetTransform().localRotation = RingTemplateRotation();
        AddRenderer(ring, ringMesh, Find<Engine::Material>(runtime, "ringBody"));
        auto& collider = ring.AddComponent<Engine::BoxCollider>();
        collider.size = {1.0f, 1.0f, 0.38f};
        auto& piece = ring.AddComponent<Kelvaro::SelectablePuzzle>();
        piece.imagePart = part;
        GameObject& face = scene.CreateObject("Picture", &ring);
        AddRenderer(
            face,
            RingFrameMesh(Find<Engine::Mesh>(runtime, ("ringBand" + std::to_string(part)).c_str())),
            Find<Engine::Material>(runtime, "ringPicture"));
        board.rings.emplace_back(&ring);
    }

    GameObject& sounds = scene.CreateObject("Sounds");
    board.podnatie = Sound(scene, sounds, "Lift", "lift");
    board.kladenie = Sound(scene, sounds, "Drop", "drop");
    board.winSound = Sound(scene, sounds, "Win", "win");
    board.oneStar = Sound(scene, sounds, "OneStar", "oneStar");
    board.twoStar = Sound(scene, sounds, "TwoStar", "twoStar");
    board.threeStar = Sound(scene, sounds, "ThreeStar", "threeStar");
    // The level's ambience (silent for now); the win mutes it.
    board.audioSource = Sound(scene, sounds, "Ambience", "");
    board.audioSource->loop = true;

    // Controls over the board; the win hides them.
    GameObject& hud = scene.CreateObject("Hud");
    hud.AddComponent<Engine::Canvas>();
    GameObject& pause = Widget(scene, hud, "PauseButton", {920, 40, 120, 120});
    pause.AddComponent<Engine::Image>().color = {0.2f, 0.2f, 0.24f, 0.85f};
    pause.AddComponent<Engine::Button>();
    board.buttonsToHide.emplace_back(&pause);

    // The win screen: three stars revealed one by one, three markers below
    // them and three bursts that play with the second and third star.
    GameObject& winCanvas = scene.CreateObject("WinCanvas");
    winCanvas.AddComponent<Engine::Canvas>().sortOrder = 10;
    GameObject& winScreen = Widget(scene, winCanvas, "WinScreen", {});
    winScreen.GetComponent<Engine::UIRect>()->stretch = true;
    winScreen.AddComponent<Engine::Image>().color = {0, 0, 0, 0.45f};
    board.winScreen = &winScreen;
    const Color starColor{0.96f, 0.78f, 0.18f, 1};
    std::vector<Engine::Ref<Engine::Animator>> starAnimators, burstAnimators;
    for (int i = 0; i < 3; ++i) {
        GameObject& star = Widget(scene, winScreen, "Star" + std::to_string(i),
                                  {140 + 300 * static_cast<float>(i), 560, 200, 200});
        star.AddComponent<Engine::Image>().color = starColor;
        starAnimators.emplace_back(&star.AddComponent<Engine::Animator>());
        board.stars.emplace_back(&star);
    }
    for (int i = 0; i < 3; ++i) {
        GameObject& spray = Widget(scene, winScreen, "Spray" + std::to_string(i),
                                   {190 + 300 * static_cast<float>(i), 860, 100, 100});
        spray.AddComponent<Engine::Image>().color = kRingColors[i];
        board.sprays.emplace_back(&spray);
    }
    const float burstX[3] = {440, 640, 240};  // with the second star, then beside the third
    for (int i = 0; i < 3; ++i) {
        GameObject& burst =
            Widget(scene, winScreen, "Burst" + std::to_string(i), {burstX[i], 500, 200, 320});
        burst.AddComponent<Engine::Image>().color = {1, 1, 1, 0};
        burst.GetComponent<Engine::Image>()->raycastTarget = false;
        burstAnimators.emplace_back(&burst.AddComponent<Engine::Animator>());
    }
    board.animator = {starAnimators[0],  starAnimators[1],  starAnimators[2],
                      burstAnimators[0], burstAnimators[1], burstAnimators[2]};
    board.animState = {"StarPop", "Burst", "BurstLeft", "BurstRight"};

    BuildBoardHelp(scene, board, hud, winScreen, ringMesh);
}

}  // namespace Scenes
