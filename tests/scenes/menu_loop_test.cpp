// The chapter carousel, the level carousels and the level launch on the
// real menu scene, through its buttons.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "menu/chapter_manager.h"
#include "menu/level_manager.h"
#include "menu/menu_manager_puzzle.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

using Engine::GameObject;
using Kelvaro::LevelManager;
using Kelvaro::MenuManagerPuzzle;
namespace Keys = Kelvaro::Keys;

namespace {

// SetUp installs the store and the analytics sink but loads no scene, so a test can seed Prefs()
// first and then call OpenMenu or OpenChapter. The helpers that look up objects need the menu
// scene loaded.
class MenuLoop : public ::testing::Test {
protected:
    Engine::HeadlessRunner runner;
    // Not owned: the runtime takes the sink in SetUp, and this pointer only lets tests read the
    // recorded events.
    Engine::MemoryAnalytics* analytics = nullptr;

    void SetUp() override {
        // Both records are static and outlive a test, so they are cleared before and after each
        // one; otherwise a chapter left by one test could decide which screen the next one opens
        // on.
        MenuManagerPuzzle::menuData = {};
        MenuManagerPuzzle::levelData = {};
        runner.runtime.SetStore(std::make_unique<Engine::MemoryPreferencesStore>());
        auto sink = std::make_unique<Engine::MemoryAnalytics>();
        // The raw pointer has to be taken before the move, which leaves `sink` empty.
        analytics = sink.get();
        runner.runtime.SetAnalytics(std::move(sink));
    }
    void TearDown() override {
        MenuManagerPuzzle::menuData = {};
        MenuManagerPuzzle::levelData = {};
    }

    Engine::PreferencesStore& Prefs() { return runner.runtime.Prefs(); }
    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }

    void OpenMenu() {
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        // Content and scenes are registered before the load that uses them. This goes straight to
        // the menu scene without passing through the boot scene.
        runner.runtime.LoadSceneNow(Scenes::kMenuScene);
        runner.Frames(2);
    }
    GameObject& Object(const std::string& path) {
        GameObject* found = Scene().Find(path);
        if (found == nullptr) ADD_FAILURE() << "no " << path;
        return *found;
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(runner.Tap(Object(path))) << path;
        // Half a second lets a carousel slide end before the next check. It also outlasts the 0.3
        // second delay before a level starts, so tests that look inside that delay call runner.Tap
        // directly.
        runner.Seconds(0.5);
    }
    std::string Text(const std::string& path) {
        return Object(path).GetComponent<Engine::Text>()->text;
    }
    Engine::ScrollSnap& Carousel(const std::string& path) {
        return *Object(path).GetComponent<Engine::ScrollSnap>();
    }
    std::string SpriteOf(const Engine::Ref<GameObject>& panel) {
        const auto& sprite = panel->GetComponent<Engine::Image>()->sprite;
        // A panel without a sprite gives an empty name, so a comparison fails with a readable
        // message instead of dereferencing null.
        return sprite ? sprite->name : "";
    }
    // Checks the parents too: an active button on a hidden screen does not count as shown.
    bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }

    // Opens chapter `index` as bought, with the given store entries.
    LevelManager& OpenChapter(int index) {
        // Level keys, counters and tokens must already be in the store when this is called,
        // because the menu loads and the chapter opens before it returns.
        Prefs().SetInt(Keys::IsChapterBought(index), 1);
        OpenMenu();
        // Selects the chapter directly, so these tests do not depend on where the chapter carousel
        // stands.
        Scene().FindAll<MenuManagerPuzzle>().at(0)->ChapterSelector(index);
        runner.Frames(1);
        return *Object(Screen(index)).GetComponent<LevelManager>();
    }
    static std::string Screen(int index) {
        return "Canvas/LevelSelectionScreen[" + std::to_string(index) + "]";
    }
};

}  // namespace

