#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/daily_deal.h"
#include "engine/scroll_snap.h"
#include "menu/chapter_manager.h"
#include "menu/level_manager.h"
#include "menu/menu_manager_puzzle.h"
#include "platform/engine/engine.h"
#include "progress/analitycs_component.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"
#include "progress/statistics.h"
#include "content/chapters.h"
#include "scenes/content.h"
#include "scenes/music.h"
#include "scenes/pictures.h"
#include "scenes/scene_table.h"
#include "scenes/settings_screen.h"
#include "scenes/services_ui.h"
#include "scenes/sprites.h"
#include "scenes/start.h"
#include "scenes/tutorial_screen.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

// "Daily deal", or "Daily done" once today's is won, with the streak once there is one.
std::string DailyCaption(Engine::Runtime& runtime) {
    const int today = Kelvaro::DailyRecords::today();
    Engine::PreferencesStore& prefs = runtime.Prefs();
    const int streak = Kelvaro::DailyStreak(prefs, today);
    std::string caption = prefs.GetInt(Kelvaro::Keys::DailyLastDay(), -1) == today ? "Daily done" : "Daily deal";
    if (streak > 0) caption += " \u00B7 " + std::to_string(streak) + (streak == 1 ? " day" : " days");
    return caption;
}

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
    wallet.moneyText.emplace_back(Widgets::IconLabel(bar, "MoneyText", "coin", "", {220, 10, 330, 80}, 60));
    wallet.tokenText.emplace_back(Widgets::IconLabel(bar, "TokensText", "token", "", {620, 10, 260, 80}, 60));
}

// Over the main screen, like the tutorial; its lines are read from the
// store each time it shows. Back hides it.
class StatisticsView final : public Engine::ComponentOf<StatisticsView, Engine::Behaviour> {
public:
    static const char* KindName() { return "StatisticsView"; }
    std::vector<std::string> chapters;
    int levelsPerChapter = 0;
    std::vector<Engine::Ref<Engine::Text>> lines;
    void OnEnable() override {
        const auto statistics = Kelvaro::GatherStatistics(GetRuntime().Prefs(), chapters, levelsPerChapter,
                                                          Kelvaro::DailyRecords::today());
        const std::vector<std::string> texts = Kelvaro::StatisticsLines(statistics);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i]) lines[i]->text = i < texts.size() ? texts[i] : "";
        }
    }
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("levelsPerChapter", levelsPerChapter);
        visitor("lines", lines);
    }
};

GameObject& StatisticsScreen(GameObject& canvas, const ChapterTable& content) {
    GameObject& screen = Widgets::Screen(canvas, "StatisticsScreen");
    Widgets::Label(screen, "Title", "Statistics", kTitle, 96);
    auto& view = screen.AddComponent<StatisticsView>();
    for (const ChapterData& chapter : content.chapters) {
        view.chapters.push_back(chapter.name);
        view.levelsPerChapter = std::max(view.levelsPerChapter, chapter.pictures);
    }
    const size_t count = 2 * view.chapters.size() + 3;
    for (size_t i = 0; i < count; ++i) {
        // A chapter's name above its counts; a gap before the totals.
        const bool total = i >= 2 * view.chapters.size();
        const size_t gaps = total ? view.chapters.size() + 1 : i / 2;
        const float y = 300 + 95 * static_cast<float>(i) + 25 * static_cast<float>(gaps);
        Engine::Text& line = Widgets::Label(screen, "Line" + std::to_string(i), "",
                                            {40, y, Engine::kCanvasWidth - 80, 90}, !total && i % 2 == 0 ? 58 : 50);
        if (!total && i % 2 == 1) line.color = {0.36f, 0.34f, 0.32f, 1};
        view.lines.emplace_back(&line);
    }
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&screen] { screen.SetActive(false); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    return screen;
}

GameObject& TitledScreen(GameObject& canvas, const std::string& name, const std::string& title,
                         MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, name);
    Widgets::Label(screen, "Title", title, kTitle, 96);
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&manager] {
        manager.Back();
    });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    return screen;
}

