#include "scenes/puzzle_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/challenge_share.h"
#include "board/challenge_watch.h"
#include "board/game_manager_puzzle.h"
#include "board/camera_control.h"
#include "board/camera_framing.h"
#include "progress/pause_menu.h"
#include "board/player_ray_puzzle.h"
#include "board/puzzle_hint.h"
#include "board/ring_marks.h"
#include "menu/menu_manager_puzzle.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/orbit_camera.h"
#include "progress/analitycs_component.h"
#include "progress/level_finish.h"
#include "scenes/board_look.h"
#include "scenes/content.h"
#include "scenes/icons.h"
#include "scenes/marker_pulse.h"
#include "scenes/music.h"
#include "scenes/reward_flight.h"
#include "scenes/scene_table.h"
#include "scenes/widgets.h"
#include "content/service_settings.h"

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
// The orbit: around a point above the front row, at the distance that
// frames the five-tower board; it starts 4 degrees up, looking a little down.
const Vec3 kCameraTarget{0, 2.1f, 0};
constexpr float kCameraRadius = 7.22f;
constexpr float kCameraStartElevation = 4;

// The floor under the front row, and each base's shadow on it or on the
// shelf: just above the surface, shifted the way the key light falls.
constexpr float kStageDepth = 0.4f;
// The shelf's are smaller, so none overhangs its edge.
const Vec3 kShadowOffset{0.06f, 0.004f, 0.08f};
constexpr float kFloorShadowSize = 1.9f, kShelfShadowSize = 1.6f;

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

// Where the object goes on a landscape screen.
void Sideways(GameObject& object, Engine::Rect rect) {
    object.GetComponent<Engine::UIRect>()->landscape = rect;
}

Engine::Ref<Engine::AudioSource> Sound(Engine::Scene& scene, GameObject& parent, const char* name,
                                       const char* clip) {
    GameObject& object = scene.CreateObject(name, &parent);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.clip = Find<Engine::AudioClip>(scene.GetRuntime(), clip);
    return &source;
}

constexpr Color kPanelColor{0.99f, 0.97f, 0.92f, 1};
constexpr Color kInkColor{0.16f, 0.15f, 0.2f, 1};
constexpr Color kSecondaryButton{0.38f, 0.40f, 0.46f, 1};

Engine::Text& Glyph(GameObject& parent, const std::string& name, const char* glyph,
                    Engine::Rect rect, float size, Color color) {
    Engine::Text& text = Widgets::Label(parent, name, glyph, rect, size);
    text.color = color;
    return text;
}

// A dark square with the pause sign.
GameObject& BuildHud(Engine::Scene& scene, Kelvaro::GameManagerPuzzle& board,
                     Kelvaro::PauseMenu& pauseMenu) {
    GameObject& hud = Widgets::Canvas(scene, "Hud", 0);
    GameObject& pause = Widget(scene, hud, "PauseButton", {908, 40, 132, 132});
    pause.GetComponent<Engine::UIRect>()->anchor = Engine::UIRect::Anchor::Top;
    Sideways(pause, {1748, 40, 132, 132});
    pause.AddComponent<Engine::Image>().color = {0.2f, 0.2f, 0.24f, 0.85f};
    // The device's back action (Escape, a phone's back gesture) pauses, and
    // on the overlay resumes.
    auto& pauseButton = pause.AddComponent<Engine::Button>();
    pauseButton.respondsToBack = true;
    pauseButton.AddListener([&pauseMenu] { pauseMenu.Pause(); });
    pause.GetComponent<Engine::Image>()->cornerRadius = 28;
    Widgets::IconImage(pause, "Icon", "pause", {31, 31, 70, 70});
    board.buttonsToHide.emplace_back(&pause);
    pauseMenu.pauseButton = &pause;
    return hud;
}

