/*
 * Runs the menu's screen switcher and the level-button component in a headless runtime by calling
 * their button methods directly. The fixture builds seven screens in one scene and runs a frame so
 * that the start hook picks the visible one; tests then compare the names of the active screens.
 * Where hooks or their order matter, a probe on each screen writes to a shared journal. The
 * switcher's menu and level data are static and outlive a scene, so a test that wants a certain
 * chapter sets it before loading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/ui/scroll_snap.h"
#include "menu/menu_manager_puzzle.h"
#include "menu/menu_puzzle.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Kelvaro::MenuManagerPuzzle;
using Kelvaro::MenuStates;
using Strings = std::vector<std::string>;

namespace {

// Notes each screen's enable and disable hooks.
class ScreenProbe final : public Engine::ComponentOf<ScreenProbe, Engine::Behaviour> {
public:
    static const char* KindName() { return "ScreenProbe"; }
    Strings* journal = nullptr;
    void OnEnable() override { Note("shown"); }
    void OnDisable() override { Note("hidden"); }

private:
    void Note(const char* what) {
        // The journal is assigned only after AddComponent returns, so a hook that ran before then
        // would find null and note nothing.
        if (journal != nullptr) journal->push_back(GetGameObject().Name() + " " + what);
    }
};

// A menu of four screens and three level-selection screens, all active as
// built; the switcher's start hook decides what shows.
class MenuFixture : public ::testing::Test {
protected:
    // Before the runner: the scene's disable hooks write here when it goes.
    Strings journal;
    HeadlessRunner runner;
    MenuManagerPuzzle* manager = nullptr;
    std::vector<GameObject*> screens;

    // Static data would carry a chapter from one test into the next, and the start hook would then
    // open the wrong screen.
    void SetUp() override {
        MenuManagerPuzzle::menuData = {};
        MenuManagerPuzzle::levelData = {};
    }
    void TearDown() override { MenuManagerPuzzle::menuData = {}; }

    // Call it once per test, after setting any static data: the builder appends to `screens`, so a
    // second load would mix old pointers with new ones. The optional callback adds further objects
    // to the same scene before its first frame.
    void Load(std::function<void(Engine::Scene&)> more = {}) {
        runner.runtime.RegisterScene(1, [&, more](Engine::Scene& scene) {
            GameObject& menu = scene.CreateObject("Menu");
            manager = &menu.AddComponent<MenuManagerPuzzle>();
            // Screens are recorded in creation order, which is also the order in which Shown()
            // lists them.
            auto screen = [&](const char* name) {
                GameObject& object = menu.AddChild(name);
                object.AddComponent<ScreenProbe>().journal = &journal;
                screens.push_back(&object);
                return Engine::Ref<GameObject>(object);
            };
            manager->mainScreen = screen("Main");
            manager->shopScreen = screen("Shop");
            manager->settingsScreen = screen("Settings");
            manager->tutorialScreen = screen("Tutorial");
            for (const char* name : {"Chapter0", "Chapter1", "Chapter2"}) {
                manager->levelSelectionScreens.push_back(screen(name));
            }
            if (more) more(scene);
        });
        runner.runtime.LoadSceneNow(1);
        runner.Frames(1);
        // Drops what building and the start hook noted, so a test sees only the changes it causes
        // itself.
        journal.clear();
    }

    Strings Shown() const {
        Strings shown;
        for (GameObject* each : screens) {
            if (each->ActiveSelf()) shown.push_back(each->Name());
        }
        return shown;
    }

    // Starting with every screen active makes a screen that the switcher forgets to hide appear in
    // Shown(). The journal is cleared afterwards so that these activations do not count.
    void ShowEverything() {
        for (GameObject* each : screens) each->SetActive(true);
        journal.clear();
    }
};

}  // namespace

TEST_F(MenuFixture, FirstStartShowsTheMainScreenOnly) {
    Load();
    EXPECT_EQ(Shown(), Strings{"Main"});
}

TEST_F(MenuFixture, StartReopensTheChapterOfTheLevelLastLeft) {
    MenuManagerPuzzle::menuData.currentChapter = 2;
    Load();
    EXPECT_EQ(Shown(), Strings{"Chapter2"});
    // The position stays for every later visit.
    EXPECT_EQ(MenuManagerPuzzle::menuData.currentChapter, 2);
}

TEST_F(MenuFixture, StartWithAChapterThatHasNoScreenStaysOnTheMainScreen) {
    // With three chapter screens the usable indexes are 0 to 2, so 5 has nothing to open.
    MenuManagerPuzzle::menuData.currentChapter = 5;
    Load();
    EXPECT_EQ(Shown(), Strings{"Main"});
}

TEST_F(MenuFixture, ChangeStateShowsOneScreenForEveryValue) {
    struct Case {
        int value;
        Strings shown;
    };
    // Values outside the enumeration, here 7 and -1, fall back to the main screen. State 3 still
    // hides the rest: all seven screens are active before the call and none is after it.
    const Case cases[] = {
        {0, {"Main"}},     {1, {"Shop"}},
        {2, {"Settings"}}, {3, {}},  // the level-selection state shows nothing by itself
        {7, {"Main"}},     {-1, {"Main"}},
    };
    Load();
    for (const Case& each : cases) {
        ShowEverything();
        manager->ChangeState(static_cast<MenuStates>(each.value));
        EXPECT_EQ(Shown(), each.shown) << "state " << each.value;
    }
}

TEST_F(MenuFixture, ButtonsShowTheirScreens) {
    Load();
    manager->Shop();
    EXPECT_EQ(Shown(), Strings{"Shop"});
    manager->Settings();
    EXPECT_EQ(Shown(), Strings{"Settings"});
    manager->Back();
    EXPECT_EQ(Shown(), Strings{"Main"});
}

TEST_F(MenuFixture, HideAllHidesInItsOrder) {
    Load();
    // Only a screen that is active gets a disable hook when hidden, so all seven must be showing
    // for the journal to hold the full order. Settings goes before Shop although Shop was created
    // first.
    ShowEverything();
    manager->HideAll();
    EXPECT_EQ(journal, (Strings{"Main hidden", "Settings hidden", "Shop hidden", "Tutorial hidden",
                                "Chapter0 hidden", "Chapter1 hidden", "Chapter2 hidden"}));
    EXPECT_EQ(Shown(), Strings{});
}

TEST_F(MenuFixture, ChapterSelectorShowsThatChapterOnlyAndRunsItsEnableHook) {
    Load();
    for (int chapter = 0; chapter < 3; ++chapter) {
        ShowEverything();
        manager->ChapterSelector(chapter);
        const std::string name = "Chapter" + std::to_string(chapter);
        EXPECT_EQ(Shown(), Strings{name});
        // The second half starts from Main alone. Screens that are already hidden stay silent, so
        // the journal must hold exactly two notes, for chapter 1 "Main hidden" and then "Chapter1
        // shown"; the reverse order would fail.
        manager->Back();
        journal.clear();
        manager->ChapterSelector(chapter);
        EXPECT_EQ(journal, (Strings{"Main hidden", name + " shown"}));
    }
}

TEST_F(MenuFixture, ChapterSelectorWithoutAScreenChangesNothing) {
    Load();
    manager->Shop();
    // Valid indexes are 0 to 2, so this tries one below, the first past the end and one far
    // beyond. Shop staying visible shows that the index is checked before anything is hidden.
    for (int chapter : {-1, 3, 100}) {
        manager->ChapterSelector(chapter);
        EXPECT_EQ(Shown(), Strings{"Shop"}) << chapter;
    }
}

TEST_F(MenuFixture, GoToChapterButtonOnlyMovesTheCarousel) {
    Engine::PagedScrollSnap* carousel = nullptr;
    Load([&](Engine::Scene& scene) {
        GameObject& view = scene.CreateObject("Carousel");
        view.AddComponent<Engine::UIRect>().rect = {0, 0, 1080, 600};
        carousel = &view.AddComponent<Engine::PagedScrollSnap>();
        GameObject& panel = scene.CreateObject("Panel");
        panel.AddComponent<Engine::UIRect>().rect = {0, 0, 300, 300};
        for (int i = 0; i < 4; ++i) carousel->AddToBack(panel);
    });
    // Four panels were added, so 3 is the last index. The target is set within the call, as no
    // frame runs before it is read, and the empty journal shows that no screen was switched even
    // briefly.
    manager->GoToChapterButton(3, *carousel);
    EXPECT_EQ(carousel->TargetPanel(), 3);
    EXPECT_EQ(Shown(), Strings{"Main"});
    EXPECT_TRUE(journal.empty());
}

TEST(MenuPuzzle, LevelButtonsLoadTheHardSceneOrTheEasyOneEightFurther) {
    HeadlessRunner runner;
    Kelvaro::MenuPuzzle* menu = nullptr;
    runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
        menu = &scene.CreateObject("OldMenu").AddComponent<Kelvaro::MenuPuzzle>();
    });
    // Both possible destinations need a registered scene; empty ones do, since only the index of
    // the loaded scene is checked.
    for (int index : {3, 11}) runner.runtime.RegisterScene(index, [](Engine::Scene&) {});
    struct Case {
        void (Kelvaro::MenuPuzzle::*toggle)();
        int loaded;
    };
    // With the flag false, buttonL(3) loads 3 + 8 = 11; after Hard it loads 3 itself, and after
    // Easy 11 again. A null member pointer means that no toggle is pressed, which covers the
    // starting value.
    const Case cases[] = {
        {nullptr, 11}, {&Kelvaro::MenuPuzzle::Hard, 3}, {&Kelvaro::MenuPuzzle::Easy, 11}};
    bool complexity = false;
    for (const Case& each : cases) {
        runner.runtime.LoadSceneNow(0);
        // Each load of scene 0 builds a new component and refreshes `menu`, so the flag is carried
        // over by hand. After the frame below, `menu` belongs to a replaced scene and must not be
        // used until the next load.
        menu->complexity = complexity;
        if (each.toggle != nullptr) (menu->*each.toggle)();
        complexity = menu->complexity;
        menu->buttonL(3);
        runner.Frames(1);  // a synchronous load replaces the scene at the end of this frame
        EXPECT_EQ(runner.runtime.CurrentScene().Index(), each.loaded);
    }
}