TEST_F(MenuLoop, AFreshCarouselHasFourLockedPanelsAndOpensOnPanelOne) {
    OpenMenu();
    Engine::ScrollSnap& carousel = Carousel("Canvas/MainScreen/ChapterCarousel");
    ASSERT_EQ(carousel.NumberOfPanels(), 4);
    // Panel 1 is "SprayPaints", so the buy button and the price below are for that chapter.
    EXPECT_EQ(carousel.TargetPanel(), 1);
    const char* names[] = {"Dogs", "SprayPaints", "Letters", "More chapters soon"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SpriteOf(carousel.Panels()[static_cast<size_t>(i)]),
                  std::string(names[i]) + "/cardLocked");
    EXPECT_TRUE(Shown("Canvas/MainScreen/BuyChapterButton"));
    EXPECT_EQ(Text("Canvas/MainScreen/BuyChapterButton/Price"), "1500");
    // Page markers: four dots, and arrows both ways from panel 1.
    EXPECT_EQ(Object("Canvas/MainScreen/ChapterCarouselPages").ChildCount(), 4u);
    EXPECT_TRUE(Shown("Canvas/MainScreen/ChapterCarouselPrevious"));
    EXPECT_TRUE(Shown("Canvas/MainScreen/ChapterCarouselNext"));
}

TEST_F(MenuLoop, BuyingAChapterTakesItsPriceAndOpensItOnTheNextPress) {
    OpenMenu();
    Engine::ScrollSnap& carousel = Carousel("Canvas/MainScreen/ChapterCarousel");
    // One step back from the opening panel 1 makes "Dogs" the chapter on offer.
    Tap("Canvas/MainScreen/ChapterCarouselPrevious");
    ASSERT_EQ(carousel.TargetPanel(), 0);
    // Not bought: a press only centres it.
    Tap("Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]");
    EXPECT_TRUE(Shown("Canvas/MainScreen"));
    Tap("Canvas/MainScreen/BuyChapterButton");
    // A fresh wallet holds 3000, so "Dogs" cost 500. Prices differ by chapter: "SprayPaints" shows
    // 1500.
    EXPECT_EQ(Prefs().GetInt("money"), 2500);
    EXPECT_EQ(Prefs().GetInt("isChapterBought0"), 1);
    // Buying keeps the carousel where it was and only swaps the card from "Dogs/cardLocked" to
    // "Dogs/card".
    EXPECT_EQ(carousel.TargetPanel(), 0);
    EXPECT_EQ(SpriteOf(carousel.Panels()[0]), "Dogs/card");
    EXPECT_FALSE(Shown("Canvas/MainScreen/BuyChapterButton"));
    Tap("Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]");
    EXPECT_FALSE(Shown("Canvas/MainScreen"));
    EXPECT_TRUE(Shown(Screen(0)));
}

TEST_F(MenuLoop, TooLittleMoneyBuysNothingAndTheLastPanelIsNeverOffered) {
    // One less than the 1500 asked for the chapter on panel 1, the edge where a purchase must
    // still be refused.
    Prefs().SetInt("money", 1499);
    OpenMenu();
    Tap("Canvas/MainScreen/BuyChapterButton");
    EXPECT_EQ(Prefs().GetInt("money"), 1499);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(Prefs().GetInt("isChapterBought1", -1), -1);
    // Two steps, from panel 1 over 2 to 3, the end of the carousel, where there is no chapter to
    // buy and no next arrow.
    Tap("Canvas/MainScreen/ChapterCarouselNext");
    Tap("Canvas/MainScreen/ChapterCarouselNext");
    EXPECT_EQ(Carousel("Canvas/MainScreen/ChapterCarousel").TargetPanel(), 3);
    EXPECT_FALSE(Shown("Canvas/MainScreen/BuyChapterButton"));
    EXPECT_FALSE(Shown("Canvas/MainScreen/ChapterCarouselNext"));
    Tap("Canvas/MainScreen/ChapterCarousel/ChapterPanel[3]");
    EXPECT_TRUE(Shown("Canvas/MainScreen"));
}