// A carousel in `rect` with previous/next arrows at its sides and page dots
// below it.
Engine::PagedScrollSnap& Carousel(GameObject& screen, const std::string& name, const Rect& rect) {
    GameObject& view = screen.AddChild(name);
    view.AddComponent<Engine::UIRect>().rect = rect;
    auto& carousel = view.AddComponent<Engine::PagedScrollSnap>();

    GameObject& markers = screen.AddChild(name + "Pages");
    markers.AddComponent<Engine::UIRect>().rect = {0, rect.y + rect.height - 50, Engine::kCanvasWidth, 40};
    auto& pages = markers.AddComponent<Engine::PageMarkers>();
    pages.carousel = &carousel;
    const float arrowY = rect.y + rect.height / 2 - 90;
    Engine::Button& previous = Widgets::TextButton(screen, name + "Previous", "\u25C0", {16, arrowY, 100, 180});
    Engine::Button& next =
        Widgets::TextButton(screen, name + "Next", "\u25B6", {Engine::kCanvasWidth - 116, arrowY, 100, 180});
    for (Engine::Button* arrow : {&previous, &next}) {
        arrow->GetGameObject().GetComponent<Engine::Image>()->color = {0.16f, 0.45f, 0.62f, 0.75f};
    }
    pages.previous = previous.GetGameObject();
    pages.next = next.GetGameObject();
    return carousel;
}

// The main screen's chapter carousel and the chapter buy button.
void ChapterCarousel(GameObject& mainScreen, const ChapterTable& content, MenuManagerPuzzle& manager,
                     EconomyManager& wallet, const std::filesystem::path& pictures) {
    auto& chapters = mainScreen.AddComponent<Kelvaro::ChapterManager>();
    chapters.chapterCoasts = content.ChapterCoasts();
    chapters.economyManager = &wallet;
    chapters.menuManagerPuzzle = &manager;
    Engine::PagedScrollSnap& carousel = Carousel(mainScreen, "ChapterCarousel", {0, 440, Engine::kCanvasWidth, 800});
    chapters.scrollSnap = &carousel;

    // The panel template lies outside the carousel and stays hidden.
    GameObject& panelTemplate = mainScreen.AddChild("ChapterPanel");
    panelTemplate.AddComponent<Engine::UIRect>().rect = {0, 0, 640, 700};
    panelTemplate.AddComponent<Engine::Image>();
    chapters.scrollSnapContent = &panelTemplate.AddComponent<Engine::Button>();
    GameObject& band = panelTemplate.AddChild("Band");
    band.AddComponent<Engine::UIRect>().rect = {0, 580, 640, 120};
    auto& bandImage = band.AddComponent<Engine::Image>();
    bandImage.color = {0.08f, 0.09f, 0.12f, 0.6f};
    bandImage.raycastTarget = false;
    Widgets::Label(panelTemplate, "Title", "", {0, 580, 640, 120}, 64).color = {1, 1, 1, 1};
    panelTemplate.SetActive(false);

    for (const ChapterData& chapter : content.chapters) {
        chapters.images.push_back(ChapterPicture(chapter.name, PictureKind::ChapterCard, 0, pictures));
        chapters.imagesLocked.push_back(ChapterPicture(chapter.name, PictureKind::ChapterCardLocked, 0, pictures));
        chapters.titles.push_back(chapter.name);
    }
    // The last panel: never bought, so its locked picture is all it shows.
    chapters.images.push_back(ChapterPicture(content.lastPanelTitle, PictureKind::ChapterCardLocked, 0, pictures));
    chapters.imagesLocked.push_back(chapters.images.back());
    chapters.titles.push_back(content.lastPanelTitle);

    Engine::Button& buy = Widgets::TextButton(mainScreen, "BuyChapterButton", "", {190, 1280, 700, 110});
    Widgets::Label(buy.GetGameObject(), "Caption", "Buy chapter", {0, 0, 400, 110}, 56).color = {1, 1, 1, 1};
    buy.GetGameObject().Find("Caption")->GetComponent<Engine::Text>()->alignment = Engine::Text::Align::Right;
    Engine::Text& price = Widgets::IconLabel(buy.GetGameObject(), "Price", "coin", "", {430, 20, 270, 70}, 60);
    price.color = {1, 0.9f, 0.5f, 1};
    price.alignment = Engine::Text::Align::Left;
    chapters.chapterCoastText = &price;
    chapters.buyLevel = &buy;
    Engine::Ref<Kelvaro::ChapterManager> owner = &chapters;
    buy.AddListener([owner] {
        if (owner) owner->BuyChapter();
    });
}

GameObject& Picture(GameObject& parent, const std::string& name, const Rect& rect,
                    std::shared_ptr<Engine::Texture> sprite, Engine::Color color = Engine::kWhite) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    auto& image = object.AddComponent<Engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = false;
    return object;
}

