#include <string>

#include "engine/scroll_snap.h"
#include "menu/menu_manager_puzzle.h"
#include "platform/engine/engine.h"
#include "progress/economy_manager.h"
#include "scenes/chapters.h"
#include "scenes/scene_table.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Rect;
using Kelvaro::EconomyManager;
using Kelvaro::MenuManagerPuzzle;

constexpr Rect kTitle{0, 120, Engine::kCanvasWidth, 140};
constexpr Rect kBack{60, 1740, 360, 120};

// The balances, listed on the wallet so it keeps them up to date.
void WalletBar(GameObject& screen, EconomyManager& wallet) {
    GameObject& bar = screen.AddChild("WalletBar");
    bar.AddComponent<Engine::UIRect>().rect = {0, 300, Engine::kCanvasWidth, 100};
    Widgets::Label(bar, "MoneyCaption", "Money", {60, 0, 260, 100}, 48);
    wallet.moneyText.emplace_back(Widgets::Label(bar, "MoneyText", "", {320, 0, 220, 100}, 56));
    Widgets::Label(bar, "TokensCaption", "Tokens", {560, 0, 260, 100}, 48);
    wallet.tokenText.emplace_back(Widgets::Label(bar, "TokensText", "", {820, 0, 200, 100}, 56));
}

GameObject& TitledScreen(GameObject& canvas, const std::string& name, const std::string& title,
                         MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, name);
    Widgets::Label(screen, "Title", title, kTitle, 96);
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    back.respondsToBack = true;
    back.AddListener([&manager] {
        manager.Back();
    });
    return screen;
}

// Until the chapter carousel gets its own manager, the panels are laid in
// here: every chapter's panel centres itself and opens the chapter, the last
// panel only centres itself.
void ChapterCarousel(GameObject& mainScreen, GameObject& canvas, const ChapterTable& content,
                     MenuManagerPuzzle& manager) {
    GameObject& view = mainScreen.AddChild("ChapterCarousel");
    view.AddComponent<Engine::UIRect>().rect = {0, 460, Engine::kCanvasWidth, 780};
    auto& carousel = view.AddComponent<Engine::PagedScrollSnap>();

    // The panel template lies outside the carousel and stays hidden.
    GameObject& panelTemplate = canvas.AddChild("ChapterPanel");
    panelTemplate.AddComponent<Engine::UIRect>().rect = {0, 0, 720, 720};
    panelTemplate.AddComponent<Engine::Image>().color = {0.86f, 0.80f, 0.70f, 1};
    panelTemplate.AddComponent<Engine::Button>();
    Engine::Text& caption = Widgets::Label(panelTemplate, "Title", "", {0, 300, 720, 120}, 72);
    panelTemplate.SetActive(false);

    for (int panel = 0; panel < content.PanelCount(); ++panel) {
        const bool chapter = panel < static_cast<int>(content.chapters.size());
        caption.text =
            chapter ? content.chapters[static_cast<size_t>(panel)].name : content.lastPanelTitle;
        Engine::Button& button = *carousel.AddToBack(panelTemplate).GetComponent<Engine::Button>();
        button.AddListener(
            [&manager, &carousel, panel] { manager.GoToChapterButton(panel, carousel); });
        if (chapter) button.AddListener([&manager, panel] { manager.ChapterSelector(panel); });
    }
    caption.text.clear();
}

}  // namespace

// Scene 1: the wallet and the screen switcher with the main screen, the
// shop, the settings, one level-selection screen per chapter and the
// tutorial; only the main screen shows at first.
void BuildMenuScene(Engine::Scene& scene) {
    const ChapterTableResult& loaded = GameChapters();
    if (!loaded) scene.GetRuntime().log.Error(loaded.error);
    const ChapterTable content = loaded ? *loaded.table : ChapterTable{};

    scene.CreateObject("Camera").AddComponent<Engine::Camera>();
    // The wallet first, so the balances are loaded before any other start hook.
    auto& wallet = scene.CreateObject("Wallet").AddComponent<EconomyManager>();
    auto& manager = scene.CreateObject("MenuManager").AddComponent<MenuManagerPuzzle>();
    GameObject& canvas = Widgets::Canvas(scene, "Canvas", 0);

    GameObject& mainScreen = Widgets::Screen(canvas, "MainScreen");
    Widgets::Label(mainScreen, "Title", "Ringfolio", kTitle, 110);
    WalletBar(mainScreen, wallet);
    ChapterCarousel(mainScreen, canvas, content, manager);
    Widgets::TextButton(mainScreen, "ShopButton", "Shop", {240, 1320, 600, 120})
        .AddListener([&manager] { manager.Shop(); });
    Widgets::TextButton(mainScreen, "SettingsButton", "Settings", {240, 1480, 600, 120})
        .AddListener([&manager] { manager.Settings(); });
    // Nothing in the switcher opens the tutorial: it shows over the main
    // screen and Back hides it again.
    Widgets::TextButton(mainScreen, "TutorialButton", "How to play", {240, 1640, 600, 120})
        .AddListener([&manager] {
            if (manager.tutorialScreen) manager.tutorialScreen->SetActive(true);
        });
    // The older classic mode has a level menu of its own.
    Widgets::TextButton(mainScreen, "ClassicButton", "Classic", {800, 1790, 240, 100})
        .AddListener([&scene] { scene.GetRuntime().LoadScene(kClassicMenuScene); });
    manager.mainScreen = mainScreen;

    GameObject& shopScreen = TitledScreen(canvas, "ShopScreen", "Shop", manager);
    WalletBar(shopScreen, wallet);
    manager.shopScreen = shopScreen;
    manager.settingsScreen = TitledScreen(canvas, "SettingsScreen", "Settings", manager);
    for (const ChapterData& chapter : content.chapters) {
        GameObject& screen = TitledScreen(canvas, "LevelSelectionScreen", chapter.name, manager);
        WalletBar(screen, wallet);
        manager.levelSelectionScreens.emplace_back(screen);
    }
    // After the other screens, so it draws over the main screen.
    manager.tutorialScreen = TitledScreen(canvas, "TutorialScreen", "How to play", manager);

    // Shown by the level launch while a puzzle scene loads.
    Widgets::LoadingScreen(canvas).SetActive(false);

    // Hidden screens wake only when shown, so their enable hooks run then.
    manager.shopScreen->SetActive(false);
    manager.settingsScreen->SetActive(false);
    manager.tutorialScreen->SetActive(false);
    for (const auto& screen : manager.levelSelectionScreens)
        screen->SetActive(false);
}

}  // namespace Scenes