TEST_F(MenuLoop, AFreshChapterShowsTenLockedPanelsInPictureOrder) {
    OpenChapter(0);
    Engine::ScrollSnap& carousel = Carousel(Screen(0) + "/LevelCarousel");
    ASSERT_EQ(carousel.NumberOfPanels(), 10);
    for (int i = 0; i < 10; ++i) {
        const auto& panel = carousel.Panels()[static_cast<size_t>(i)];
        // A locked panel is named "locked" plus its picture number; an unlocked one has the bare
        // number.
        EXPECT_EQ(panel->Name(), "locked" + std::to_string(i));
        EXPECT_EQ(SpriteOf(panel), "Dogs/locked" + std::to_string(i));
    }
    EXPECT_EQ(carousel.TargetPanel(), 0);
    EXPECT_EQ(Text(Screen(0) + "/BuyLevelButton/Price"), "1");
    EXPECT_TRUE(Shown(Screen(0) + "/BuyLevelButton"));
    // A locked panel in the centre offers the purchase in place of the play buttons.
    EXPECT_FALSE(Shown(Screen(0) + "/EasyButton"));
}

TEST_F(MenuLoop, APurchaseUnlocksOneRandomPictureAtTheFrontAndRaisesThePrice) {
    // The first level costs 1 token, so 2 are left and a second purchase at the raised price of 2
    // would still be possible.
    Prefs().SetInt("tokens", 3);
    OpenChapter(0);
    Tap(Screen(0) + "/BuyLevelButton");
    EXPECT_EQ(Prefs().GetInt("tokens"), 2);
    EXPECT_EQ(Prefs().GetInt("orderDogs"), 1);
    EXPECT_EQ(Prefs().GetInt("counterDogs"), 1);
    // ChapterLevels(chapter, picture) stores the level number given to a picture. The first
    // purchase gives out level 0, and the check inside the loop fails if a second picture has it
    // too.
    int unlocked = -1;
    for (int i = 0; i < 10; ++i) {
        if (Prefs().GetInt(Keys::ChapterLevels("Dogs", i), -1) == 0) {
            EXPECT_EQ(unlocked, -1);
            unlocked = i;
        }
    }
    ASSERT_NE(unlocked, -1);
    Engine::ScrollSnap& carousel = Carousel(Screen(0) + "/LevelCarousel");
    ASSERT_EQ(carousel.NumberOfPanels(), 10);
    EXPECT_EQ(carousel.Panels()[0]->Name(), std::to_string(unlocked));
    EXPECT_EQ(SpriteOf(carousel.Panels()[0]), "Dogs/level" + std::to_string(unlocked));
    for (int p = 1; p < 10; ++p)
        EXPECT_EQ(carousel.Panels()[static_cast<size_t>(p)]->Name().rfind("locked", 0), 0u);
    EXPECT_EQ(Text(Screen(0) + "/BuyLevelButton/Price"), "2");
    EXPECT_TRUE(Shown(Screen(0) + "/EasyButton"));
}

TEST_F(MenuLoop, WithOneLockedLevelLeftAPurchaseUnlocksExactlyThatOne) {
    // Pictures 0 to 5 get levels 0 to 5 and pictures 7 to 9 get levels 6 to 8, so the numbers have
    // no gap and only picture 6 stays locked.
    for (int i = 0; i < 10; ++i)
        if (i != 6) Prefs().SetInt(Keys::ChapterLevels("Dogs", i), i < 6 ? i : i - 1);
    Prefs().SetInt("orderDogs", 9);
    Prefs().SetInt("counterDogs", 9);
    // Exactly the price of the tenth level, so the purchase must go through and leave 0.
    Prefs().SetInt("tokens", 10);
    OpenChapter(0);
    Tap(Screen(0) + "/LevelCarouselNext");  // from level 0 to the locked panel at the back
    // Goes to the last panel directly instead of pressing the arrow eight more times.
    Carousel(Screen(0) + "/LevelCarousel").GoToPanel(9);
    runner.Seconds(0.5);
    ASSERT_TRUE(Shown(Screen(0) + "/BuyLevelButton"));
    EXPECT_EQ(Text(Screen(0) + "/BuyLevelButton/Price"), "10");
    Tap(Screen(0) + "/BuyLevelButton");
    // The random choice has one candidate left, and it takes the next free level number, 9.
    EXPECT_EQ(Prefs().GetInt(Keys::ChapterLevels("Dogs", 6), -1), 9);
    EXPECT_EQ(Prefs().GetInt("tokens"), 0);
    // All unlocked: nothing more to buy, and too few tokens changes nothing anyway.
    EXPECT_FALSE(Shown(Screen(0) + "/BuyLevelButton"));
}