// A top-to-bottom gradient, stretched over an image's rect (rounded by its
// corner radius); made once per name.
std::shared_ptr<Engine::Texture> Gradient(Engine::Runtime& runtime, const char* name, Color top,
                                          Color bottom) {
    if (auto made = runtime.assets.Find<Engine::Texture>(name)) return made;
    constexpr int kHeight = 64;
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = name;
    texture->width = 2;
    texture->height = kHeight;
    texture->pixels.resize(static_cast<size_t>(2 * kHeight * 4));
    for (int y = 0; y < kHeight; ++y) {
        const float t = static_cast<float>(y) / (kHeight - 1);
        const float channels[4] = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                   top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < 2; ++x) {
            for (int c = 0; c < 4; ++c) {
                texture->pixels[static_cast<size_t>((y * 2 + x) * 4 + c)] =
                    static_cast<std::uint8_t>(
                        std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255));
            }
        }
    }
    runtime.assets.Add(texture);
    return texture;
}

Engine::Image& Picture(Engine::Scene& scene, GameObject& parent, std::string name,
                       Engine::Rect rect, std::shared_ptr<Engine::Texture> sprite,
                       Color color = Engine::kWhite) {
    auto& image = Widget(scene, parent, std::move(name), rect).AddComponent<Engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = false;
    return image;
}

// A coloured button with an icon before its caption.
Engine::Button& IconButton(GameObject& parent, const std::string& name, const std::string& caption,
                           const char* icon, Engine::Rect rect, Color color, float fontSize) {
    Engine::Button& button = Widgets::TextButton(parent, name, caption, rect);
    button.GetGameObject().GetComponent<Engine::Image>()->color = color;
    Widgets::CaptionOf(button).fontSize = fontSize;
    Widgets::AddButtonIcon(button, icon);
    return button;
}

constexpr Color kCardTop{1.0f, 0.985f, 0.95f, 1};
constexpr Color kCardBottom{0.975f, 0.93f, 0.85f, 1};
constexpr Color kRibbonTop{0.80f, 0.26f, 0.30f, 1};  // white on it 4.7:1
constexpr Color kRibbonBottom{0.68f, 0.16f, 0.24f, 1};
constexpr Color kRewardPanel{0.94f, 0.89f, 0.80f, 1};
constexpr Color kMutedInk{0.42f, 0.39f, 0.36f, 1};
constexpr Color kContinueButton{0.74f, 0.31f, 0.02f, 1};  // white on it 4.9:1, on the card 4.6:1
constexpr Color kVideoButton{0.42f, 0.36f, 0.86f, 1};

