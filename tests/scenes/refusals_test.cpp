// A price that cannot be paid shows red, and a press on it plays the soft
// "no" and shakes the button, buying nothing; a price that can be paid
// buys as before.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/headless.h"
#include "engine/store/memory_store.h"
#include "engine/services/simulated_services.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/refusals.h"
#include "scenes/scene_table.h"

namespace {

using Engine::GameObject;

// Boots the game with a given purse and leaves it on the menu, so each test starts from what a
// player with that money would see.
struct Menu {
    Engine::HeadlessRunner runner;
    Engine::SimulatedServices services;
    explicit Menu(int money, int tokens, bool firstVideoLoads = true) {
        Engine::SimulatedServiceOptions options;
        // Loading takes time, which leaves a gap after a failed load in which a test can press the
        // button with no video ready.
        options.loadSeconds = 0.5;
        services = Engine::InstallSimulatedServices(runner.runtime, options);
        // The failure is scripted before any scene loads, so it falls on the first request the
        // game makes.
        if (!firstVideoLoads) services.ads->ScriptNextLoad(false);
        auto store = std::make_unique<Engine::MemoryPreferencesStore>();
        store->SetInt("money", money);
        store->SetInt("tokens", tokens);
        // The filled store goes in before the boot scene, so the game starts with these amounts.
        runner.runtime.SetStore(std::move(store));
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        runner.runtime.LoadSceneNow(Scenes::kBootScene);
        // Boot moves on to the menu by itself; the limit of 60 frames keeps a stuck boot from
        // hanging the test.
        for (int frame = 0;
             frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene; ++frame)
            runner.Frames(1);
        runner.Frames(2);
    }
    // The path must exist in the current scene, because the result is dereferenced at once. Use
    // Find directly to test for absence.
    GameObject& Object(const std::string& path) {
        return *runner.runtime.CurrentScene().Find(path);
    }
    void Tap(const std::string& path) {
        // A failed ASSERT leaves this helper but not the calling test. The frame after the tap
        // lets the game act on it.
        ASSERT_TRUE(runner.Tap(Object(path))) << path;
        runner.Frames(1);
    }
    Engine::Color PriceColor(const std::string& button) {
        return Object(button + "/Price").GetComponent<Engine::Text>()->color;
    }
    // Both signs are required, and they are read soon after the tap, while the sound still plays
    // and the shake state is current.
    bool Refused(const std::string& button) {
        return Object(button + "/Refused").GetComponent<Engine::AudioSource>()->IsPlaying() &&
               Object(button).GetComponent<Engine::Animator>()->currentState == "Shake";
    }
};

TEST(PriceRefusal, AChapterTooDearIsRedAndRefusedWithoutBuying) {
    Menu menu(100, 0);
    const std::string buy = "Canvas/MainScreen/BuyChapterButton";
    EXPECT_EQ(menu.PriceColor(buy), Scenes::kUnaffordableColor);
    menu.Tap(buy);
    EXPECT_TRUE(menu.Refused(buy));
    // The fallback of -1 differs from the expected 100, so a lost entry cannot pass for an
    // untouched one.
    EXPECT_EQ(menu.runner.runtime.Prefs().GetInt("money", -1), 100);
    EXPECT_EQ(menu.runner.runtime.Prefs().GetInt(Kelvaro::Keys::IsChapterBought(1), 0), 0);
    EXPECT_FALSE(menu.Object("Canvas/MainScreen/PlayChapterButton").ActiveInHierarchy());
}

TEST(PriceRefusal, AnAffordableChapterIsBoughtAndALevelTooDearIsRefused) {
    // The money covers the chapter while the tokens stay at zero, so one run meets both a sale and
    // a refusal.
    Menu menu(3000, 0);
    const std::string buy = "Canvas/MainScreen/BuyChapterButton";
    EXPECT_NE(menu.PriceColor(buy), Scenes::kUnaffordableColor);
    menu.Tap(buy);
    EXPECT_FALSE(menu.Refused(buy));
    EXPECT_EQ(menu.runner.runtime.Prefs().GetInt(Kelvaro::Keys::IsChapterBought(1), 0), 1);
    // The bought chapter's place opens it.
    menu.Tap("Canvas/MainScreen/PlayChapterButton");
    const std::string unlock = "Canvas/LevelSelectionScreen[1]/BuyLevelButton";
    ASSERT_TRUE(menu.Object(unlock).ActiveInHierarchy());
    menu.runner.Frames(1);
    EXPECT_EQ(menu.PriceColor(unlock), Scenes::kUnaffordableColor);
    menu.Tap(unlock);
    EXPECT_TRUE(menu.Refused(unlock));
    EXPECT_EQ(menu.runner.runtime.Prefs().GetInt("tokens", -1), 0);
}

TEST(VideoNotice, APressWithNoVideoSaysSoUntilOneLoads) {
    Menu menu(0, 0, false);
    menu.runner.Frames(40);  // the first load has failed, the next is under way
    const std::string notice = "Canvas/MainScreen/VideoNotice";
    menu.Tap("Canvas/MainScreen/VideoOfferButton");
    EXPECT_EQ(menu.Object(notice).GetComponent<Engine::Text>()->text, Scenes::VideoNotice::kText);
    EXPECT_EQ(menu.runner.runtime.CurrentScene().Find("AdOverlay"), nullptr);
    // These frames give the second load time to finish; the notice must then clear without another
    // press.
    menu.runner.Frames(60);
    EXPECT_EQ(menu.Object(notice).GetComponent<Engine::Text>()->text, "");
    menu.Tap("Canvas/MainScreen/VideoOfferButton");
    EXPECT_NE(menu.runner.runtime.CurrentScene().Find("AdOverlay"), nullptr)
        << "usable again once one loads";
}

}  // namespace