TEST_F(MenuLoop, FewerTokensThanThePriceChangeNothing) {
    Prefs().SetInt("tokens", 0);
    OpenChapter(1);
    Tap(Screen(1) + "/BuyLevelButton");
    // A refused purchase must not even create the counter, so the default comes back.
    EXPECT_EQ(Prefs().GetInt("orderSprayPaints", -1), -1);
    EXPECT_EQ(Prefs().GetInt("tokens"), 0);
    EXPECT_EQ(Carousel(Screen(1) + "/LevelCarousel").Panels()[0]->Name(), "locked0");
    // Nothing earned in a chapter of locked levels: no star is lit.
    for (const char* kind : {"/EasyStar", "/HardStar"})
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(Shown(Screen(1) + kind + std::to_string(k))) << kind << k;
}

// Level numbers, not pictures, carry stars and completion; hard opens once
// easy is completed.
TEST_F(MenuLoop, StarsAndTheHardLockFollowTheLevelNumber) {
    // Picture 5 is level 0 and picture 2 is level 1, so number and picture differ and a mix-up of
    // the two would show. The star keys below belong to level 1, that is, picture 2.
    Prefs().SetInt(Keys::ChapterLevels("Letters", 5), 0);
    Prefs().SetInt(Keys::ChapterLevels("Letters", 2), 1);
    Prefs().SetInt("orderLetters", 2);
    Prefs().SetInt(Keys::EasyStars("Letters", 1), 2);
    Prefs().SetInt(Keys::HardStars("Letters", 1), 1);
    Prefs().SetInt(Keys::CurrentLevel("Letters"), 1);
    OpenChapter(2);
    const std::string s = Screen(2);
    Engine::ScrollSnap& carousel = Carousel(s + "/LevelCarousel");
    ASSERT_EQ(carousel.TargetPanel(), 1);  // reopened on the last level played
    EXPECT_EQ(carousel.Panels()[1]->Name(), "2");
    // Turns the three stars into text: a count of 2 reads "**.".
    auto stars = [&](const char* kind) {
        std::string shown;
        for (int k = 0; k < 3; ++k) shown += Shown(s + "/" + kind + std::to_string(k)) ? '*' : '.';
        return shown;
    };
    EXPECT_EQ(stars("EasyStar"), "**.");
    EXPECT_EQ(stars("HardStar"), "*..");
    // Hard stars are already stored for this level, yet hard stays locked, since the lock follows
    // the easy completion key alone.
    EXPECT_TRUE(Shown(s + "/HardLock"));
    EXPECT_FALSE(Object(s + "/HardButton").GetComponent<Engine::Button>()->interactable);
    // An out-of-range count leaves the stars as they were.
    Prefs().SetInt(Keys::EasyStars("Letters", 1), 5);
    runner.Frames(1);
    EXPECT_EQ(stars("EasyStar"), "**.");
    Prefs().SetInt(Keys::IsEasyCompleted("Letters", 1), 1);
    // The screen picks up the changed key within a frame, without being reopened.
    runner.Frames(1);
    EXPECT_FALSE(Shown(s + "/HardLock"));
    EXPECT_TRUE(Object(s + "/HardButton").GetComponent<Engine::Button>()->interactable);
    // Level 0 (picture 5) has none of it.
    Tap(s + "/LevelCarouselPrevious");
    EXPECT_EQ(stars("EasyStar"), "...");
    EXPECT_TRUE(Shown(s + "/HardLock"));
    // The locked panels: the buy button instead, with no star backgrounds.
    carousel.GoToPanel(2);
    // Two levels are unlocked and fill panels 0 and 1, so panel 2 is the first locked one. The
    // wait lets the slide end.
    runner.Seconds(0.5);
    EXPECT_FALSE(Shown(s + "/EasyStarBack0"));
    EXPECT_FALSE(Shown(s + "/BigButton"));
    EXPECT_TRUE(Shown(s + "/BuyLevelButton"));
}