// The win screen: a card under a ribbon with the title, three star slots
// that the stars pop into one by one (glints round each, confetti from the
// card's lower corners on three), the move count, the money and token
// rewards counting up beside their icons and the token sockets (filled for
// the tokens this level has paid), and the ways out.
void BuildWinScreen(Engine::Scene& scene, Kelvaro::GameManagerPuzzle& board,
                    Kelvaro::LevelFinish& finish) {
    Engine::Runtime& runtime = scene.GetRuntime();
    GameObject& winCanvas = Widgets::Canvas(scene, "WinCanvas", 10);
    GameObject& winScreen = Widget(scene, winCanvas, "WinScreen", {});
    winScreen.GetComponent<Engine::UIRect>()->stretch = true;
    winScreen.AddComponent<Engine::Image>().color = {0.04f, 0.05f, 0.1f, 0.62f};
    board.winScreen = &winScreen;

    // Sideways the card is wide: the stars and rewards on its left half,
    // the ways out on its right.
    const Engine::Rect cardRect{90, 320, 900, 1480}, wideCard{160, 90, 1600, 900};
    Engine::Image& shadow = Picture(scene, winScreen, "CardShadow",
                                    {cardRect.x, cardRect.y + 18, cardRect.width, cardRect.height},
                                    nullptr, {0, 0, 0, 0.3f});
    shadow.cornerRadius = 60;
    Sideways(shadow.GetGameObject(),
             {wideCard.x, wideCard.y + 18, wideCard.width, wideCard.height});
    GameObject& card = Widget(scene, winScreen, "Card", cardRect);
    Sideways(card, wideCard);
    auto& cardImage = card.AddComponent<Engine::Image>();
    cardImage.sprite = Gradient(runtime, "winCardGradient", kCardTop, kCardBottom);
    cardImage.cornerRadius = 60;

    // The ribbon sits across the card's top edge, wider than the card.
    Engine::Image& ribbon =
        Picture(scene, card, "Ribbon", {-50, -70, 1000, 150},
                Gradient(runtime, "winRibbonGradient", kRibbonTop, kRibbonBottom));
    ribbon.cornerRadius = 40;
    Sideways(ribbon.GetGameObject(), {300, -70, 1000, 150});
    finish.title = &Glyph(ribbon.GetGameObject(), "Title", "Level complete!", {0, 0, 1000, 150},
                          Widgets::kTitleText, Engine::kWhite);

    // Stars: the empty slots always show; the gold star over each pops in.
    std::vector<Engine::Ref<Engine::Animator>> starAnimators, burstAnimators;
    const Engine::Rect starRects[3] = {
        {95, 180, 230, 230}, {305, 120, 290, 290}, {575, 180, 230, 230}};
    for (int i = 0; i < 3; ++i) {
        Widgets::IconImage(card, "StarSlot" + std::to_string(i), "starSlot", starRects[i]);
        Engine::Image& star =
            Widgets::IconImage(card, "Star" + std::to_string(i), "starGold", starRects[i]);
        starAnimators.emplace_back(&star.GetGameObject().AddComponent<Engine::Animator>());
        board.stars.emplace_back(&star.GetGameObject());
    }
    // Rewards: an icon, a caption, and "+" with the counting amount.
    Picture(scene, card, "Rewards", {70, 500, 760, 290}, nullptr, kRewardPanel).cornerRadius = 40;
    auto rewardRow = [&](const std::string& name, const char* caption, const char* icon,
                         const char* flight, float y) -> Engine::Text& {
        GameObject& row = Widget(scene, card, name, {70, y, 760, 130});
        GameObject& purse = Widgets::IconImage(row, "Icon", icon, {30, 17, 96, 96}).GetGameObject();
        // Short of the token pips, which larger text must not reach.
        Glyph(row, "Caption", caption, {150, 0, 200, 130}, Widgets::kBodyText, kInkColor)
            .alignment = Engine::Text::Align::Left;
        Glyph(row, "Plus", "+", {580, 0, 45, 130}, Widgets::kCountText, kInkColor);
        Engine::Text& amount =
            Glyph(row, "Amount", "0", {625, 0, 130, 130}, Widgets::kCountText, kInkColor);
        amount.alignment = Engine::Text::Align::Left;
        AddRewardFlight(row, amount, purse, flight);
        return amount;
    };
    finish.moneyT = &rewardRow("MoneyRow", "Coins", "coin", "CoinFlight", 510);
    Engine::Text& tokens = rewardRow("TokensRow", "Tokens", "token", "TokenFlight", 650);
    finish.tokenT = &tokens;
    GameObject& tokensRow = *tokens.GetGameObject().Parent();
    for (int i = 0; i < 3; ++i) {
        const Engine::Rect rect{370 + 64 * static_cast<float>(i), 35, 60, 60};
        finish.markerSlots.emplace_back(
            &Widgets::IconImage(tokensRow, "SpraySlot" + std::to_string(i), "tokenSlot", rect,
                                {0.55f, 0.5f, 0.45f, 0.55f})
                 .GetGameObject());
        Engine::Image& token =
            Widgets::IconImage(tokensRow, "Spray" + std::to_string(i), "token", rect);
        board.sprays.emplace_back(&token.GetGameObject());
    }

    // The bonus video doubles the money and adds a token.
    Engine::Button& bonus = IconButton(card, "BonusButton", "Watch a video: double", "play",
                                       {100, 830, 700, 132}, kVideoButton, Widgets::kCaptionText);
    Sideways(bonus.GetGameObject(), {850, 170, 700, 132});
    bonus.AddListener([&finish] { finish.ShowRewardedAd(); });
    finish.btnReward = bonus;
    // A challenge pays nothing: its card leaves the rewards out.
    for (const char* name : {"Rewards", "MoneyRow", "TokensRow"})
        finish.rewardsOnly.emplace_back(card.FindChild(name));
    finish.rewardsOnly.emplace_back(&bonus.GetGameObject());
    Engine::Text& note =
        Widgets::Label(card, "ChallengeNote", "", {70, 520, 760, 300}, Widgets::kBodyText);
    note.color = kMutedInk;
    note.GetGameObject().SetActive(false);
    finish.challengeNote = &note;
    finish.rewardedUnitId = Services::GameServiceSettings().rewardedAdUnitId;
    Engine::Button& save = IconButton(card, "SaveButton", "Continue", "play", {100, 985, 700, 140},
                                      kContinueButton, Widgets::kHeadingText);
    save.AddListener([&finish] { finish.SaveAndLoad(); });
    Sideways(save.GetGameObject(), {850, 360, 700, 140});
    Engine::Button& restart =
        IconButton(card, "RestartButton", "Restart", "restart", {100, 1150, 335, 132},
                   kSecondaryButton, Widgets::kBodyText);
    restart.AddListener([&finish] { finish.RestartLevel(); });
    Sideways(restart.GetGameObject(), {850, 560, 335, 132});
    // The device's back action is the card's Back.
    Engine::Button& back = IconButton(card, "BackButton", "Back", "back", {465, 1150, 335, 132},
                                      kSecondaryButton, Widgets::kBodyText);
    back.respondsToBack = true;
    back.AddListener([&finish] { finish.ButtonBack(); });
    Sideways(back.GetGameObject(), {1215, 560, 335, 132});

    // With the second star the ring of glints round it; with the third the
    // confetti from the left and the right corner. Drawn over the
    // card and its buttons; nothing here takes presses.
    const Engine::Rect burstRects[3] = {starRects[1], {-20, 1180, 120, 120}, {800, 1180, 120, 120}};
    const Engine::Rect wideBursts[3] = {starRects[1], {-20, 780, 120, 120}, {1500, 780, 120, 120}};
    for (int i = 0; i < 3; ++i) {
        GameObject& burst = Widget(scene, card, "Burst" + std::to_string(i), burstRects[i]);
        Sideways(burst, wideBursts[i]);
        burstAnimators.emplace_back(&burst.AddComponent<Engine::Animator>());
    }
    board.animator = {starAnimators[0],  starAnimators[1],  starAnimators[2],
                      burstAnimators[0], burstAnimators[1], burstAnimators[2]};
    board.animState = {"StarPop", "Burst", "BurstLeft", "BurstRight"};
}