// The art of every picture of a chapter, by picture index: the board's
// rings carry the level picture, the wall behind them the framed one.
std::vector<std::shared_ptr<Kelvaro::LevelAttributes>> ChapterArt(Engine::Runtime& runtime,
                                                                  const ChapterData& chapter,
                                                                  const std::filesystem::path& pictures) {
    std::vector<std::shared_ptr<Kelvaro::LevelAttributes>> art;
    const auto ringBody = runtime.assets.Find<Engine::Material>("ringBody");
    const auto ringPicture = runtime.assets.Find<Engine::Material>("ringPicture");
    for (int i = 0; i < chapter.pictures; ++i) {
        auto attributes = std::make_shared<Kelvaro::LevelAttributes>();
        attributes->name = chapter.name + "/art" + std::to_string(i);
        attributes->ringMaterial = ringBody;
        auto picture = ringPicture ? std::make_shared<Engine::Material>(*ringPicture)
                                   : std::make_shared<Engine::Material>();
        picture->name = chapter.name + "/ringPicture" + std::to_string(i);
        picture->SetTexture("_BaseMap", ChapterPicture(chapter.name, PictureKind::Level, i, pictures));
        attributes->ringPicture = std::move(picture);
        attributes->wallPicture = ChapterPicture(chapter.name, PictureKind::Wall, i, pictures);
        art.push_back(std::move(attributes));
    }
    return art;
}

