// A page opened from a challenge link it cannot play opens on the menu and
// says why, once, until OK.
#include <gtest/gtest.h>

#include <string>

#include "board/challenge.h"
#include "engine/core/headless.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

namespace {

// The values are fixed, so two calls describe the same board, and the newer-version code differs
// from the good one only in the version it was encoded with.
Kelvaro::ChallengeBoard Board() {
    Kelvaro::ChallengeBoard board;
    board.columns = 4;
    board.colours = 3;
    board.seed = 2026;
    return board;
}

TEST(ChallengeRefusal, EachRefusedLinkOpensTheMenuWithItsMessage) {
    const std::string code = Kelvaro::EncodeChallenge(Board());
    std::string changed = code;
    // Picking A or B by what is already there guarantees a real change, and the length stays the
    // same, so the code reads as damaged and not as incomplete.
    changed[code.size() / 2] = changed[code.size() / 2] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string code;
        const char* says;
    } cases[] = {
        {"one character changed", changed, "damaged"},
        {"truncated", code.substr(0, code.size() - 3), "incomplete"},
        {"newer version", Kelvaro::EncodeChallenge(Board(), Kelvaro::kChallengeVersion + 1),
         "newer version"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.what);
        std::string puzzle = "challenge=" + refused.code;
        Kelvaro::MenuManagerPuzzleRecords::LevelData level = Scenes::PuzzleLevelDefaults();
        const auto error = Scenes::ParsePuzzleOption(puzzle, level);
        ASSERT_TRUE(error);
        // This has to come before StartScene: it empties the option, so the start no longer meets
        // the bad code, and keeps the message for the menu, although no runtime exists yet.
        ASSERT_TRUE(Scenes::OpenMenuInsteadOfRefusedChallenge(puzzle, *error));
        EXPECT_TRUE(puzzle.empty());

        Engine::HeadlessRunner runner;
        ASSERT_EQ(Scenes::StartScene(runner.runtime, puzzle), std::nullopt);
        // The menu need not be the first scene, so up to 60 frames are allowed to reach it, and
        // the ASSERT below catches a timeout.
        for (int frame = 0;
             frame < 60 && runner.runtime.CurrentScene().Index() != Scenes::kMenuScene; ++frame)
            runner.Frames(1);
        runner.Frames(1);
        Engine::Scene& menu = runner.runtime.CurrentScene();
        ASSERT_EQ(menu.Index(), Scenes::kMenuScene);
        Engine::GameObject* card = menu.Find("Canvas/ChallengeRefusal");
        ASSERT_TRUE(card != nullptr && card->ActiveInHierarchy());
        const std::string said =
            menu.Find("Canvas/ChallengeRefusal/Card/Detail")->GetComponent<Engine::Text>()->text;
        EXPECT_NE(said.find(refused.says), std::string::npos) << said;
        ASSERT_TRUE(runner.Tap(*menu.Find("Canvas/ChallengeRefusal/Card/OkButton")));
        runner.Frames(1);
        EXPECT_FALSE(card->ActiveInHierarchy());

        // Told once: the next visit to the menu has no card.
        runner.runtime.LoadSceneNow(Scenes::kMenuScene);
        EXPECT_EQ(runner.runtime.CurrentScene().Find("Canvas/ChallengeRefusal"), nullptr);
    }
    // An error in an ordinary option is not taken over: the call returns false and leaves the text
    // as it was for the caller to report.
    std::string plain = "columns=9";
    EXPECT_FALSE(Scenes::OpenMenuInsteadOfRefusedChallenge(plain, "--puzzle: columns"));
    EXPECT_EQ(plain, "columns=9");
}

}  // namespace