// The pause overlay: it dims the board and takes every press on the UI.
void BuildPauseOverlay(Engine::Scene& scene, Kelvaro::PauseMenu& pauseMenu) {
    GameObject& canvas = Widgets::Canvas(scene, "PauseCanvas", 20);
    GameObject& overlay = Widgets::Screen(canvas, "PauseMenu", {0, 0, 0, 0.55f});
    GameObject& card = Widget(scene, overlay, "Card", {140, 560, 800, 760});
    Sideways(card, {560, 160, 800, 760});
    auto& cardImage = card.AddComponent<Engine::Image>();
    cardImage.color = kPanelColor;
    Widgets::MakeCard(cardImage);
    Glyph(card, "Title", "Paused", {0, 50, 800, 130}, Widgets::kTitleText, kInkColor);
    Engine::Button& resume =
        Widgets::TextButton(card, "ResumeButton", "Resume", {100, 230, 600, 140});
    Widgets::AddButtonIcon(resume, "play");
    resume.respondsToBack = true;
    resume.AddListener([&pauseMenu] { pauseMenu.Resume(); });
    Engine::Button& restart =
        Widgets::TextButton(card, "RestartButton", "Restart", {100, 400, 600, 140});
    Widgets::AddButtonIcon(restart, "restart");
    restart.AddListener([&pauseMenu] { pauseMenu.RestartLevel(); });
    restart.GetGameObject().GetComponent<Engine::Image>()->color = kSecondaryButton;
    Engine::Button& back = Widgets::TextButton(card, "BackButton", "Back", {100, 570, 600, 140});
    Widgets::AddButtonIcon(back, "back");
    back.AddListener([&pauseMenu] { pauseMenu.ButtonBack(); });
    back.GetGameObject().GetComponent<Engine::Image>()->color = kSecondaryButton;
    overlay.SetActive(false);
    pauseMenu.pauseMenuUI = &overlay;
}

constexpr Color kHelpButtonColor{0.16f, 0.45f, 0.62f, 0.92f};

