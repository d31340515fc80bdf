#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "engine/store/data_dir.h"
#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "menu/menu_manager_puzzle.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

using Engine::GameObject;
using Engine::PreferencesStore;
using Kelvaro::MenuManagerPuzzle;
using Strings = std::vector<std::string>;

namespace {

// The game as the app runs it: the real scene table, a store, scene 0 first.
struct Game {
    Engine::HeadlessRunner runner;

    // The order matters: the store goes in before any scene loads so that the first scene already
    // finds the given values, and the scenes must be registered before one can be loaded by index.
    explicit Game(std::unique_ptr<PreferencesStore> store =
                      std::make_unique<Engine::MemoryPreferencesStore>()) {
        runner.runtime.SetStore(std::move(store));
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        runner.runtime.LoadSceneNow(Scenes::kBootScene);
    }

    // Looked up on each call because a load replaces the current scene; a reference kept across a
    // scene change would point at the old one.
    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }
    PreferencesStore& Prefs() { return runner.runtime.Prefs(); }

    // Frames until the menu scene has run its first frame; false if it never comes.
    bool RunUntilMenu() {
        // The limit of 60 frames turns a boot that never finishes into a failed check instead of
        // an endless loop.
        for (int frame = 0; frame < 60; ++frame) {
            runner.Frames(1);
            if (Scene().Index() == Scenes::kMenuScene) {
                runner.Frames(1);
                return true;
            }
        }
        return false;
    }

    // What every way back from a level ends with: the boot scene, then the menu.
    bool ReturnToMenu() {
        runner.runtime.LoadSceneAsync(Scenes::kBootScene);
        // Waiting for the boot scene first is essential. The load is asynchronous, so the old menu
        // is still current for a while, and RunUntilMenu would take it for the new one and return
        // at once.
        for (int frame = 0; frame < 60 && Scene().Index() != Scenes::kBootScene; ++frame) {
            runner.Frames(1);
        }
        return Scene().Index() == Scenes::kBootScene && RunUntilMenu();
    }

    // Valid once the menu scene is current; `at` throws if the scene has no manager.
    MenuManagerPuzzle& Manager() { return *Scene().FindAll<MenuManagerPuzzle>().at(0); }

    // The switcher's screens that show, by object name ("LevelSelectionScreen[k]" for chapter k).
    Strings ShownScreens() {
        // The order of the result is fixed: main, shop, settings, tutorial, then chapters by
        // index. Expected lists must follow it, so a tutorial over the main screen reads
        // "MainScreen", "TutorialScreen".
        MenuManagerPuzzle& manager = Manager();
        Strings shown;
        auto note = [&](const Engine::Ref<GameObject>& screen, std::string name) {
            // Tests the screen's own flag, not that of its parents, since this is what the
            // switcher turns on and off. Unset references are skipped.
            if (screen && screen->ActiveSelf()) shown.push_back(std::move(name));
        };
        note(manager.mainScreen, "MainScreen");
        note(manager.shopScreen, "ShopScreen");
        note(manager.settingsScreen, "SettingsScreen");
        note(manager.tutorialScreen, "TutorialScreen");
        for (size_t i = 0; i < manager.levelSelectionScreens.size(); ++i) {
            note(manager.levelSelectionScreens[i],
                 "LevelSelectionScreen[" + std::to_string(i) + "]");
        }
        return shown;
    }