// One chapter's level-selection screen: the wall, the level carousel, the
// stars, the start buttons on their big face, the buy button and Back.
GameObject& LevelSelectionScreen(GameObject& canvas, const ChapterData& chapter, MenuManagerPuzzle& manager,
                                 EconomyManager& wallet, AnalitycsComponent& analytics,
                                 const std::filesystem::path& pictures) {
    Engine::Runtime& runtime = canvas.GetRuntime();
    GameObject& screen = Widgets::Screen(canvas, "LevelSelectionScreen");
    GameObject& wall = Picture(screen, "Wall", {}, nullptr, {1, 1, 1, 0.18f});
    wall.GetComponent<Engine::UIRect>()->stretch = true;
    Widgets::Label(screen, "Title", chapter.name, kTitle, 96);
    WalletBar(screen, wallet);

    auto& levels = screen.AddComponent<Kelvaro::LevelManager>();
    levels.chapterName = chapter.name;
    levels.levelStartCoast = chapter.levelStartCoast;
    levels.levelС = chapter.levelC;
    levels.mechanics = chapter.mechanics;
    levels.rotationAngle = chapter.rotationAngle;
    levels.economyManager = &wallet;
    levels.analitycsComponent = &analytics;
    levels.wallImage = wall;
    Engine::PagedScrollSnap& carousel = Carousel(screen, "LevelCarousel", {0, 420, Engine::kCanvasWidth, 760});
    levels.scrollSnap = &carousel;

    GameObject& panelTemplate = screen.AddChild("LevelPanel");
    panelTemplate.AddComponent<Engine::UIRect>().rect = {0, 0, 620, 620};
    panelTemplate.AddComponent<Engine::Image>();
    panelTemplate.AddComponent<Engine::Button>();
    panelTemplate.AddComponent<Kelvaro::LevelAttachments>();
    panelTemplate.AddComponent<Engine::Animator>();
    panelTemplate.SetActive(false);
    levels.scrollSnapContent = panelTemplate;

    for (int i = 0; i < chapter.pictures; ++i) {
        levels.images.push_back(ChapterPicture(chapter.name, PictureKind::Level, i, pictures));
        levels.imagesLocked.push_back(ChapterPicture(chapter.name, PictureKind::Locked, i, pictures));
        levels.backgrounds.push_back(ChapterPicture(chapter.name, PictureKind::Wall, i, pictures));
    }
    for (size_t n = 0; n < chapter.difficultyLevels.size(); ++n) {
        const DifficultyStep& step = chapter.difficultyLevels[n];
        auto level = std::make_shared<Kelvaro::DifficultyLevel>();
        level->name = chapter.name + "/difficulty" + std::to_string(n);
        level->numberOfColors = step.numberOfColors;
        level->numberOfColumns = step.numberOfColumns;
        level->moneyCoef = step.moneyCoef;
        levels.difficultyLevels.push_back(std::move(level));
    }
    levels.levelAttributes = ChapterArt(runtime, chapter, pictures);

    // Stars: easy on the left, hard on the right, each over a dark one.
    const auto star = UiSprite("star");
    const Engine::Color dark{0.25f, 0.26f, 0.30f, 0.45f}, gold{0.98f, 0.76f, 0.15f, 1};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 40 : 560;
        for (int k = 0; k < 3; ++k) {
            const Rect rect{x + 190 + 100 * static_cast<float>(k), 1205, 90, 90};
            const std::string suffix = std::to_string(k);
            levels.starsBlack.emplace_back(
                Picture(screen, (side == 0 ? "EasyStarBack" : "HardStarBack") + suffix, rect, star, dark));
            GameObject& lit = Picture(screen, (side == 0 ? "EasyStar" : "HardStar") + suffix, rect, star, gold);
            // Unearned until a panel's keys say otherwise: locked panels
            // leave the stars as they are, so a fresh chapter shows none.
            lit.SetActive(false);
            (side == 0 ? levels.starsEasy : levels.starsHard).emplace_back(lit);
        }
    }

    // The start buttons lie on the two halves of the big face.
    levels.leftButton = UiSprite("startFaceEasy");
    levels.rightButton = UiSprite("startFaceHard");
    GameObject& bigButton = Picture(screen, "BigButton", {140, 1330, 800, 175}, UiSprite("startFace"));
    levels.bigButton = bigButton;
    // The star captions go with the big face: locked panels show neither.
    for (int side = 0; side < 2; ++side) {
        Engine::Text& caption = Widgets::Label(bigButton, side == 0 ? "EasyCaption" : "HardCaption",
                                               side == 0 ? "Easy" : "Hard",
                                               {side == 0 ? -100.0f : 420.0f, -130, 170, 100}, 52);
        caption.alignment = Engine::Text::Align::Right;
    }
    Engine::Ref<Kelvaro::LevelManager> owner = &levels;
    auto startButton = [&](const char* name, const char* caption, float x) -> GameObject& {
        Engine::Button& button = Widgets::TextButton(screen, name, caption, {x, 1330, 400, 175});
        button.GetGameObject().GetComponent<Engine::Image>()->color = {1, 1, 1, 0};
        button.GetGameObject().Find("Label")->GetComponent<Engine::Text>()->fontSize = 68;
        return button.GetGameObject();
    };
    GameObject& easy = startButton("EasyButton", "Easy", 140);
    easy.GetComponent<Engine::Button>()->AddListener([owner] {
        if (owner) owner->Easy();
    });
    GameObject& hard = startButton("HardButton", "Hard", 540);
    hard.GetComponent<Engine::Button>()->AddListener([owner] {
        if (owner) owner->Hard();
    });
    levels.b3 = easy;
    levels.b6 = hard;
    levels.lockSprite = Picture(screen, "HardLock", {840, 1370, 90, 90}, UiSprite("lock"), {0.2f, 0.2f, 0.24f, 1});

    Engine::Button& buy = Widgets::TextButton(screen, "BuyLevelButton", "", {190, 1330, 700, 175});
    Widgets::Label(buy.GetGameObject(), "Caption", "Unlock a level", {0, 12, 700, 90}, 60).color = {1, 1, 1, 1};
    Engine::Text& price = Widgets::IconLabel(buy.GetGameObject(), "Price", "token", "", {300, 100, 300, 64}, 56);
    price.color = {1, 0.9f, 0.5f, 1};
    price.alignment = Engine::Text::Align::Left;
    levels.levelCoast = &price;
    levels.bB = buy.GetGameObject();
    buy.AddListener([owner] {
        if (owner) owner->BuyChapterOneLevels();
    });

    // The phone's back gesture and Escape leave this screen too.
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    back.respondsToBack = true;
    Widgets::AddButtonIcon(back, "back");
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title", "WalletBar"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    return screen;
}

}  // namespace