// The helpers beside the rules: a move counter over the board, Hint and
// Undo in the top bar beside it (the board and the camera stick fill the
// bottom), the hint's glows on the board, and the moves
// beside the optimum on the win screen (between the rewards and the ways
// out).
void BuildBoardHelp(Engine::Scene& scene, Kelvaro::GameManagerPuzzle& board, GameObject& hud,
                    GameObject& winScreen, const std::shared_ptr<Engine::Mesh>& ringMesh) {
    Engine::Runtime& runtime = scene.GetRuntime();
    auto& help = scene.CreateObject("BoardHelp").AddComponent<Kelvaro::PuzzleHint>();
    help.board = &board;

    Engine::Text& counter =
        Widgets::Label(hud, "MoveCounter", "Moves 0", {40, 50, 400, 100}, Widgets::kHeadingText);
    counter.color = kInkColor;
    counter.alignment = Engine::Text::Align::Left;
    help.moveCounter = &counter;

    Engine::Button& hint = Widgets::TextButton(hud, "HintButton", "Hint", {456, 40, 210, 132});
    Sideways(hint.GetGameObject(), {1290, 40, 210, 132});
    hint.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    hint.AddListener([&help] { help.RequestHint(); });
    help.hintButton = &hint;
    Engine::Button& undo = Widgets::TextButton(hud, "UndoButton", "Undo", {682, 40, 210, 132});
    Sideways(undo.GetGameObject(), {1515, 40, 210, 132});
    undo.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    undo.AddListener([&help] { help.UndoMove(); });
    help.undoButton = &undo;
    Engine::Text& message =
        Widgets::Label(hud, "HintMessage", "", {40, 180, 700, 46}, Widgets::kCaptionText);
    message.color = kInkColor;
    message.alignment = Engine::Text::Align::Left;
    help.message = &message;
    Widgets::Anchor(hud, Engine::UIRect::Anchor::Top,
                    {"MoveCounter", "HintButton", "UndoButton", "HintMessage"});
    // The win card shows the moves itself; a counter left over the dim reads as a stray label.
    board.buttonsToHide.emplace_back(&counter.GetGameObject());
    board.buttonsToHide.emplace_back(&hint.GetGameObject());
    board.buttonsToHide.emplace_back(&undo.GetGameObject());
    board.buttonsToHide.emplace_back(&message.GetGameObject());

    // Glows: a white band round the ring, and a white ghost of it on
    // the slot where it lands.
    const auto glow = Tinted(Find<Engine::Material>(runtime, "marker"), "hintGlow",
                             {1, 1, 1, 1});  // white: no ring colour
    GameObject& ringGlow = scene.CreateObject("HintRingGlow");
    ringGlow.GetTransform().localScale = {1.2f, 1.2f, 0.4f};  // a band round the ring's middle
    AddRenderer(ringGlow, ringMesh, glow);
    ringGlow.SetActive(false);
    help.ringGlow = &ringGlow;
    GameObject& targetGlow = scene.CreateObject("HintTargetGlow");
    AddRenderer(targetGlow, ringMesh, glow);
    targetGlow.SetActive(false);
    help.targetGlow = &targetGlow;

    // On the card, under the stars.
    GameObject* card = winScreen.FindChild("Card");
    Engine::Text& winMoves = Widgets::Label(card != nullptr ? *card : winScreen, "MovesAndBest", "",
                                            {0, 420, 900, 70}, Widgets::kBodyText);
    winMoves.color = kMutedInk;
    help.winMoves = &winMoves;

    // A challenge that came with its moves offers to play them.
    auto& watch = scene.CreateObject("ChallengeWatch").AddComponent<Kelvaro::ChallengeWatch>();
    watch.board = &board;
    Engine::Button& watchButton =
        Widgets::TextButton(hud, "WatchButton", "Watch", {40, 240, 280, 132});
    watchButton.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    watchButton.AddListener([&watch] { watch.Toggle(); });
    watch.button = &watchButton;
    watch.label = &Widgets::CaptionOf(watchButton);
    watchButton.GetGameObject().SetActive(false);
    Widgets::Anchor(hud, Engine::UIRect::Anchor::Top, {"WatchButton"});
    board.buttonsToHide.emplace_back(&watchButton.GetGameObject());

    // Under the ways out: the deal as a challenge link.
    auto& share = scene.CreateObject("ChallengeShare").AddComponent<Kelvaro::ChallengeShare>();
    share.board = &board;
    share.hint = &help;
    Engine::Button& shareButton = Widgets::TextButton(
        card != nullptr ? *card : winScreen, "ShareButton", "Share", {100, 1312, 700, 132});
    Sideways(shareButton.GetGameObject(), {850, 730, 700, 132});
    shareButton.GetGameObject().GetComponent<Engine::Image>()->color = kHelpButtonColor;
    Widgets::CaptionOf(shareButton).fontSize = Widgets::kBodyText;
    shareButton.AddListener([&share] { share.Share(); });
    share.label = &Widgets::CaptionOf(shareButton);
    share.button = &shareButton;
}

