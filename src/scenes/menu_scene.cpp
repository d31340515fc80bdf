#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/challenge.h"
#include "board/daily_deal.h"
#include "engine/ui/scroll_snap.h"
#include "menu/chapter_manager.h"
#include "menu/level_manager.h"
#include "menu/menu_manager_puzzle.h"
#include "menu/resume_offer.h"
#include "platform/engine/engine.h"
#include "progress/analitycs_component.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"
#include "progress/statistics.h"
#include "content/chapters.h"
#include "scenes/chapter_tint.h"
#include "scenes/content.h"
#include "scenes/music.h"
#include "scenes/pictures.h"
#include "scenes/refusals.h"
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
    std::string caption =
        prefs.GetInt(Kelvaro::Keys::DailyLastDay(), -1) == today ? "Daily done" : "Daily deal";
    if (streak > 0)
        caption += " \u00B7 " + std::to_string(streak) + (streak == 1 ? " day" : " days");
    return caption;
}

using Engine::GameObject;
using Engine::Rect;
using Kelvaro::EconomyManager;
using Kelvaro::MenuManagerPuzzle;

constexpr Rect kTitle{0, 120, Engine::kCanvasWidth, 140};
constexpr Rect kBack{60, 1740, 360, 140};
// Two buttons side by side across the middle of the screen.
constexpr float kRowLeft = 120, kRowRight = 555, kRowWidth = 405;

// The balances, listed on the wallet so it keeps them up to date.
void WalletBar(GameObject& screen, EconomyManager& wallet) {
    GameObject& bar = screen.AddChild("WalletBar");
    bar.AddComponent<Engine::UIRect>().rect = {100, 305, 880, 100};
    wallet.moneyText.emplace_back(Widgets::IconLabel(bar, "MoneyText", "coin", "",
                                                     {120, 10, 330, 80}, Widgets::kHeadingText));
    wallet.tokenText.emplace_back(Widgets::IconLabel(bar, "TokensText", "token", "",
                                                     {520, 10, 260, 80}, Widgets::kHeadingText));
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
        const auto statistics = Kelvaro::GatherStatistics(
            GetRuntime().Prefs(), chapters, levelsPerChapter, Kelvaro::DailyRecords::today());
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
    Widgets::Label(screen, "Title", "Statistics", kTitle, Widgets::kTitleText);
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
        Engine::Text& line = Widgets::Label(
            screen, "Line" + std::to_string(i), "", {90, y, Engine::kCanvasWidth - 180, 90},
            !total && i % 2 == 0 ? Widgets::kHeadingText : Widgets::kBodyText);
        if (!total && i % 2 == 1) line.color = {0.36f, 0.34f, 0.32f, 1};
        view.lines.emplace_back(&line);
    }
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&screen] { screen.SetActive(false); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    // Sideways: the chapters on the left, the totals and Back on the right.
    std::vector<std::string> chapterLines, totalLines;
    for (size_t i = 0; i < count; ++i)
        (i < 2 * view.chapters.size() ? chapterLines : totalLines)
            .push_back("Line" + std::to_string(i));
    Widgets::LandscapeColumns(
        screen, {{0, 960, {{"Title"}, chapterLines}}, {960, 960, {totalLines, {"BackButton"}}}});
    return screen;
}

GameObject& TitledScreen(GameObject& canvas, const std::string& name, const std::string& title,
                         MenuManagerPuzzle& manager) {
    GameObject& screen = Widgets::Screen(canvas, name);
    Widgets::Label(screen, "Title", title, kTitle, Widgets::kTitleText);
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", kBack);
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"BackButton"});
    return screen;
}

