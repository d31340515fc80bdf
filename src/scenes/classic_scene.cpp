// The classic mode's scenes: the older level menu and the tower boards.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic/game_manager.h"
#include "classic/player_ray.h"
#include "engine/core/meshes.h"
#include "menu/menu_puzzle.h"
#include "platform/engine/engine.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec3;
using Kelvaro::GameManager;

constexpr Engine::Rect kTitle{0, 120, Engine::kCanvasWidth, 140};
constexpr Engine::Color kInk{0.16f, 0.15f, 0.2f, 1};
constexpr Engine::Color kChosenColor{0.74f, 0.31f, 0.02f, 1};  // white on it 4.9:1
constexpr const char* kRule =
    "Move the stack to another tower,\none ring at a time, never onto a smaller ring.";

// Smallest ring first; told apart with common colour-vision deficiencies.
constexpr Color kRingColors[6] = {
    {0.941f, 0.894f, 0.259f, 1},  // yellow
    {0.902f, 0.624f, 0.0f, 1},    // orange
    {0.835f, 0.369f, 0.0f, 1},    // vermillion
    {0.800f, 0.475f, 0.655f, 1},  // reddish purple
    {0.337f, 0.706f, 0.914f, 1},  // sky blue
    {0.0f, 0.447f, 0.698f, 1},    // blue
};

// Ring sizes and the room they take. The slots are 0.25 apart, so rings
// are a little lower than that and leave a gap for the probes.
constexpr float kRingHeight = 0.2f;
constexpr float kInnerRadius = 0.09f;
constexpr float RingRadius(int size) { return 0.16f + 0.07f * static_cast<float>(size); }
// Just outside the ring's collider: the engine reports a collider that holds
// a ray's start at distance 0, so a probe inside would always see its own ring.
constexpr float kProbeOffset = kRingHeight / 2 + 0.01f;
// Tower origins lie this far below the board's top, so the bottom slot
// (half a unit above the origin) rests on it.
constexpr float kTowerDepth = GameManager::kSlotBase + GameManager::kSlotStep - kRingHeight / 2;
constexpr float kBoardThickness = 0.2f;

std::shared_ptr<Engine::Material> Plain(const std::string& name, Color color) {
    auto material = std::make_shared<Engine::Material>();
    material->name = name;
    material->color = color;
    return material;
}

Engine::Renderer& AddRenderer(GameObject& object, std::shared_ptr<Engine::Mesh> mesh,
                              std::shared_ptr<Engine::Material> material) {
    auto& renderer = object.AddComponent<Engine::Renderer>();
    renderer.mesh = std::move(mesh);
    renderer.SetMaterial(std::move(material));
    return renderer;
}

// Colours the chosen difficulty's button.
void ShowChoice(Engine::Image& easy, Engine::Image& hard, bool isHard) {
    easy.color = isHard ? Widgets::kButtonColor : kChosenColor;
    hard.color = isHard ? kChosenColor : Widgets::kButtonColor;
}

// Counts the moves (a ring set down) against the fewest the board needs,
// 2^n - 1, on the board and on the win screen, and puts the board's Menu
// button away while the win screen shows its own.
class ClassicMoves final : public Engine::ComponentOf<ClassicMoves, Engine::Behaviour> {
public:
    static const char* KindName() { return "ClassicMoves"; }
    Engine::Ref<Kelvaro::GameManager> board;
    Engine::Ref<Engine::Text> counter, winMoves;
    Engine::Ref<Engine::GameObject> boardMenu;
    int moves = 0;
    int best = 0;

    void OnStart() override { Show(); }
    void OnLateFrame() override {
        if (!board) return;
        const bool carrying = static_cast<bool>(board->currentSelectedT);
        if (carrying_ && !carrying) ++moves;
        carrying_ = carrying;
        Show();
        const bool won = board->winScreen && board->winScreen->ActiveInHierarchy();
        if (boardMenu && boardMenu->ActiveSelf() == won) boardMenu->SetActive(!won);
    }
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("board", board);
        visitor("counter", counter);
        visitor("winMoves", winMoves);
        visitor("boardMenu", boardMenu);
        visitor("moves", moves);
        visitor("best", best);
    }