// The contact shadow under a tower's base: a soft blob in the stage's own
// darkest tone, laid flat and a little away from the key light.
std::shared_ptr<Engine::Material> BlobShadowMaterial(Engine::Runtime& runtime,
                                                     const BoardLook& look) {
    auto material = std::make_shared<Engine::Material>();
    material->name = "blobShadow";
    material->unlit = true;
    material->transparent = true;
    material->color = {look.stage.r * 0.2f, look.stage.g * 0.2f, look.stage.b * 0.22f, 0.6f};
    material->SetTexture("_BaseMap", BlobShadowPicture(runtime.assets));
    return material;
}

// A white disc with a soft rim, tinted by the images that show it.
std::shared_ptr<Engine::Texture> Disc(Engine::Runtime& runtime) {
    if (auto disc = runtime.assets.Find<Engine::Texture>("disc")) return disc;
    constexpr int kSize = 128;
    auto disc = std::make_shared<Engine::Texture>();
    disc->name = "disc";
    disc->width = disc->height = kSize;
    disc->pixels.assign(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float distance = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
            const float alpha = std::clamp(kSize / 2.0f - distance, 0.0f, 1.0f);
            disc->pixels[static_cast<size_t>((y * kSize + x) * 4 + 3)] =
                static_cast<std::uint8_t>(alpha * 255);
        }
    }
    runtime.assets.Add(disc);
    return disc;
}

// The stick sits in the bottom left corner, below the front towers, where
// no ring ever lies behind it: presses reach colliders whatever the UI shows.
Engine::Joystick& CameraStick(Engine::Scene& scene, GameObject& hud) {
    const auto disc = Disc(scene.GetRuntime());
    GameObject& stick = Widget(scene, hud, "CameraStick", kCameraStick);
    stick.GetComponent<Engine::UIRect>()->anchor = Engine::UIRect::Anchor::Bottom;
    Sideways(stick, {kCameraStick.x,
                     Engine::kLandscapeCanvasHeight - (Engine::kCanvasHeight - kCameraStick.y),
                     kCameraStick.width, kCameraStick.height});
    auto& base = stick.AddComponent<Engine::Image>();
    base.sprite = disc;
    base.color = {0.2f, 0.2f, 0.24f, 0.3f};
    const float knob = kCameraStick.width * 0.45f;
    GameObject& knobObject = Widget(scene, stick, "Knob", {0, 0, knob, knob});
    auto& knobImage = knobObject.AddComponent<Engine::Image>();
    knobImage.sprite = disc;
    knobImage.color = {0.2f, 0.2f, 0.24f, 0.85f};
    knobImage.raycastTarget = false;
    auto& joystick = stick.AddComponent<Engine::Joystick>();
    joystick.deadZone = 0.15f;
    // Only tilting does anything: the knob slides up and down alone.
    joystick.verticalOnly = true;
    joystick.Deflect(0, 0);  // centres the knob
    return joystick;
}

}  // namespace

std::span<const Engine::Color> PuzzleRingColors() { return kRingColors; }