    GameObject& Object(const std::string& path) {
        GameObject* found = Scene().Find(path);
        // An ASSERT can't be used in a function that returns a value, so this records the missing
        // path before the reference is formed.
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // A failed ASSERT ends this helper and not the calling test, which goes on to its next check.
    void Tap(const std::string& path) { ASSERT_TRUE(runner.Tap(Object(path))) << path; }

    std::string TextOf(const std::string& path) {
        return Object(path).GetComponent<Engine::Text>()->text;
    }
};

// A copy of the store's contents, as the next run of the program finds them.
std::unique_ptr<PreferencesStore> CopyOf(const PreferencesStore& store) {
    // The first Game still owns its store, so a second one needs a separate copy; later writes in
    // either don't reach the other.
    auto copy = std::make_unique<Engine::MemoryPreferencesStore>();
    for (const PreferencesStore::Entry& entry : store.Entries()) {
        if (entry.type == PreferencesStore::ValueType::Int) {
            copy->SetInt(entry.key, entry.intValue);
        } else {
            copy->SetFloat(entry.key, entry.floatValue);
        }
    }
    return copy;
}

class MenuFlow : public ::testing::Test {
protected:
    // Each test is a new process as far as the records go.
    void SetUp() override {
        // These records are static and outlive a Game. Without the reset, a return chapter left by
        // one test would make the next one open on a chapter screen.
        MenuManagerPuzzle::menuData = {};
        MenuManagerPuzzle::levelData = {};
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(MenuFlow, FreshStoreBootsThroughTheLoadingScreenIntoTheMainScreen) {
    Game game;
    EXPECT_EQ(game.Scene().Index(), Scenes::kBootScene);
    EXPECT_TRUE(game.Object("Canvas/LoadingScreen").ActiveInHierarchy());
    EXPECT_EQ(game.TextOf("Canvas/LoadingScreen/Label"), "Loading…");

    ASSERT_TRUE(game.RunUntilMenu());
    const std::vector<PreferencesStore::Entry> entries = game.Prefs().Entries();
    // Only the wallet writes: the settings keep their defaults unstored until
    // the player moves a slider, so the camera turns with its own factor 1.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "money");
    EXPECT_EQ(entries[0].intValue, 3000);
    EXPECT_EQ(entries[1].key, "tokens");
    EXPECT_EQ(entries[1].intValue, 1);
    EXPECT_EQ(game.ShownScreens(), Strings{"MainScreen"});
    EXPECT_EQ(game.TextOf("Canvas/MainScreen/WalletBar/MoneyText"), "3000");
    EXPECT_EQ(game.TextOf("Canvas/MainScreen/WalletBar/TokensText"), "1");
    EXPECT_FALSE(game.Object("Canvas/LoadingScreen").ActiveSelf());
}

TEST_F(MenuFlow, EveryChapterHasAScreenTitledWithItsName) {
    Game game;
    ASSERT_TRUE(game.RunUntilMenu());
    ASSERT_EQ(game.Manager().levelSelectionScreens.size(), 3u);
    // The order is that of the chapter indexes, which the store and the records use: "Dogs" is 0,
    // "SprayPaints" 1 and "Letters" 2.
    const Strings names = {"Dogs", "SprayPaints", "Letters"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(game.TextOf("Canvas/LevelSelectionScreen[" + std::to_string(i) + "]/Title"),
                  names[i]);
    }
    auto* carousel =
        game.Object("Canvas/MainScreen/ChapterCarousel").GetComponent<Engine::ScrollSnap>();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->NumberOfPanels(), 4);  // the three chapters and the last panel
}

TEST_F(MenuFlow, ButtonsWalkTheScreensAndBackAlwaysLeadsHome) {
    Game game;
    ASSERT_TRUE(game.RunUntilMenu());
    struct Step {
        std::string tap;
        Strings shown;
    };
    // The steps share one game, and each starts from the screens the one before left, so they
    // can't be reordered freely. The tutorial opens over the main screen; the other screens
    // replace it.
    const Step steps[] = {
        {"Canvas/MainScreen/ShopButton", {"ShopScreen"}},
        {"Canvas/ShopScreen/BackButton", {"MainScreen"}},
        {"Canvas/MainScreen/SettingsButton", {"SettingsScreen"}},
        {"Canvas/SettingsScreen/BackButton", {"MainScreen"}},
        {"Canvas/MainScreen/TutorialButton", {"MainScreen", "TutorialScreen"}},
        {"Canvas/TutorialScreen/BackButton", {"MainScreen"}},
        // The carousel opens on "SprayPaints"; once bought, its panel opens it.
        {"Canvas/MainScreen/BuyChapterButton", {"MainScreen"}},
        {"Canvas/MainScreen/ChapterCarousel/ChapterPanel[1]", {"LevelSelectionScreen[1]"}},
        {"Canvas/LevelSelectionScreen[1]/BackButton", {"MainScreen"}},
    };
    for (const Step& step : steps) {
        game.Tap(step.tap);
        EXPECT_EQ(game.ShownScreens(), step.shown) << "after " << step.tap;
    }
}

// Opening a chapter by its card and coming back, by the on-screen Back or
// the device's back, leaves the carousel on that chapter; the release that
// opened it must not pair with a later one as a swipe.
// Back from a level the menu opens on that chapter's screen; its Back shows
// the main screen with the carousel on that chapter, not on its first
// start's panel.
TEST_F(MenuFlow, BackFromTheChapterALevelReturnedToShowsThatChapter) {
    for (int chapter : {0, 2}) {
        auto store = std::make_unique<Engine::MemoryPreferencesStore>();
        store->SetInt(Kelvaro::Keys::IsChapterBought(chapter), 1);
        Game game(std::move(store));
        ASSERT_TRUE(game.RunUntilMenu());
        Kelvaro::MenuManagerPuzzleRecords::menuData.currentChapter = chapter;
        ASSERT_TRUE(game.ReturnToMenu());
        const std::string screen = "LevelSelectionScreen[" + std::to_string(chapter) + "]";
        ASSERT_EQ(game.ShownScreens(), Strings{screen});
        game.Tap("Canvas/" + screen + "/BackButton");
        ASSERT_EQ(game.ShownScreens(), Strings{"MainScreen"});
        EXPECT_EQ(game.Object("Canvas/MainScreen/ChapterCarousel")
                      .GetComponent<Engine::ScrollSnap>()
                      ->TargetPanel(),
                  chapter);
        Kelvaro::MenuManagerPuzzleRecords::menuData.currentChapter = -1;
    }
}

TEST_F(MenuFlow, ComingBackFromAChapterLeavesTheCarouselOnIt) {
    for (bool deviceBack : {false, true}) {
        auto store = std::make_unique<Engine::MemoryPreferencesStore>();
        for (int chapter = 0; chapter < 3; ++chapter)
            store->SetInt(Kelvaro::Keys::IsChapterBought(chapter), 1);
        Game game(std::move(store));
        ASSERT_TRUE(game.RunUntilMenu());
        auto& carousel =
            *game.Object("Canvas/MainScreen/ChapterCarousel").GetComponent<Engine::ScrollSnap>();
        game.Tap("Canvas/MainScreen/ChapterCarouselPrevious");
        ASSERT_EQ(carousel.TargetPanel(), 0);
        for (int chapter = 0; chapter < 3; ++chapter) {
            const std::string screen = "LevelSelectionScreen[" + std::to_string(chapter) + "]";
            if (chapter > 0) game.Tap("Canvas/MainScreen/ChapterCarouselNext");
            game.runner.Frames(30);  // the slide ends
            game.Tap("Canvas/MainScreen/ChapterCarousel/ChapterPanel[" + std::to_string(chapter) +
                     "]");
            ASSERT_EQ(game.ShownScreens(), Strings{screen});
            if (deviceBack) {
                game.runner.runtime.QueueInput({Engine::InputEvent::Type::Back, Engine::Vec2(0)});
                game.runner.Frames(2);
            } else {
                game.Tap("Canvas/" + screen + "/BackButton");
            }
            ASSERT_EQ(game.ShownScreens(), Strings{"MainScreen"});
            EXPECT_EQ(carousel.TargetPanel(), chapter) << "back from " << screen;
            game.Tap("Canvas/MainScreen/ShopButton");
            game.Tap("Canvas/ShopScreen/BackButton");
            EXPECT_EQ(carousel.TargetPanel(), chapter) << "shop and back after " << screen;
        }
    }
}

TEST_F(MenuFlow, LastPanelOnlyCentresItself) {
    auto store = std::make_unique<Engine::MemoryPreferencesStore>();
    // Chapter 2 is marked as bought so that its panel opens a screen, giving a contrast to the
    // last panel.
    store->SetInt(Kelvaro::Keys::IsChapterBought(2), 1);
    Game game(std::move(store));
    ASSERT_TRUE(game.RunUntilMenu());
    auto& carousel =
        *game.Object("Canvas/MainScreen/ChapterCarousel").GetComponent<Engine::ScrollSnap>();
    GameObject& last = *carousel.Panels().back();
    // Click runs the button's action directly, with no tap at a position. The panels are numbered
    // 0 to 3 and the chapters 0 to 2, so panel 3 becomes the target but has no screen to open.
    last.GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(carousel.TargetPanel(), 3);
    EXPECT_EQ(game.ShownScreens(), Strings{"MainScreen"});
    carousel.Panels()[2]->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(carousel.TargetPanel(), 2);
    EXPECT_EQ(game.ShownScreens(), Strings{"LevelSelectionScreen[2]"});
}

TEST_F(MenuFlow, ReturnFromALevelReopensItsChapterButARestartOpensOnTheMainScreen) {
    Game game;
    ASSERT_TRUE(game.RunUntilMenu());

    // Leaving a level of "Letters" the way every return path does: remember
    // the chapter, then load the boot scene.
    MenuManagerPuzzle::levelData.chapterName = "Letters";
    // Looks up the chapter named in the level record and remembers its index, 2 for "Letters",
    // both in the menu record and in the store.
    Kelvaro::RememberReturnChapter(game.Prefs());
    ASSERT_TRUE(game.ReturnToMenu());
    EXPECT_EQ(game.ShownScreens(), Strings{"LevelSelectionScreen[2]"});
    EXPECT_EQ(game.Prefs().GetInt(Kelvaro::Keys::CurrentChapter(), -1), 2);

    // Every later return in the same run reopens it too.
    ASSERT_TRUE(game.ReturnToMenu());
    EXPECT_EQ(game.ShownScreens(), Strings{"LevelSelectionScreen[2]"});

    // A new run of the program: the same store, the records as a new process has them.
    std::unique_ptr<PreferencesStore> saved = CopyOf(game.Prefs());
    // Resetting the records is what makes this a new run. The stored chapter is still 2, but the
    // menu opens on the main screen, so the record and not the store decides what reopens.
    MenuManagerPuzzle::menuData = {};
    MenuManagerPuzzle::levelData = {};
    Game restarted(std::move(saved));
    ASSERT_TRUE(restarted.RunUntilMenu());
    EXPECT_EQ(restarted.Prefs().GetInt(Kelvaro::Keys::CurrentChapter(), -1), 2);
    EXPECT_EQ(restarted.ShownScreens(), Strings{"MainScreen"});
}

TEST_F(MenuFlow, AChapterNotInTheTableKeepsTheLastReturnPosition) {
    // Stands for an earlier return to chapter 1. The lookup of "Cats" finds nothing and leaves
    // this value, so the menu opens chapter 1.
    MenuManagerPuzzle::menuData.currentChapter = 1;
    MenuManagerPuzzle::levelData.chapterName = "Cats";
    Game game;
    Kelvaro::RememberReturnChapter(game.Prefs());
    ASSERT_TRUE(game.RunUntilMenu());
    EXPECT_EQ(game.ShownScreens(), Strings{"LevelSelectionScreen[1]"});
    // Nothing was written for the unknown chapter, so the read falls back to the -1 passed in.
    EXPECT_EQ(game.Prefs().GetInt(Kelvaro::Keys::CurrentChapter(), -1), -1);
}

TEST_F(MenuFlow, StoredBalancesShowOnTheMenu) {
    auto store = std::make_unique<Engine::MemoryPreferencesStore>();
    store->SetInt(Kelvaro::Keys::Money(), 120);
    // A stored 0 is a real balance: it must stay 0 and not be replaced by the 1 token that a fresh
    // store receives.
    store->SetInt(Kelvaro::Keys::Tokens(), 0);
    Game game(std::move(store));
    ASSERT_TRUE(game.RunUntilMenu());
    EXPECT_EQ(game.TextOf("Canvas/MainScreen/WalletBar/MoneyText"), "120");
    EXPECT_EQ(game.TextOf("Canvas/MainScreen/WalletBar/TokensText"), "0");
    game.Manager().Shop();
    auto& wallet = *game.Scene().FindAll<Kelvaro::EconomyManager>().at(0);
    wallet.AddTokens(4);
    // The text catches up with the wallet in the next frame, showing 0 + 4.
    game.runner.Frames(1);
    EXPECT_EQ(game.TextOf("Canvas/ShopScreen/WalletBar/TokensText"), "4");
}

TEST_F(MenuFlow, AFreshDataFolderAndARestartOfTheProgram) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("ringfolio_menu_flow_" + std::to_string(::getpid()));
    // Removes anything left by an interrupted run with the same id, as the test needs a folder
    // that doesn't exist yet.
    std::filesystem::remove_all(folder);
    {
        Game game(Engine::OpenPreferencesStore(folder));
        ASSERT_TRUE(game.RunUntilMenu());
        EXPECT_EQ(game.Prefs().GetInt("money"), 3000);
        EXPECT_EQ(game.Prefs().GetInt("tokens"), 1);
        EXPECT_EQ(game.ShownScreens(), Strings{"MainScreen"});
        MenuManagerPuzzle::levelData.chapterName = "SprayPaints";
        Kelvaro::RememberReturnChapter(game.Prefs());
        ASSERT_TRUE(game.ReturnToMenu());
        EXPECT_EQ(game.ShownScreens(), Strings{"LevelSelectionScreen[1]"});
        // The first run is shut down and destroyed before the folder is opened again, so the
        // second reads what reached the disk and not what was in memory.
        game.runner.runtime.Shutdown();
    }
    MenuManagerPuzzle::menuData = {};
    MenuManagerPuzzle::levelData = {};
    Game restarted(Engine::OpenPreferencesStore(folder));
    ASSERT_TRUE(restarted.RunUntilMenu());
    EXPECT_EQ(restarted.Prefs().GetInt("currentChapter", -1), 1);
    // The money read back is the 3000 from the first run; the starting amount isn't added a second
    // time.
    EXPECT_EQ(restarted.Prefs().GetInt("money"), 3000);
    EXPECT_EQ(restarted.ShownScreens(), Strings{"MainScreen"});
    // Shut down while the folder still exists, then delete it.
    restarted.runner.runtime.Shutdown();
    std::filesystem::remove_all(folder);
}

// A returning player's start writes nothing: each write would cost the
// first frames a synced commit (and a backup) for values already stored.
// A window holds commits until its first frame shows: a first start's
// writes stay pending (and readable) over those frames, then the next frame
// makes them durable in one commit.
TEST_F(MenuFlow, AFirstStartsWritesWaitForTheFrameAfterTheFirstShown) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("ringfolio_menu_held_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        auto store = Engine::OpenPreferencesStore(folder);
        const Engine::SqlitePreferencesStore& saved = *store;
        Game game(std::move(store));
        game.runner.runtime.HoldCommits(true);
        ASSERT_TRUE(game.RunUntilMenu());
        game.runner.Frames(2);
        EXPECT_EQ(saved.SavedCommits(), 0);
        EXPECT_EQ(game.Prefs().GetInt("money"), 3000) << "pending, and read as written";
        game.runner.runtime.HoldCommits(false);
        game.runner.Frames(1);
        EXPECT_EQ(saved.SavedCommits(), 1);
        game.runner.runtime.Shutdown();
    }
    MenuManagerPuzzle::menuData = {};
    MenuManagerPuzzle::levelData = {};
    auto reopened = Engine::OpenPreferencesStore(folder);
    EXPECT_EQ(reopened->GetInt("money"), 3000);
    reopened.reset();
    std::filesystem::remove_all(folder);
}

TEST_F(MenuFlow, AReturningPlayersStartWritesNothingToTheStore) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("ringfolio_menu_return_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        Game game(Engine::OpenPreferencesStore(folder));
        ASSERT_TRUE(game.RunUntilMenu());
        game.runner.Frames(30);
        game.runner.runtime.Shutdown();
    }
    MenuManagerPuzzle::menuData = {};
    MenuManagerPuzzle::levelData = {};
    auto store = Engine::OpenPreferencesStore(folder);
    const Engine::SqlitePreferencesStore& saved = *store;
    Game restarted(std::move(store));
    ASSERT_TRUE(restarted.RunUntilMenu());
    restarted.runner.Frames(30);
    EXPECT_EQ(saved.SavedCommits(), 0);
    EXPECT_EQ(restarted.Prefs().GetInt("money"), 3000);
    restarted.runner.runtime.Shutdown();
    std::filesystem::remove_all(folder);
}