private:
    void Show() {
        if (counter)
            counter->text =
                "Moves " + std::to_string(moves) + " \u00B7 best " + std::to_string(best);
        if (winMoves) {
            winMoves->text =
                std::to_string(moves) + (moves == 1 ? " move" : " moves") +
                (moves == best ? ": the fewest possible" : " \u00B7 best " + std::to_string(best));
        }
    }
    bool carrying_ = false;
};

// Keeps the whole board in view on any screen shape: far enough back that
// its width fits a narrow phone and its height a wide window.
class ClassicFraming final : public Engine::ComponentOf<ClassicFraming, Engine::Behaviour> {
public:
    static const char* KindName() { return "ClassicFraming"; }
    float boardWidth = 1;   // with a margin
    float boardHeight = 1;  // base to lift points, with a margin
    float lowest = 0;       // the base's underside
    float pitch = 14;       // degrees, looking down

    void OnStart() override { Frame(); }
    void OnLateFrame() override {
        if (GetRuntime().ScreenSize() != framedFor_) Frame();
    }
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("boardWidth", boardWidth);
        visitor("boardHeight", boardHeight);
        visitor("lowest", lowest);
        visitor("pitch", pitch);
    }

private:
    void Frame() {
        const Engine::Vec2 screen = GetRuntime().ScreenSize();
        auto* camera = GetGameObject().GetComponent<Engine::Camera>();
        if (camera == nullptr || screen.x <= 0 || screen.y <= 0) return;
        framedFor_ = screen;
        const float tanHalf = std::tan(glm::radians(camera->fieldOfView / 2));
        // The portrait board sits in the lower middle, the bands above it
        // kept for the title and the rule.
        const float byWidth = boardWidth / 2 / (tanHalf * screen.x / screen.y);
        const float byHeight = boardHeight / 2 / (tanHalf * 0.55f);
        const float distance = std::max(byWidth, byHeight);
        const float aimHeight = lowest + boardHeight * 0.5f + distance * 0.12f;
        GetTransform().localPosition = {0, aimHeight + distance * std::sin(glm::radians(pitch)),
                                        -distance * std::cos(glm::radians(pitch))};
    }
    Engine::Vec2 framedFor_{0};
};

std::string RingsCaption(int level, bool hard) {
    return std::to_string(ClassicRingCount(level, hard)) + " rings";
}

}  // namespace