// A carousel in `rect` with previous/next arrows at its sides and page dots
// along its bottom, clear of the cards above and of whatever comes below.
Engine::PagedScrollSnap& Carousel(GameObject& screen, const std::string& name, const Rect& rect) {
    constexpr float kDotsBand = 50;  // under the cards: the dots with room either side
    const Rect cards{rect.x, rect.y, rect.width, rect.height - kDotsBand};
    GameObject& view = screen.AddChild(name);
    view.AddComponent<Engine::UIRect>().rect = cards;
    auto& carousel = view.AddComponent<Engine::PagedScrollSnap>();

    GameObject& markers = screen.AddChild(name + "Pages");
    markers.AddComponent<Engine::UIRect>().rect = {rect.x, rect.y + rect.height - 52, rect.width,
                                                   40};
    auto& pages = markers.AddComponent<Engine::PageMarkers>();
    pages.carousel = &carousel;
    const float arrowY = cards.y + cards.height / 2 - 100;
    const float arrow = Widgets::kMinControl;
    Engine::Button& previous =
        Widgets::TextButton(screen, name + "Previous", "\u25C0", {rect.x + 20, arrowY, arrow, 200});
    Engine::Button& next = Widgets::TextButton(
        screen, name + "Next", "\u25B6", {rect.x + rect.width - 20 - arrow, arrowY, arrow, 200});
    for (Engine::Button* button : {&previous, &next}) {
        button->GetGameObject().GetComponent<Engine::Image>()->color = Widgets::kButtonColor;
    }
    pages.previous = previous.GetGameObject();
    pages.next = next.GetGameObject();
    return carousel;
}

// A carousel's view, page dots and arrows: one block of a layout.
std::vector<std::string> CarouselParts(const std::string& name) {
    return {name, name + "Pages", name + "Previous", name + "Next"};
}

// The main screen's chapter carousel and the chapter buy button.
void ChapterCarousel(GameObject& mainScreen, const ChapterTable& content,
                     MenuManagerPuzzle& manager, EconomyManager& wallet,
                     const std::filesystem::path& pictures) {
    auto& chapters = mainScreen.AddComponent<Kelvaro::ChapterManager>();
    chapters.chapterCoasts = content.ChapterCoasts();
    chapters.economyManager = &wallet;
    chapters.menuManagerPuzzle = &manager;
    // Its page dots end above the buy button over the three rows below.
    Engine::PagedScrollSnap& carousel =
        Carousel(mainScreen, "ChapterCarousel", {0, 400, Engine::kCanvasWidth, 760});
    chapters.scrollSnap = &carousel;

    // The panel template lies outside the carousel and stays hidden.
    GameObject& panelTemplate = mainScreen.AddChild("ChapterPanel");
    // Square, as the card pictures are: never stretched.
    panelTemplate.AddComponent<Engine::UIRect>().rect = {0, 0, 660, 660};
    Widgets::MakeCard(panelTemplate.AddComponent<Engine::Image>());
    chapters.scrollSnapContent = &panelTemplate.AddComponent<Engine::Button>();
    panelTemplate.AddComponent<Engine::Animator>();  // the reveal when bought
    GameObject& band = panelTemplate.AddChild("Band");
    band.AddComponent<Engine::UIRect>().rect = {0, 540, 660, 120};
    auto& bandImage = band.AddComponent<Engine::Image>();
    bandImage.color = {0.08f, 0.09f, 0.12f, 0.6f};
    bandImage.cornerRadius = Widgets::kCardRadius;  // follows the card's lower corners
    bandImage.raycastTarget = false;
    Widgets::Label(panelTemplate, "Title", "", {0, 540, 660, 120}, Widgets::kHeadingText).color = {
        1, 1, 1, 1};
    panelTemplate.SetActive(false);

    for (const ChapterData& chapter : content.chapters) {
        chapters.images.push_back(
            ChapterPicture(chapter.name, PictureKind::ChapterCard, 0, pictures));
        chapters.imagesLocked.push_back(
            ChapterPicture(chapter.name, PictureKind::ChapterCardLocked, 0, pictures));
        chapters.titles.push_back(chapter.name);
    }
    // The last panel: never bought, so its locked picture is all it shows.
    chapters.images.push_back(
        ChapterPicture(content.lastPanelTitle, PictureKind::ChapterCardLocked, 0, pictures));
    chapters.imagesLocked.push_back(chapters.images.back());
    chapters.titles.push_back(content.lastPanelTitle);

    Engine::Button& buy =
        Widgets::TextButton(mainScreen, "BuyChapterButton", "", {190, 1250, 700, 140});
    Widgets::Label(buy.GetGameObject(), "Caption", "Buy chapter", {0, 0, 400, 140},
                   Widgets::kBodyText)
        .color = {1, 1, 1, 1};
    buy.GetGameObject().Find("Caption")->GetComponent<Engine::Text>()->alignment =
        Engine::Text::Align::Right;
    Engine::Text& price = Widgets::IconLabel(buy.GetGameObject(), "Price", "coin", "",
                                             {430, 35, 270, 70}, Widgets::kHeadingText);
    price.color = {1, 0.9f, 0.5f, 1};
    price.alignment = Engine::Text::Align::Left;
    chapters.chapterCoastText = &price;
    chapters.buyLevel = &buy;
    Engine::Ref<Kelvaro::ChapterManager> owner = &chapters;
    Engine::Ref<EconomyManager> money = &wallet;
    PriceRefusal::Attach(buy, price, [owner, money] {
        if (!owner || !money || !owner->scrollSnap) return true;
        const int panel = owner->scrollSnap->TargetPanel();
        if (panel < 0 || panel >= static_cast<int>(owner->chapterCoasts.size())) return true;
        return money->money >= owner->chapterCoasts[static_cast<size_t>(panel)];
    });
    buy.AddListener([owner] {
        if (owner) owner->BuyChapter();
    });
    // A bought chapter's place says how to go in.
    Engine::Button& play =
        Widgets::TextButton(mainScreen, "PlayChapterButton", "Play", {190, 1250, 700, 140});
    Widgets::AddButtonIcon(play, "play");
    play.GetGameObject().GetComponent<Engine::Image>()->color = {0.15f, 0.47f, 0.29f, 1};
    play.AddListener([owner] {
        if (owner) owner->PlayChapter();
    });
    chapters.playChapter = &play;
    auto& tint = mainScreen.AddComponent<ChapterTint>();
    tint.chapters = &chapters;
    tint.ground = mainScreen.GetComponent<Engine::Image>();
}