Engine::Quat RingTemplateRotation() { return Engine::AngleAxis(90, {1, 0, 0}); }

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
    // The markers get a warm tint of their own that pulses.
    auto& pulse = boardObject.AddComponent<MarkerPulse>();
    pulse.material = Tinted(Find<Engine::Material>(runtime, "marker"), "boardMarker", pulse.low);
    board.material = pulse.material;
    board.color.assign(std::begin(kRingColors), std::end(kRingColors));

    const BoardLook& look = BoardLookOf(Kelvaro::MenuManagerPuzzleRecords::levelData.chapterName);
    GameObject& camera = scene.CreateObject("Main Camera");
    auto& view = camera.AddComponent<Engine::Camera>();
    view.background = look.skyBottom;
    view.gradient = true;
    view.backgroundTop = look.skyTop;
    camera.AddComponent<Kelvaro::PlayerRayPuzzle>();
    // The stick tilts the view between one from a little below and one from above.
    auto& rig = camera.AddComponent<Engine::OrbitCameraRig>();
    rig.target = kCameraTarget;
    rig.radius = kCameraRadius;
    rig.minVertical = kCameraLowest;
    rig.maxVertical = kCameraHighest;
    rig.SetVerticalAxisValue(kCameraStartElevation);
    auto& cameraControl = camera.AddComponent<Kelvaro::CameraControl>();
    // The rig sets the view's tilt; the framing then places the camera so the
    // whole board fits the screen's shape at that tilt.
    auto& framing = camera.AddComponent<Kelvaro::CameraFraming>();
    framing.board = &board;
    framing.ringHeight = 0.25f * kRingHeightScale;
    // The board stays above the stick's band: presses reach the rings
    // behind any UI, so none may lie behind the stick.
    framing.bands.bottom = kStickBand;

    GameObject& light = scene.CreateObject("Light");
    light.GetTransform().localRotation = Engine::QuatFromEuler({40, 20, 0});
    auto& key = light.AddComponent<Engine::Light>();
    key.color = look.keyLight;
    key.ambient = look.skyAmbient;
    key.groundAmbient = look.groundAmbient;

    GameObject& wall = scene.CreateObject("Wall");
    // High enough that a ring lifted from a back tower stays below the picture.
    wall.GetTransform().localPosition = {0, 6.45f, 3.2f};
    wall.GetTransform().localScale = {2.6f, 2.6f, 1};
    AddRenderer(wall, Find<Engine::Mesh>(runtime, "quad"), Find<Engine::Material>(runtime, "wall"));
    board.wall = &wall;

    const auto towerMaterial = Find<Engine::Material>(runtime, "tower");
    GameObject& shelf = scene.CreateObject("Shelf");
    shelf.GetTransform().localPosition = {0, kBackHeight / 2, kBackDepth};
    shelf.GetTransform().localScale = {2.9f, kBackHeight, 1.4f};
    const auto stageMaterial = Tinted(towerMaterial, "stage", look.stage);
    AddRenderer(shelf, Find<Engine::Mesh>(runtime, "box"), stageMaterial);
    framing.shelf = &shelf;
    // The floor the front row stands on, in the shelf's colour.
    GameObject& stage = scene.CreateObject("Stage");
    stage.GetTransform().localPosition = {0, -kStageDepth / 2, 0.3f};
    stage.GetTransform().localScale = {4.2f, kStageDepth, 2.2f};
    AddRenderer(stage, Find<Engine::Mesh>(runtime, "box"), stageMaterial);
    framing.stage = &stage;
    const auto shadowMaterial = BlobShadowMaterial(runtime, look);

    GameObject& towerGroup = scene.CreateObject("Towers");
    GameObject& liftGroup = scene.CreateObject("LiftPoints");
    for (int i = 0; i < 6; ++i) {
        GameObject& tower = scene.CreateObject("Tower" + std::to_string(i), &towerGroup);
        tower.GetTransform().localPosition = kTowerBases[i];
        AddRenderer(tower, Find<Engine::Mesh>(runtime, "tower"), towerMaterial);
        board.towers.emplace_back(&tower);
        // A child, so it shows only with its tower.
        GameObject& shadow = scene.CreateObject("Shadow", &tower);
        shadow.GetTransform().localPosition = kShadowOffset;
        shadow.GetTransform().localRotation = Engine::AngleAxis(90, {1, 0, 0});
        const float size = i < 3 ? kFloorShadowSize : kShelfShadowSize;
        shadow.GetTransform().localScale = {size, size, 1};
        AddRenderer(shadow, Find<Engine::Mesh>(runtime, "quad"), shadowMaterial);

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
        // After the picture (the board reaches that as the first child): the
        // colour's symbol round the ring and the home arrow on top.
        GameObject& marks = scene.CreateObject("Marks", &ring);
        AddRenderer(marks, RingFrameMesh(Find<Engine::Mesh>(runtime, "ringMarks")),
                    Find<Engine::Material>(runtime, "ringMarks"));
        auto& symbols = marks.AddComponent<Kelvaro::RingMarks>();
        const bool bold = runtime.accessibility.highContrastRings;
        for (int symbol = 0; symbol < kRingSymbolCount; ++symbol)
            symbols.symbols.push_back(
                runtime.assets.Find<Engine::Texture>(RingSymbolsName(symbol, bold)));
        GameObject& arrow = scene.CreateObject("HomeArrow", &ring);
        AddRenderer(arrow, RingFrameMesh(Find<Engine::Mesh>(runtime, "homeArrow")),
                    Find<Engine::Material>(runtime, "homeArrow"));
        board.rings.emplace_back(&ring);
    }

    AddMusic(scene);
    GameObject& sounds = scene.CreateObject("Sounds");
    board.podnatie = Sound(scene, sounds, "Lift", "lift");
    const auto refused = Sound(scene, sounds, "No", "no");
    for (auto& ring : board.rings)
        ring->GetComponent<Kelvaro::SelectablePuzzle>()->refusedSound = refused;
    board.kladenie = Sound(scene, sounds, "Drop", "drop");
    board.winSound = Sound(scene, sounds, "Win", "win");
    board.oneStar = Sound(scene, sounds, "OneStar", "oneStar");
    board.twoStar = Sound(scene, sounds, "TwoStar", "twoStar");
    board.threeStar = Sound(scene, sounds, "ThreeStar", "threeStar");
    // The level's ambience (silent for now); the win mutes it.
    board.audioSource = Sound(scene, sounds, "Ambience", "");
    board.audioSource->loop = true;

    // The level-end screen and the pause overlay both leave through the
    // loading screen, over everything.
    GameObject& loadingCanvas = Widgets::Canvas(scene, "LoadingCanvas", 30);
    GameObject& loadingScreen = Widgets::LoadingScreen(loadingCanvas);
    loadingScreen.SetActive(false);

    GameObject& analytics = scene.CreateObject("Analytics");
    auto& analitycs = analytics.AddComponent<AnalitycsComponent>();

    // Active from the start (unlike the win screen), so its start hook reads
    // the balances and its counts run before the win screen shows.
    auto& finish = scene.CreateObject("LevelEnd").AddComponent<Kelvaro::LevelFinish>();
    finish.loadingScreen = &loadingScreen;
    finish.gameManagerPuzzle = &board;
    finish.analitycsComponent = &analitycs;
    board.countUpRewards = [levelEnd = Engine::Ref<Kelvaro::LevelFinish>(finish)] {
        if (levelEnd) levelEnd->AddMoneyAndTokens();
    };

    auto& pauseMenu = scene.CreateObject("Pause").AddComponent<Kelvaro::PauseMenu>();
    pauseMenu.gameManagerPuzzle = &board;
    pauseMenu.loadingScreen = &loadingScreen;

    GameObject& hud = BuildHud(scene, board, pauseMenu);
    cameraControl.joystick = &CameraStick(scene, hud);
    framing.stick = &cameraControl.joystick->GetGameObject();
    board.buttonsToHide.emplace_back(&cameraControl.joystick->GetGameObject());
    BuildWinScreen(scene, board, finish);
    BuildPauseOverlay(scene, pauseMenu);
    BuildBoardHelp(scene, board, hud, *board.winScreen, ringMesh);
    // Left-handed: the stick under the right thumb, the bar turned round.
    if (runtime.accessibility.leftHanded) {
        Widgets::Mirror(hud, {"CameraStick", "PauseButton", "MoveCounter", "HintButton",
                              "UndoButton", "HintMessage", "WatchButton"});
    }
}

}  // namespace Scenes