// The older level menu: an easy/hard toggle and one button per level, each
// loading that level's board; Back returns to the main menu.
void BuildClassicMenuScene(Engine::Scene& scene) {
    scene.CreateObject("Camera").AddComponent<Engine::Camera>();
    auto& menu = scene.CreateObject("ClassicMenu").AddComponent<Kelvaro::MenuPuzzle>();
    GameObject& canvas = Widgets::Canvas(scene, "Canvas", 0);
    GameObject& screen = Widgets::Screen(canvas, "ClassicScreen");
    Widgets::Label(screen, "Title", "Classic", kTitle, Widgets::kTitleText);
    Widgets::Label(screen, "Rule", kRule, {40, 300, 1000, 160}, Widgets::kCaptionText);

    Engine::Button& easy = Widgets::TextButton(screen, "EasyButton", "Easy", {120, 560, 400, 140});
    Engine::Button& hard = Widgets::TextButton(screen, "HardButton", "Hard", {560, 560, 400, 140});
    Engine::Image& easyImage = *easy.GetGameObject().GetComponent<Engine::Image>();
    Engine::Image& hardImage = *hard.GetGameObject().GetComponent<Engine::Image>();
    ShowChoice(easyImage, hardImage, menu.complexity);

    std::vector<Engine::Text*> captions;
    for (int level = 0; level < kClassicLevelCount; ++level) {
        const float y = 780 + 200 * static_cast<float>(level);
        Engine::Button& button = Widgets::TextButton(screen, "Level" + std::to_string(level + 1),
                                                     "", {240, y, 600, 160});
        Engine::Text& label =
            *button.GetGameObject().FindChild("Label")->GetComponent<Engine::Text>();
        label.text = RingsCaption(level, menu.complexity);
        label.fontSize = Widgets::kHeadingText;
        captions.push_back(&label);
        const int sceneNumber = kFirstClassicLevel + level;
        button.AddListener([&menu, sceneNumber] { menu.buttonL(sceneNumber); });
    }
    auto choose = [&menu, &easyImage, &hardImage, captions](bool isHard) {
        if (isHard) {
            menu.Hard();
        } else {
            menu.Easy();
        }
        ShowChoice(easyImage, hardImage, menu.complexity);
        for (size_t level = 0; level < captions.size(); ++level) {
            captions[level]->text = RingsCaption(static_cast<int>(level), menu.complexity);
        }
    };
    easy.AddListener([choose] { choose(false); });
    hard.AddListener([choose] { choose(true); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title", "Rule"});

    GameObject& loading = Widgets::LoadingScreen(canvas);
    loading.SetActive(false);
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1740, 360, 140});
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&loading, &scene] {
        loading.SetActive(true);
        scene.GetRuntime().LoadSceneAsync(kBootScene);
    });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    std::vector<std::vector<std::string>> levels;
    for (int level = 0; level < kClassicLevelCount; ++level)
        levels.push_back({"Level" + std::to_string(level + 1)});
    levels.push_back({"BackButton"});
    Widgets::LandscapeColumns(
        screen,
        {{0, 1040, {{"Title"}, {"Rule"}, {"EasyButton", "HardButton"}}}, {1040, 840, levels}});
}

