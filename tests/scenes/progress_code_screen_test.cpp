// The settings screen's progress code rows, by taps: a code copied, the
// progress changed, the code restored after the question's Yes; No and
// every refused code change nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "progress/progress_code.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

using Engine::GameObject;

namespace {

// This prefix ends in a slash so that a child's name can follow directly. The dialog's path has
// none, because it is also looked up as an object itself.
constexpr const char* kScreen = "Canvas/SettingsScreen/";
constexpr const char* kDialog = "Canvas/SettingsScreen/RestoreDialog";

// A game on the settings screen, driven by taps. Preferences can be written before Open, so that
// the menu starts with them.
struct Settings {
    Engine::HeadlessRunner runner;
    // Shared between the test and the runtime, so a test can read what was copied and put in what
    // is to be restored.
    std::shared_ptr<Engine::MemoryClipboard> clipboard =
        std::make_shared<Engine::MemoryClipboard>();

    Engine::Runtime& Runtime() { return runner.runtime; }

    // A fatal check needs a function that returns void, so this work cannot sit in a constructor.
    // Such a check leaves only this function, so callers must test for a fatal failure before they
    // go on.
    void Open() {
        Runtime().SetClipboard(clipboard);
        ASSERT_EQ(Scenes::StartScene(Runtime(), ""), std::nullopt);
        for (int frame = 0; frame < 60 && Runtime().CurrentScene().Index() != Scenes::kMenuScene;
             ++frame)
            runner.Frames(1);
        runner.Frames(1);
        ASSERT_EQ(Runtime().CurrentScene().Index(), Scenes::kMenuScene);
        Tap("Canvas/MainScreen/SettingsButton");
    }
    GameObject* Find(const std::string& path) { return Runtime().CurrentScene().Find(path); }
    void Tap(const std::string& path) {
        GameObject* found = Find(path);
        ASSERT_NE(found, nullptr) << path;
        ASSERT_TRUE(runner.Tap(*found)) << path;
    }
    // A path that is not found counts as hidden, the same as an inactive object.
    bool Shows(const std::string& path) {
        GameObject* found = Find(path);
        return found != nullptr && found->ActiveInHierarchy();
    }
    std::string Text(const std::string& path) {
        GameObject* found = Find(path);
        return found != nullptr ? found->GetComponent<Engine::Text>()->text : "";
    }
    // The fallback of -999 tells a key that was never stored from one stored as 0.
    int Int(const char* key) { return Runtime().Prefs().GetInt(key, -999); }
};

TEST(ProgressCodeScreen, ACopiedCodeRestoresAfterYesAndNotAfterNo) {
    Settings game;
    game.Runtime().Prefs().SetInt("money", 12450);
    game.Runtime().Prefs().SetInt("isChapterBought0", 1);
    game.Runtime().Prefs().SetInt("isChapterBought1", 1);
    game.Runtime().Prefs().SetInt("isChapterBought2", 1);
    game.Open();
    if (testing::Test::HasFatalFailure()) return;
    game.Tap(std::string(kScreen) + "CopyCodeButton");
    ASSERT_TRUE(game.clipboard->text);
    EXPECT_TRUE(game.clipboard->text->starts_with("RFP1-"));
    EXPECT_EQ(game.Text(std::string(kScreen) + "CodeNotice"), "Progress code copied.");

    // Later the progress is other: fewer coins, one chapter.
    game.Runtime().Prefs().SetInt("money", 3000);
    // With chapters 1 and 2 cleared only chapter 0 stays bought, which gives the "1 chapter" in
    // the question.
    game.Runtime().Prefs().SetInt("isChapterBought1", 0);
    game.Runtime().Prefs().SetInt("isChapterBought2", 0);
    game.Tap(std::string(kScreen) + "RestoreCodeButton");
    game.runner.Frames(1);
    ASSERT_TRUE(game.Shows(kDialog));
    // The whole sentence is matched, including its number style: 3000 has no separator, but 12,450
    // does.
    EXPECT_EQ(game.Text(std::string(kDialog) + "/Card/Headline"),
              "Replace 3000 coins, 1 chapter with 12,450 coins, 3 chapters?");
    game.Tap(std::string(kDialog) + "/Card/NoButton");
    EXPECT_FALSE(game.Shows(kDialog));
    EXPECT_EQ(game.Int("money"), 3000) << "No changes nothing";

    // The same clipboard text is used again, so answering No must not have used up the code.
    game.Tap(std::string(kScreen) + "RestoreCodeButton");
    game.runner.Frames(1);
    game.Tap(std::string(kDialog) + "/Card/YesButton");
    EXPECT_EQ(game.Int("money"), 12450);
    EXPECT_EQ(game.Int("isChapterBought2"), 1);
    // The menu starts again and reads the restored progress.
    game.runner.Frames(2);
    // The old menu has the same index as the new one, so without the two frames before it this
    // loop could end before the restart had begun.
    for (int frame = 0; frame < 60 && game.Runtime().CurrentScene().Index() != Scenes::kMenuScene;
         ++frame)
        game.runner.Frames(1);
    game.runner.Frames(2);
    EXPECT_EQ(game.Runtime().CurrentScene().Index(), Scenes::kMenuScene);
    EXPECT_EQ(game.Text("Canvas/MainScreen/WalletBar/MoneyText"), "12450");
}

TEST(ProgressCodeScreen, EachRefusedCodeSaysWhyAndChangesNothing) {
    // A valid code made from empty progress, from which the newer and the damaged codes below are
    // cut.
    const std::string good = Kelvaro::ProgressCode::Encode({});
    // A clipboard with no text and one with empty text get the same answer. RFP9 replaces only the
    // first four characters of the good code. The last row changes one character, to A or, where
    // it is A already, to B, so the code always differs from the good one.
    const struct {
        std::optional<std::string> clipboard;
        const char* headline;
    } cases[] = {
        {std::nullopt, "No progress code"},
        {"", "No progress code"},
        {"a shopping list", "Not a progress code"},
        {"RFP9" + good.substr(4), "A code from a newer game"},
        {good.substr(0, good.size() - 2), "This code is damaged"},
        {good.substr(0, 6) + (good[6] == 'A' ? "B" : "A") + good.substr(7), "This code is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline);
        Settings game;
        game.Runtime().Prefs().SetInt("money", 777);
        game.Open();
        if (testing::Test::HasFatalFailure()) return;
        // Counted after the start, so entries the start itself stores are not blamed on the
        // refusal. An equal count later shows that no key was added, which the coin check alone
        // would miss.
        const auto before = game.Runtime().Prefs().Entries().size();
        game.clipboard->text = c.clipboard;
        game.Tap(std::string(kScreen) + "RestoreCodeButton");
        game.runner.Frames(1);
        ASSERT_TRUE(game.Shows(kDialog));
        EXPECT_EQ(game.Text(std::string(kDialog) + "/Card/Headline"), c.headline);
        // A refused code leaves nothing to agree to, so Yes must be hidden and OK closes the
        // dialog.
        EXPECT_FALSE(game.Shows(std::string(kDialog) + "/Card/YesButton"));
        game.Tap(std::string(kDialog) + "/Card/OkButton");
        EXPECT_FALSE(game.Shows(kDialog));
        EXPECT_EQ(game.Int("money"), 777);
        EXPECT_EQ(game.Runtime().Prefs().Entries().size(), before);
    }
}

}  // namespace