TEST_F(MenuLoop, LockedPicturesRotateTogetherAndReplayMenu1EachCycle) {
    for (int i = 0; i < 10; ++i)
        if (i < 7) Prefs().SetInt(Keys::ChapterLevels("Dogs", i), i);
    Prefs().SetInt("orderDogs", 7);
    OpenChapter(0);
    LevelManager& levels = *Object(Screen(0)).GetComponent<LevelManager>();
    // Seven unlocked pictures leave 7, 8 and 9, and arrayObjects holds just those locked panels.
    ASSERT_EQ(levels.arrayObjects.size(), 3u);
    auto pictures = [&] {
        std::string names;
        for (const auto& panel : levels.arrayObjects) names += SpriteOf(panel) + " ";
        return names;
    };
    EXPECT_EQ(pictures(), "Dogs/locked7 Dogs/locked8 Dogs/locked9 ");
    auto* animator = levels.arrayObjects[0]->GetComponent<Engine::Animator>();
    EXPECT_EQ(animator->currentState, "menu1");
    EXPECT_EQ(animator->playedStates.size(), 1u);
    runner.Seconds(2);
    // Every two seconds each picture moves one panel towards the front and the first goes to the
    // back.
    EXPECT_EQ(pictures(), "Dogs/locked8 Dogs/locked9 Dogs/locked7 ");
    runner.Seconds(2);
    EXPECT_EQ(pictures(), "Dogs/locked9 Dogs/locked7 Dogs/locked8 ");
    runner.Seconds(2);
    EXPECT_EQ(pictures(), "Dogs/locked7 Dogs/locked8 Dogs/locked9 ");
    // Three steps bring the first order back after six seconds, and only then is "menu1" played a
    // second time.
    EXPECT_EQ(animator->playedStates.size(), 2u);
    // The animation is drawn: a pose other than the rest pose mid-state.
    const Engine::AnimationPose pose =
        animator->PoseAt(runner.runtime.animations, animator->stateStartedAt + 0.4);
    EXPECT_GT(pose.scale, 1.0f);
}

// Starts through the hard button, which works here because level 2 is stored as completed on easy.
TEST_F(MenuLoop, EasyStartsTheTargetLevelAfterADelay) {
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 4), 0);
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 8), 1);
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 1), 2);
    Prefs().SetInt("orderDogs", 3);
    // Level 2 is picture 1, and the carousel opens on it, so it is the level that starts.
    Prefs().SetInt(Keys::CurrentLevel("Dogs"), 2);
    Prefs().SetInt(Keys::IsEasyCompleted("Dogs", 2), 1);
    OpenChapter(0);
    const std::string s = Screen(0);
    ASSERT_TRUE(runner.Tap(Object(s + "/HardButton")));
    EXPECT_EQ(SpriteOf(Object(s + "/BigButton")), "startFaceHard");
    // Still within the 0.3 second delay, so nothing may cover the menu yet.
    runner.Seconds(0.2);
    EXPECT_FALSE(Shown("Canvas/LoadingScreen"));
    // The loading screen covers the menu until the puzzle scene replaces it.
    for (int frame = 0; frame < 30 && !Shown("Canvas/LoadingScreen"); ++frame) runner.Frames(1);
    ASSERT_EQ(Scene().Index(), Scenes::kMenuScene);
    EXPECT_TRUE(Shown("Canvas/LoadingScreen"));
    const auto& level = MenuManagerPuzzle::levelData;
    // The difficulty is the level number, 2, while the ring and wall pictures below follow the
    // picture number, 1.
    EXPECT_EQ(level.difficulty, 2);
    EXPECT_EQ(level.chapterName, "Dogs");
    EXPECT_EQ(level.numberOfColumns, 4);  // difficultyLevels[2]
    EXPECT_EQ(level.numberOfColors, 2);
    EXPECT_FLOAT_EQ(level.money, 1.2f);
    EXPECT_EQ(level.ringPicture->name, "Dogs/ringPicture1");
    EXPECT_EQ(level.wallPicture->name, "Dogs/wall1");
    EXPECT_EQ(level.isHard, true);
    EXPECT_EQ(level.mechanics, 1);
    EXPECT_EQ(level.rotationAngle, 90);
    runner.Frames(2);
    EXPECT_EQ(Scene().Index(), Scenes::kHardPuzzleScene);
}