// A classic board of `numberOfRings` rings on three towers, with a way back
// to the classic menu and a win screen.
void BuildClassicBoardScene(Engine::Scene& scene, int numberOfRings) {
    Engine::Runtime& runtime = scene.GetRuntime();
    RegisterContent(runtime);
    const int rings = std::clamp(numberOfRings, 1, 6);
    const float widest = RingRadius(rings);
    const float spacing = 2 * widest + 0.22f;
    const float poleTop =
        GameManager::kSlotBase + GameManager::kSlotStep * (rings + 1) + kRingHeight / 2;
    const float liftHeight = poleTop + kRingHeight / 2 + 0.1f;  // clear of the pole

    // The board first, so its start hook deals before any ring starts.
    GameObject& boardObject = scene.CreateObject("ClassicBoard");
    auto& board = boardObject.AddComponent<GameManager>();
    board.numberOfRings = rings;
    board.numberOfRows = 3;
    board.speedUp = 8;
    board.speedMove = 10;
    board.speedDrop = 8;
    board.material = runtime.assets.Find<Engine::Material>("marker");

    // Frame the board in the lower middle of a portrait screen, a little
    // from above so every ring's top shows.
    const float boardWidth = 2 * spacing + 2 * widest + 0.4f;
    const float distance = boardWidth / 2 / 0.3249f * 1.1f;  // 36-degree horizontal view
    constexpr float kPitch = 14;
    const float aimHeight = (liftHeight - kTowerDepth) * 0.5f + distance * 0.12f;
    GameObject& camera = scene.CreateObject("Main Camera");
    camera.GetTransform().localPosition = {0, aimHeight + distance * std::sin(glm::radians(kPitch)),
                                           -distance * std::cos(glm::radians(kPitch))};
    camera.GetTransform().localRotation = Engine::AngleAxis(kPitch, {1, 0, 0});
    camera.AddComponent<Engine::Camera>().background = {0.93f, 0.92f, 0.89f, 1};
    auto& framing = camera.AddComponent<ClassicFraming>();
    framing.boardWidth = boardWidth * 1.1f;
    framing.boardHeight = liftHeight + kBoardThickness;
    framing.lowest = -kBoardThickness;
    framing.pitch = kPitch;
    // Ahead of every ring, so a press sees the highlight it is meant for.
    camera.AddComponent<Kelvaro::PlayerRay>();

    GameObject& light = scene.CreateObject("Light");
    light.GetTransform().localRotation = Engine::QuatFromEuler({45, 25, 0});
    light.AddComponent<Engine::Light>();

    GameObject& base = scene.CreateObject("Base");
    base.GetTransform().localPosition = {0, -kBoardThickness / 2, 0};
    base.GetTransform().localScale = {boardWidth - 0.2f, kBoardThickness, 2 * widest + 0.3f};
    AddRenderer(base, runtime.assets.Find<Engine::Mesh>("box"),
                Plain("classicBase", {0.62f, 0.45f, 0.30f, 1}));

    Engine::TowerShape pole;
    pole.poleRadius = 0.06f;
    pole.poleHeight = poleTop - kTowerDepth;
    pole.baseRadius = 0.11f;
    pole.baseHeight = 0.02f;
    const auto poleMesh = Engine::MakeTower(pole);
    const auto poleMaterial = Plain("classicPole", {0.80f, 0.70f, 0.56f, 1});
    GameObject& towerGroup = scene.CreateObject("Towers");
    GameObject& liftGroup = scene.CreateObject("LiftPoints");
    for (int t = 0; t < board.numberOfRows; ++t) {
        const float x = spacing * static_cast<float>(t - 1);
        GameObject& tower = scene.CreateObject("Tower" + std::to_string(t), &towerGroup);
        tower.GetTransform().localPosition = {x, -kTowerDepth, 0};
        GameObject& poleObject = scene.CreateObject("Pole", &tower);
        poleObject.GetTransform().localPosition = {0, kTowerDepth, 0};
        AddRenderer(poleObject, poleMesh, poleMaterial);
        board.towers.emplace_back(&tower);

        GameObject& lift = scene.CreateObject("LiftPoint" + std::to_string(t), &liftGroup);
        lift.GetTransform().localPosition = {x, liftHeight - kTowerDepth, 0};
        board.positions.emplace_back(&lift);
    }

    // Templates, top (smallest) ring first, under an inactive parent so they
    // neither show nor take part; their copies are active.
    GameObject& templates = scene.CreateObject("RingTemplates");
    for (int i = 0; i < rings; ++i) {
        const int size = i + 1;
        GameObject& ring = scene.CreateObject("Ring" + std::to_string(size), &templates);
        Engine::RingShape shape;
        shape.outerRadius = RingRadius(size);
        shape.innerRadius = kInnerRadius;
        shape.height = kRingHeight;
        AddRenderer(ring, Engine::MakeRing(shape),
                    Plain("classicRing" + std::to_string(size), kRingColors[i]));
        auto& collider = ring.AddComponent<Engine::CylinderCollider>();
        collider.radius = shape.outerRadius;
        collider.height = kRingHeight;
        auto& piece = ring.AddComponent<Kelvaro::Selectable>();
        piece.ringSize = size;
        GameObject& up = scene.CreateObject("ProbeUp", &ring);
        up.GetTransform().localPosition = {0, kProbeOffset, 0};
        GameObject& down = scene.CreateObject("ProbeDown", &ring);
        down.GetTransform().localPosition = {0, -kProbeOffset, 0};
        down.GetTransform().localRotation = Engine::AngleAxis(180, {1, 0, 0});
        piece.oRay = &up;
        piece.oRay1 = &down;
        board.rings.emplace_back(&ring);
    }
    templates.SetActive(false);

    GameObject& hud = Widgets::Canvas(scene, "Hud", 0);
    Widgets::Label(hud, "Title", std::to_string(rings) + " rings", kTitle, Widgets::kTitleText);
    Widgets::Label(hud, "Rule", kRule, {40, 300, 1000, 160}, Widgets::kCaptionText);
    // The device's back action leaves the board, from play or the win screen.
    Engine::Button& menu = Widgets::TextButton(hud, "MenuButton", "Menu", {60, 1740, 360, 140});
    // Sideways, in the corner right of the board.
    menu.GetGameObject().GetComponent<Engine::UIRect>()->landscape =
        Engine::Rect{1520, 900, 360, 140};
    hud.Find("Title")->GetComponent<Engine::UIRect>()->landscape = Engine::Rect{40, 40, 1000, 130};
    hud.Find("Rule")->GetComponent<Engine::UIRect>()->landscape = Engine::Rect{40, 170, 1000, 160};
    Widgets::AddButtonIcon(menu, "back");
    menu.respondsToBack = true;
    menu.AddListener([&runtime] { runtime.LoadScene(kClassicMenuScene); });
    Engine::Text& counter = Widgets::Label(hud, "MoveCounter", "",
                                           {0, 470, Engine::kCanvasWidth, 70}, Widgets::kBodyText);
    counter.color = {0.16f, 0.15f, 0.2f, 1};
    counter.GetGameObject().GetComponent<Engine::UIRect>()->landscape =
        Engine::Rect{40, 330, 1000, 70};
    Widgets::Anchor(hud, Engine::UIRect::Anchor::Top, {"Title", "Rule", "MoveCounter"});
    Widgets::Anchor(hud, Engine::UIRect::Anchor::Bottom, {"MenuButton"});

    GameObject& winCanvas = Widgets::Canvas(scene, "WinCanvas", 10);
    GameObject& winScreen = Widgets::Screen(winCanvas, "WinScreen", {0.05f, 0.06f, 0.09f, 0.6f});
    // A light card under the words and the buttons: over the dimmed board
    // neither would stand out.
    GameObject& card = winScreen.AddChild("Card");
    card.AddComponent<Engine::UIRect>().rect = {70, 520, 940, 640};
    card.GetComponent<Engine::UIRect>()->landscape = Engine::Rect{390, 110, 1140, 860};
    auto& cardImage = card.AddComponent<Engine::Image>();
    cardImage.color = {0.99f, 0.97f, 0.93f, 1};
    cardImage.cornerRadius = 48;
    Widgets::Label(winScreen, "Title", "Solved!", {0, 560, Engine::kCanvasWidth, 160},
                   Widgets::kTitleText)
        .color = kInk;
    Widgets::Label(winScreen, "Detail", "All " + std::to_string(rings) + " rings moved.",
                   {0, 730, Engine::kCanvasWidth, 100}, Widgets::kBodyText)
        .color = kInk;
    const int index = scene.Index();
    Widgets::TextButton(winScreen, "AgainButton", "Play again", {120, 960, 400, 140})
        .AddListener([&runtime, index] { runtime.LoadScene(index); });
    Engine::Button& winMenu =
        Widgets::TextButton(winScreen, "MenuButton", "Menu", {560, 960, 400, 140});
    winMenu.AddListener([&runtime] { runtime.LoadScene(kClassicMenuScene); });
    // The device's back action leaves from here as the Menu button does.
    winMenu.respondsToBack = true;
    Engine::Text& winMoves = Widgets::Label(winScreen, "Moves", "",
                                            {0, 840, Engine::kCanvasWidth, 80}, Widgets::kBodyText);
    winMoves.color = {0.55f, 0.27f, 0.02f, 1};
    Widgets::LandscapeColumns(
        winScreen, {{420, 1080, {{"Title"}, {"Detail", "Moves"}, {"AgainButton", "MenuButton"}}}},
        150, 930);
    winScreen.SetActive(false);
    board.winScreen = &winScreen;
    auto& moves = hud.AddComponent<ClassicMoves>();
    moves.board = &board;
    moves.counter = &counter;
    moves.winMoves = &winMoves;
    moves.boardMenu = &menu.GetGameObject();
    moves.best = (1 << rings) - 1;
}

}  // namespace Scenes