// Scene 1: the wallet and the screen switcher with the main screen, the
// shop, the settings, one level-selection screen per chapter and the
// tutorial; only the main screen shows at first.
void BuildMenuScene(Engine::Scene& scene) {
    const ChapterTableResult& loaded = GameChapters();
    if (!loaded) scene.GetRuntime().log.Error(loaded.error);
    const ChapterTable content = loaded ? *loaded.table : ChapterTable{};
    // Looked up once for all the chapters' pictures.
    const std::filesystem::path pictures = PictureFolder();

    scene.CreateObject("Camera").AddComponent<Engine::Camera>();
    AddMusic(scene);
    // The wallet first, so the balances are loaded before any other start hook.
    auto& wallet = scene.CreateObject("Wallet").AddComponent<EconomyManager>();
    auto& manager = scene.CreateObject("MenuManager").AddComponent<MenuManagerPuzzle>();
    auto& analytics = scene.CreateObject("Analytics").AddComponent<AnalitycsComponent>();
    GameObject& canvas = Widgets::Canvas(scene, "Canvas", 0);

    GameObject& mainScreen = Widgets::Screen(canvas, "MainScreen");
    Widgets::Label(mainScreen, "Title", "Ringfolio", kTitle, 110);
    WalletBar(mainScreen, wallet);
    ChapterCarousel(mainScreen, content, manager, wallet, pictures);
    Engine::Button& shop = Widgets::TextButton(mainScreen, "ShopButton", "Shop", {240, 1410, 600, 100});
    Widgets::AddButtonIcon(shop, "coin");
    shop.AddListener([&manager] { manager.Shop(); });
    Engine::Button& settings = Widgets::TextButton(mainScreen, "SettingsButton", "Settings", {240, 1530, 600, 100});
    Widgets::AddButtonIcon(settings, "settings");
    settings.AddListener([&manager] { manager.Settings(); });
    // Nothing in the switcher opens the tutorial: it shows over the main
    // screen and Back hides it again.
    Widgets::TextButton(mainScreen, "TutorialButton", "How to play", {240, 1650, 600, 100})
        .AddListener([&manager] {
            if (manager.tutorialScreen) manager.tutorialScreen->SetActive(true);
        });
    // The older classic mode has a level menu of its own.
    Widgets::TextButton(mainScreen, "ClassicButton", "Classic", {800, 1790, 240, 100})
        .AddListener([&scene] { scene.GetRuntime().LoadScene(kClassicMenuScene); });
    // One board a day, the same for everyone, with the streak of days won.
    Engine::Button& daily = Widgets::TextButton(mainScreen, "DailyButton", DailyCaption(scene.GetRuntime()),
                                                {40, 1790, 460, 100});
    daily.GetGameObject().Find("Label")->GetComponent<Engine::Text>()->fontSize = 48;
    Engine::Button& statisticsButton =
        Widgets::TextButton(mainScreen, "StatisticsButton", "Stats", {520, 1790, 260, 100});
    AddMainScreenServices(mainScreen, wallet);
    Widgets::Anchor(mainScreen, Engine::UIRect::Anchor::Top, {"VideoOfferButton", "SignInButton", "Title", "WalletBar"});
    Widgets::Anchor(mainScreen, Engine::UIRect::Anchor::Bottom, {"ShopButton", "SettingsButton", "TutorialButton", "ClassicButton", "DailyButton",
                                                            "StatisticsButton"});
    manager.mainScreen = mainScreen;

    GameObject& shopScreen = TitledScreen(canvas, "ShopScreen", "Shop", manager);
    WalletBar(shopScreen, wallet);
    Widgets::Anchor(shopScreen, Engine::UIRect::Anchor::Top, {"WalletBar"});
    BuildShop(shopScreen, wallet);
    manager.shopScreen = shopScreen;
    manager.settingsScreen = BuildSettingsScreen(canvas, manager);
    std::vector<Kelvaro::LevelManager*> levelManagers;
    for (const ChapterData& chapter : content.chapters) {
        GameObject& screen = LevelSelectionScreen(canvas, chapter, manager, wallet, analytics, pictures);
        levelManagers.push_back(screen.GetComponent<Kelvaro::LevelManager>());
        manager.levelSelectionScreens.emplace_back(screen);
    }
    // After the other screens, so it draws over the main screen.
    manager.tutorialScreen = BuildTutorialScreen(canvas, manager);
    GameObject& statisticsScreen = StatisticsScreen(canvas, content);
    statisticsButton.AddListener([&statisticsScreen] { statisticsScreen.SetActive(true); });

    // Shown by the level launch while a puzzle scene loads; last, so it
    // covers every screen.
    GameObject& loadingScreen = Widgets::LoadingScreen(canvas);
    for (Kelvaro::LevelManager* levels : levelManagers) levels->loadingScreen = loadingScreen;
    daily.AddListener([&scene, &loadingScreen] { PlayDailyDeal(scene.GetRuntime(), &loadingScreen); });
    loadingScreen.SetActive(false);

    // Hidden screens wake only when shown, so their enable hooks run then.
    manager.shopScreen->SetActive(false);
    manager.settingsScreen->SetActive(false);
    manager.tutorialScreen->SetActive(false);
    statisticsScreen.SetActive(false);
    for (const auto& screen : manager.levelSelectionScreens)
        screen->SetActive(false);
}

}  // namespace Scenes