TEST_F(MenuLoop, ASwipeDuringTheDelayOntoALockedPanelStartsNothing) {
    // With one level unlocked, panel 0 can be played and panel 1 is already a locked one.
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 3), 0);
    Prefs().SetInt("orderDogs", 1);
    OpenChapter(0);
    const std::string s = Screen(0);
    ASSERT_TRUE(runner.Tap(Object(s + "/EasyButton")));
    EXPECT_EQ(SpriteOf(Object(s + "/BigButton")), "startFaceEasy");
    // A swipe to the left across the carousel, within the 0.3 seconds.
    const Engine::Vec2 from = runner.runtime.canvas.CanvasToScreen({800, 800});
    const Engine::Vec2 to = runner.runtime.canvas.CanvasToScreen({300, 800});
    runner.runtime.QueueInput({Engine::InputEvent::Type::PointerDown, from});
    // The press gets a frame of its own, so the move and release arrive as a drag that began
    // earlier.
    runner.Frames(1);
    runner.runtime.QueueInput({Engine::InputEvent::Type::PointerMove, to});
    runner.runtime.QueueInput({Engine::InputEvent::Type::PointerUp, to});
    runner.Frames(1);
    EXPECT_EQ(Carousel(s + "/LevelCarousel").TargetPanel(), 1);
    // Long past the delay: a start that was still pending would have happened by now.
    runner.Seconds(1);
    EXPECT_EQ(Scene().Index(), Scenes::kMenuScene);
    // An empty name shows that the level record was never filled in, not just that no scene was
    // loaded.
    EXPECT_EQ(MenuManagerPuzzle::levelData.chapterName, "");
    EXPECT_FALSE(Shown("Canvas/LoadingScreen"));
}

TEST_F(MenuLoop, TheChapterCompletionEventIsSentOnce) {
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 0), 0);
    Prefs().SetInt(Keys::ChapterLevels("Dogs", 1), 1);
    Prefs().SetInt("orderDogs", 2);
    Prefs().SetInt(Keys::IsEasyCompleted("Dogs", 1), 1);
    OpenChapter(0);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(
        analytics->events[0],
        (Engine::AnalyticsEvent{"ChapterEasyCompleted", {{"ChapterName", std::string("Dogs")}}}));
    EXPECT_EQ(Prefs().GetInt(Keys::IsEasyChapterCompleted("Dogs")), 1);
    EXPECT_EQ(Prefs().GetInt(Keys::IsHardChapterCompleted("Dogs"), -1), -1);
    auto& manager = *Scene().FindAll<MenuManagerPuzzle>().at(0);
    // Leaving and reopening the chapter runs the completion check again with the easy key already
    // stored.
    manager.Back();
    manager.ChapterSelector(0);
    runner.Frames(1);
    Prefs().SetInt(Keys::IsHardCompleted("Dogs", 0), 1);
    manager.Back();
    manager.ChapterSelector(0);
    runner.Frames(1);
    // Two events after three openings: the easy one was not repeated, and the hard one came once
    // its key was set.
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[1].name, "ChapterHardCompleted");
}

TEST_F(MenuLoop, EveryPictureOfAChapterIsItsOwn) {
    OpenChapter(1);
    LevelManager& levels = *Object(Screen(1)).GetComponent<LevelManager>();
    // Equal pixel buffers collapse into one entry, so the set is as large as the list only if no
    // two pictures match.
    std::set<std::vector<std::uint8_t>> distinct;
    for (const auto& image : levels.images) {
        // Pictures stay undecoded until needed, so each is loaded before its pixels are compared;
        // otherwise the buffers could all be empty.
        ASSERT_TRUE(image->Load()) << image->name;
        distinct.insert(image->pixels);
    }
    EXPECT_EQ(distinct.size(), levels.images.size());
}

// Opening the menu decodes no chapter picture: they are made when shown.
TEST_F(MenuLoop, TheMenuOpensWithoutDecodingItsPictures) {
    OpenMenu();
    LevelManager& levels = *Object(Screen(0)).GetComponent<LevelManager>();
    // Without this, an empty list would let the loops below pass without checking a picture.
    ASSERT_FALSE(levels.images.empty());
    for (const auto* pictures : {&levels.images, &levels.imagesLocked, &levels.backgrounds}) {
        for (const auto& picture : *pictures) {
            EXPECT_TRUE(picture->IsDeferred()) << picture->name;
            EXPECT_FALSE(picture->HasPixels()) << picture->name;
        }
    }
}
