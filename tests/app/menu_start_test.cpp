// The game's first start and a restart, driven through the headless executable.
#include <gtest/gtest.h>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

// ActiveScreens looks at these paths alone and reports them in this order, so a screen left out of
// the list could be open unnoticed. Every path must exist even while its screen is inactive.
const char* const kScreens[] = {"Canvas/MainScreen",
                                "Canvas/ShopScreen",
                                "Canvas/SettingsScreen",
                                "Canvas/TutorialScreen",
                                "Canvas/LevelSelectionScreen[0]",
                                "Canvas/LevelSelectionScreen[1]",
                                "Canvas/LevelSelectionScreen[2]"};

// Runs frames until the menu scene has run one.
void ReachMenu(Session& game) {
    // Checks before stepping, for at most 20 frames. Running out of tries does not fail by itself,
    // which is why the scene is asserted again after the loop.
    for (int i = 0; i < 20; ++i) {
        if (game.Send(R"({"cmd":"scene"})").value("scene", -1) == 1) break;
        ASSERT_TRUE(game.Send(R"({"cmd":"frames","n":1})").value("ok", false));
    }
    ASSERT_EQ(game.Send(R"({"cmd":"scene"})").value("scene", -1), 1);
    game.Send(R"({"cmd":"frames","n":1})");
}

// A path that cannot be found is a test failure here rather than an inactive screen, so a renamed
// screen does not slip through.
std::vector<std::string> ActiveScreens(Session& game) {
    std::vector<std::string> active;
    for (const char* path : kScreens) {
        const Json response = game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
        EXPECT_TRUE(response.value("ok", false)) << path << ": " << response.dump();
        if (response.value("ok", false) && response["object"].value("activeInHierarchy", false)) {
            active.push_back(path);
        }
    }
    return active;
}

}  // namespace

TEST(MenuStart, FreshFolderStoresTheStartBalancesAndOpensTheMainScreenAlone) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
    ReachMenu(game);
    // The whole answer is compared, so any further key written at the first start fails the test
    // as well.
    EXPECT_EQ(game.Send(R"({"cmd":"prefs"})"),
              Json::parse(R"({"ok":true,"prefs":{"money":{"int":3000},"tokens":{"int":1}}})"));
    EXPECT_EQ(ActiveScreens(game), (std::vector<std::string>{"Canvas/MainScreen"}));
}

TEST(MenuStart, ReturnReopensTheChapterButARestartOpensTheMainScreen) {
    TempDir dir;
    {
        Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
        ReachMenu(game);
        // What leaving a level of "Letters" leaves behind.
        ASSERT_TRUE(game.Send(R"({"cmd":"menu","set":{"currentChapter":2}})").value("ok", false));
        ASSERT_TRUE(
            game.Send(R"({"cmd":"setpref","key":"currentChapter","int":2})").value("ok", false));
        // Loading scene 0 in the same process opens the menu anew while the chapter set in memory
        // is still there.
        ASSERT_TRUE(game.Send(R"({"cmd":"load","scene":0})").value("ok", false));
        ReachMenu(game);
        EXPECT_EQ(ActiveScreens(game),
                  (std::vector<std::string>{"Canvas/LevelSelectionScreen[2]"}));
        EXPECT_TRUE(game.Send(R"({"cmd":"quit"})").value("ok", false));
    }
    // A new process on the same folder keeps the stored preference but not the menu's memory. Its
    // own stderr file keeps the two logs apart.
    Session restarted({"--headless", "--data-dir", dir / "data"}, dir / "stderr2");
    ReachMenu(restarted);
    const Json prefs = restarted.Send(R"({"cmd":"prefs"})");
    // Shows that the chapter number did survive the restart, so the main screen opens in spite of
    // it and not because it was lost.
    EXPECT_EQ(prefs["prefs"]["currentChapter"], Json::parse(R"({"int":2})"));
    EXPECT_EQ(ActiveScreens(restarted), (std::vector<std::string>{"Canvas/MainScreen"}));
}