// Makes a plain image object for decoration. The sprite may be null when something else supplies
// the picture later, as with the wall of a level screen.
GameObject& Picture(GameObject& parent, const std::string& name, const Rect& rect,
                    std::shared_ptr<Engine::Texture> sprite, Engine::Color color = Engine::kWhite) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    auto& image = object.AddComponent<Engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    // Pictures may lie on top of buttons. The lock at x 840 to 930 sits inside the Hard button's
    // 540 to 940, and a press there has to reach the button.
    image.raycastTarget = false;
    return object;
}

// The art of every picture of a chapter, by picture index: the board's
// rings carry the level picture, the wall behind them the framed one.
std::vector<std::shared_ptr<Kelvaro::LevelAttributes>> ChapterArt(
    Engine::Runtime& runtime, const ChapterData& chapter, const std::filesystem::path& pictures) {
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
        picture->SetTexture("_BaseMap",
                            ChapterPicture(chapter.name, PictureKind::Level, i, pictures));
        attributes->ringPicture = std::move(picture);
        attributes->wallPicture = ChapterPicture(chapter.name, PictureKind::Wall, i, pictures);
        art.push_back(std::move(attributes));
    }
    return art;
}

// One chapter's level-selection screen: the wall, the level carousel, the
// stars, the start buttons on their big face, the buy button and Back.
GameObject& LevelSelectionScreen(GameObject& canvas, const ChapterData& chapter,
                                 MenuManagerPuzzle& manager, EconomyManager& wallet,
                                 AnalitycsComponent& analytics,
                                 const std::filesystem::path& pictures) {
    Engine::Runtime& runtime = canvas.GetRuntime();
    GameObject& screen = Widgets::Screen(canvas, "LevelSelectionScreen");
    GameObject& wall = Picture(screen, "Wall", {}, nullptr, {1, 1, 1, 0.18f});
    wall.GetComponent<Engine::UIRect>()->stretch = true;
    Widgets::Label(screen, "Title", chapter.name, kTitle, Widgets::kTitleText);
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
    Engine::PagedScrollSnap& carousel =
        Carousel(screen, "LevelCarousel", {0, 420, Engine::kCanvasWidth, 700});
    levels.scrollSnap = &carousel;

    GameObject& panelTemplate = screen.AddChild("LevelPanel");
    panelTemplate.AddComponent<Engine::UIRect>().rect = {0, 0, 600, 600};
    Widgets::MakeCard(panelTemplate.AddComponent<Engine::Image>());
    panelTemplate.AddComponent<Engine::Button>();
    panelTemplate.AddComponent<Kelvaro::LevelAttachments>();
    panelTemplate.AddComponent<Engine::Animator>();
    panelTemplate.SetActive(false);
    levels.scrollSnapContent = panelTemplate;

    for (int i = 0; i < chapter.pictures; ++i) {
        levels.images.push_back(ChapterPicture(chapter.name, PictureKind::Level, i, pictures));
        levels.imagesLocked.push_back(
            ChapterPicture(chapter.name, PictureKind::Locked, i, pictures));
        // The picture itself, unframed: a frame stretched over the screen reads as a border.
        levels.backgrounds.push_back(ChapterPicture(chapter.name, PictureKind::Level, i, pictures));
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

    // The start buttons lie on the two halves of the big face, each half's
    // caption and stars above it.
    constexpr float kFaceX = 140, kFaceY = 1380, kHalf = 400, kFaceHeight = 175;
    constexpr float kStar = 80, kStarGap = 14, kStarsY = kFaceY - 20 - kStar;
    const auto star = UiSprite("star");
    const Engine::Color dark{0.25f, 0.26f, 0.30f, 0.45f}, gold{0.98f, 0.76f, 0.15f, 1};
    for (int side = 0; side < 2; ++side) {
        const float x =
            kFaceX + kHalf * static_cast<float>(side) + (kHalf - 3 * kStar - 2 * kStarGap) / 2;
        for (int k = 0; k < 3; ++k) {
            const Rect rect{x + (kStar + kStarGap) * static_cast<float>(k), kStarsY, kStar, kStar};
            const std::string suffix = std::to_string(k);
            levels.starsBlack.emplace_back(Picture(
                screen, (side == 0 ? "EasyStarBack" : "HardStarBack") + suffix, rect, star, dark));
            GameObject& lit =
                Picture(screen, (side == 0 ? "EasyStar" : "HardStar") + suffix, rect, star, gold);
            // Unearned until a panel's keys say otherwise: locked panels
            // leave the stars as they are, so a fresh chapter shows none.
            lit.SetActive(false);
            (side == 0 ? levels.starsEasy : levels.starsHard).emplace_back(lit);
        }
    }

    levels.leftButton = UiSprite("startFaceEasy");
    levels.rightButton = UiSprite("startFaceHard");
    GameObject& bigButton = Picture(screen, "BigButton", {kFaceX, kFaceY, 2 * kHalf, kFaceHeight},
                                    UiSprite("startFace"));
    bigButton.GetComponent<Engine::Image>()->cornerRadius = 40;
    levels.bigButton = bigButton;
    // The star captions go with the big face: locked panels show neither.
    for (int side = 0; side < 2; ++side) {
        Engine::Text& caption = Widgets::Label(
            bigButton, side == 0 ? "EasyCaption" : "HardCaption", side == 0 ? "Easy" : "Hard",
            {kHalf * static_cast<float>(side), -180, kHalf, 60}, Widgets::kCaptionText);
        caption.color = {0.25f, 0.27f, 0.32f, 1};
    }
    Engine::Ref<Kelvaro::LevelManager> owner = &levels;
    auto startButton = [&](const char* name, const char* caption, float x) -> GameObject& {
        Engine::Button& button =
            Widgets::TextButton(screen, name, caption, {x, kFaceY, kHalf, kFaceHeight});
        button.GetGameObject().GetComponent<Engine::Image>()->color = {1, 1, 1, 0};
        Widgets::CaptionOf(button).fontSize = Widgets::kHeadingText;
        return button.GetGameObject();
    };
    GameObject& easy = startButton("EasyButton", "Easy", kFaceX);
    easy.GetComponent<Engine::Button>()->AddListener([owner] {
        if (owner) owner->Easy();
    });
    GameObject& hard = startButton("HardButton", "Hard", kFaceX + kHalf);
    hard.GetComponent<Engine::Button>()->AddListener([owner] {
        if (owner) owner->Hard();
    });
    levels.b3 = easy;
    levels.b6 = hard;
    levels.lockSprite = Picture(screen, "HardLock", {kFaceX + 2 * kHalf - 110, kFaceY + 42, 90, 90},
                                UiSprite("lock"), {1, 1, 1, 0.9f});

    Engine::Button& buy =
        Widgets::TextButton(screen, "BuyLevelButton", "", {190, kFaceY, 700, kFaceHeight});
    Widgets::Label(buy.GetGameObject(), "Caption", "Unlock a level", {0, 12, 700, 86},
                   Widgets::kBodyText)
        .color = {1, 1, 1, 1};
    Engine::Text& price = Widgets::IconLabel(buy.GetGameObject(), "Price", "token", "",
                                             {300, 100, 300, 64}, Widgets::kBodyText);
    price.color = {1, 0.9f, 0.5f, 1};
    price.alignment = Engine::Text::Align::Left;
    levels.levelCoast = &price;
    levels.bB = buy.GetGameObject();
    PriceRefusal::Attach(buy, price, [owner] {
        if (!owner || !owner->economyManager) return true;
        return owner->economyManager->tokens >=
               owner->levelStartCoast + owner->levelС * owner->counter;
    });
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
    std::vector<std::string> start = {"BigButton", "EasyButton", "HardButton", "HardLock",
                                      "BuyLevelButton"};
    for (const char* side : {"Easy", "Hard"})
        for (const char* kind : {"StarBack", "Star"})
            for (int k = 0; k < 3; ++k)
                start.push_back(std::string(side) + kind + std::to_string(k));
    Widgets::LandscapeColumns(screen, {{0, 1080, {{"Title"}, CarouselParts("LevelCarousel")}},
                                       {1080, 800, {{"WalletBar"}, start, {"BackButton"}}}});
    return screen;
}

// The offer of the level left unfinished, over the main screen: a card with
// its wall picture, what it is and how far it got; the card itself starts
// it, "Not now" on it puts it away.
void ResumeCard(GameObject& mainScreen, const std::vector<Kelvaro::LevelManager*>& levelManagers,
                GameObject& loadingScreen) {
    GameObject& offer = Widgets::Screen(mainScreen, "ResumeOffer", {0.05f, 0.06f, 0.08f, 0.6f});
    auto& resume = offer.AddComponent<Kelvaro::ResumeOffer>();
    for (Kelvaro::LevelManager* levels : levelManagers) resume.levelManagers.emplace_back(levels);
    resume.loadingScreen = loadingScreen;
    Engine::Ref<Kelvaro::ResumeOffer> owner = &resume;

    Engine::Button& card = Widgets::TextButton(offer, "ResumeCard", "", {110, 420, 860, 1080});
    GameObject& cardObject = card.GetGameObject();
    cardObject.GetComponent<Engine::Image>()->color = {0.99f, 0.97f, 0.93f, 1};
    Widgets::MakeCard(*cardObject.GetComponent<Engine::Image>());
    cardObject.Find("Label")->SetActive(false);
    card.AddListener([owner] {
        if (owner) owner->Resume();
    });
    GameObject& frame =
        Picture(cardObject, "Frame", {40, 40, 780, 500}, nullptr, {0.16f, 0.17f, 0.2f, 1});
    resume.picture =
        Picture(frame, "Picture", {8, 8, 764, 484}, nullptr).GetComponent<Engine::Image>();
    Engine::Text& level =
        Widgets::Label(cardObject, "Level", "", {30, 570, 800, 80}, Widgets::kBodyText);
    level.color = {0.18f, 0.19f, 0.22f, 1};
    resume.levelText = &level;
    Engine::Text& moves =
        Widgets::Label(cardObject, "Moves", "", {30, 650, 800, 70}, Widgets::kCaptionText);
    moves.color = {0.38f, 0.39f, 0.43f, 1};
    resume.movesText = &moves;
    // What the card does, in the button colour, so it reads as one press.
    GameObject& play = cardObject.AddChild("Resume");
    play.AddComponent<Engine::UIRect>().rect = {130, 760, 600, 130};
    auto& playImage = play.AddComponent<Engine::Image>();
    playImage.color = Widgets::kButtonColor;
    playImage.raycastTarget = false;
    Widgets::Label(play, "Label", "Resume", {0, 0, 600, 130}, Widgets::kHeadingText).color =
        Widgets::kButtonTextColor;

    Engine::Button& later =
        Widgets::TextButton(cardObject, "NotNowButton", "Not now", {230, 930, 400, 110});
    later.GetGameObject().GetComponent<Engine::Image>()->color = {0, 0, 0, 0};
    Widgets::CaptionOf(later).color = {0.16f, 0.45f, 0.62f, 1};
    later.respondsToBack = true;
    later.AddListener([owner] {
        if (owner) owner->NotNow();
    });
}

// Over everything: why the challenge the page was opened with could not
// be played, once, with OK to put it away.
void ChallengeRefusalCard(GameObject& canvas) {
    if (Kelvaro::ChallengeRecords::refusal.empty()) return;
    GameObject& dialog = Widgets::Screen(canvas, "ChallengeRefusal", {0.05f, 0.06f, 0.08f, 0.6f});
    GameObject& card = dialog.AddChild("Card");
    card.AddComponent<Engine::UIRect>().rect = {90, 660, 900, 600};
    card.AddComponent<Engine::Image>().color = {0.99f, 0.97f, 0.93f, 1};
    card.GetComponent<Engine::Image>()->cornerRadius = 40;
    card.GetComponent<Engine::UIRect>()->landscape = Engine::Rect{510, 240, 900, 600};
    Widgets::Label(card, "Headline", "Challenge not opened", {50, 40, 800, 110},
                   Widgets::kHeadingText);
    Engine::Text& detail = Widgets::Label(card, "Detail", Kelvaro::ChallengeRecords::refusal,
                                          {50, 170, 800, 220}, Widgets::kBodyText);
    detail.color = {0.25f, 0.27f, 0.32f, 1};
    Kelvaro::ChallengeRecords::refusal.clear();
    Engine::Ref<GameObject> shown = &dialog;
    Engine::Button& ok = Widgets::TextButton(card, "OkButton", "OK", {280, 420, 340, 132});
    ok.respondsToBack = true;
    ok.AddListener([shown] {
        if (shown) shown->SetActive(false);
    });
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

    // The screens' own ground, so a screen fading in rises out of it.
    scene.CreateObject("Camera").AddComponent<Engine::Camera>().background = Widgets::kScreenColor;
    AddMusic(scene);
    // The wallet first, so the balances are loaded before any other start hook.
    auto& wallet = scene.CreateObject("Wallet").AddComponent<EconomyManager>();
    auto& manager = scene.CreateObject("MenuManager").AddComponent<MenuManagerPuzzle>();
    auto& analytics = scene.CreateObject("Analytics").AddComponent<AnalitycsComponent>();
    GameObject& canvas = Widgets::Canvas(scene, "Canvas", 0);

    GameObject& mainScreen = Widgets::Screen(canvas, "MainScreen");
    Widgets::Label(mainScreen, "Title", "Ringfolio", {0, 170, Engine::kCanvasWidth, 130},
                   Widgets::kTitleText);
    WalletBar(mainScreen, wallet);
    ChapterCarousel(mainScreen, content, manager, wallet, pictures);
    // The main screen's buttons, two to a row, below the buy button; a
    // row added here moves the rows above it up.
    struct MainButton {
        const char* name;
        const char* caption;
        const char* icon;
        std::function<void()> action;
    };
    const std::vector<MainButton> buttons = {
        {"ShopButton", "Shop", "coin", [&manager] { manager.Shop(); }},
        {"SettingsButton", "Settings", "settings", [&manager] { manager.Settings(); }},
        // Nothing in the switcher opens the tutorial: it shows over the main
        // screen and Back hides it again.
        {"TutorialButton", "How to play", nullptr,
         [&manager] {
             if (manager.tutorialScreen) manager.tutorialScreen->SetActive(true);
         }},
        // The older classic mode has a level menu of its own.
        // Entered from the main screen, so its Back returns there, not to
        // the chapter a level was last left for.
        {"ClassicButton", "Classic", nullptr,
         [&scene] {
             Kelvaro::MenuManagerPuzzleRecords::menuData.currentChapter = -1;
             scene.GetRuntime().LoadScene(kClassicMenuScene);
         }},
        // One board a day, the same for everyone, with the streak of days
        // won; it and Stats open what is built further down.
        {"DailyButton", nullptr, nullptr, nullptr},
        {"StatisticsButton", "Stats", nullptr, nullptr},
    };
    constexpr float kRowHeight = 140, kRowGap = 40, kLastRowBottom = 1890;
    const size_t rows = (buttons.size() + 1) / 2;
    std::vector<std::string> landscapeBlocks[2], bottom;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const size_t row = i / 2;
        const float y =
            kLastRowBottom - static_cast<float>(rows - row) * (kRowHeight + kRowGap) + kRowGap;
        const std::string caption =
            buttons[i].caption != nullptr ? buttons[i].caption : DailyCaption(scene.GetRuntime());
        Engine::Button& button =
            Widgets::TextButton(mainScreen, buttons[i].name, caption,
                                {i % 2 == 0 ? kRowLeft : kRowRight, y, kRowWidth, kRowHeight});
        if (buttons[i].icon != nullptr) Widgets::AddButtonIcon(button, buttons[i].icon);
        if (buttons[i].action) button.AddListener(buttons[i].action);
        bottom.push_back(buttons[i].name);
    }
    // The buy (or play) button sits above the rows.
    for (const char* name : {"BuyChapterButton", "PlayChapterButton"})
        mainScreen.Find(name)->GetComponent<Engine::UIRect>()->rect.y =
            kLastRowBottom - static_cast<float>(rows) * (kRowHeight + kRowGap) - 140 - kRowGap;
    AddMainScreenServices(mainScreen, wallet);
    Widgets::Anchor(mainScreen, Engine::UIRect::Anchor::Top,
                    {"VideoOfferButton", "SignInButton", "Title", "WalletBar", "VideoNotice"});
    for (const std::string& name : bottom)
        Widgets::Anchor(mainScreen, Engine::UIRect::Anchor::Bottom, {name.c_str()});
    Widgets::Anchor(mainScreen, Engine::UIRect::Anchor::Bottom,
                    {"BuyChapterButton", "PlayChapterButton"});
    // Sideways: the carousel on the left, everything else in a column
    // beside it.
    std::vector<std::vector<std::string>> right = {{"VideoOfferButton", "SignInButton"},
                                                   {"WalletBar", "VideoNotice"},
                                                   {"BuyChapterButton", "PlayChapterButton"}};
    for (size_t row = 0; row < rows; ++row) {
        std::vector<std::string> block;
        for (size_t i = row * 2; i < std::min(buttons.size(), row * 2 + 2); ++i)
            block.push_back(buttons[i].name);
        right.push_back(block);
    }
    Widgets::LandscapeColumns(
        mainScreen, {{0, 1060, {{"Title"}, CarouselParts("ChapterCarousel")}}, {1080, 840, right}});
    Engine::Button& daily = *mainScreen.Find("DailyButton")->GetComponent<Engine::Button>();
    Widgets::CaptionOf(daily).fontSize = Widgets::kBodyText;
    Engine::Button& statisticsButton =
        *mainScreen.Find("StatisticsButton")->GetComponent<Engine::Button>();
    manager.mainScreen = mainScreen;

    GameObject& shopScreen = TitledScreen(canvas, "ShopScreen", "Shop", manager);
    WalletBar(shopScreen, wallet);
    Widgets::Anchor(shopScreen, Engine::UIRect::Anchor::Top, {"WalletBar"});
    BuildShop(shopScreen, wallet);
    {
        std::vector<std::string> tokens = {"TokensSection"}, packs = {"CoinsSection"},
                                 videos = {"VideoSection"};
        for (size_t i = 0; i < shopScreen.ChildCount(); ++i) {
            GameObject& child = *shopScreen.Child(i);
            const std::string path = child.Path().substr(shopScreen.Path().size() + 1);
            if (child.Name() == "TokenOffer") tokens.push_back(path);
            if (child.Name() == "CoinPack") packs.push_back(path);
            if (child.Name() == "VideoOffer" || child.Name() == "SecondNetworkOffer" ||
                child.Name() == "VideoNotice")
                videos.push_back(path);
        }
        Widgets::LandscapeColumns(shopScreen,
                                  {{0, 1000, {{"Title"}, {"WalletBar"}, tokens, videos}},
                                   {1000, 920, {packs, {"BackButton"}}}});
    }
    manager.shopScreen = shopScreen;
    manager.settingsScreen = BuildSettingsScreen(canvas, manager);
    std::vector<Kelvaro::LevelManager*> levelManagers;
    for (const ChapterData& chapter : content.chapters) {
        GameObject& screen =
            LevelSelectionScreen(canvas, chapter, manager, wallet, analytics, pictures);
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
    daily.AddListener(
        [&scene, &loadingScreen] { PlayDailyDeal(scene.GetRuntime(), &loadingScreen); });
    loadingScreen.SetActive(false);
    ResumeCard(mainScreen, levelManagers, loadingScreen);
    ChallengeRefusalCard(canvas);

    // Hidden screens wake only when shown, so their enable hooks run then.
    manager.shopScreen->SetActive(false);
    manager.settingsScreen->SetActive(false);
    manager.tutorialScreen->SetActive(false);
    statisticsScreen.SetActive(false);
    for (const auto& screen : manager.levelSelectionScreens) screen->SetActive(false);
}

}  // namespace Scenes
