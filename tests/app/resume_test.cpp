// The level in progress survives a kill: the next start offers it on the
// main screen, the card opens exactly that board with its undo history, and
// the level's own ways out end it. Everything by taps on what shows.
#include <gtest/gtest.h>

#include <string>

#include "board/solver.h"
#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Ok;
using AppTest::ReachScene;
using AppTest::Session;
using AppTest::TempDir;
namespace Solver = Kelvaro::Solver;

// From the first menu visit: "Dogs" bought and its first level (4 towers of
// 3 rows) unlocked, by taps (level_loop_test.cpp).
void UnlockADogsLevel(Session& game);

namespace {

const std::string kBoard = "EasyBoard";
const std::string kOffer = "Canvas/MainScreen/ResumeOffer";
const std::string kDogs = "Canvas/LevelSelectionScreen[0]/";
const std::string kCard = "WinCanvas/WinScreen/Card/";

Json Board(Session& game) { return AppTest::Fields(game, kBoard, "GameManagerPuzzle"); }
std::string PositionHash(Session& game) { return Board(game).value("positionHash", ""); }

int Pref(Session& game, const std::string& key) {
    const Json prefs = Ok(game, {{"cmd", "prefs"}})["prefs"];
    return prefs.contains(key) ? prefs[key].value("int", -999) : -999;
}

// A legal move that does not win, the first in tower order that does not
// take back the one before.
Solver::Move NextMove(const Solver::Board& board, Solver::Move last) {
    const int towers = static_cast<int>(board.towers.size());
    for (int from = 0; from < towers; ++from) {
        for (int to = 0; to < towers; ++to) {
            const Solver::Move move{from, to};
            if (from == to || (from == last.to && to == last.from) || !Solver::CanMove(board, move))
                continue;
            if (!Solver::IsSolved(Solver::Apply(board, move))) return move;
        }
    }
    return {-1, -1};
}

// Plays `moves` non-winning moves by taps; the position hash after each.
std::vector<std::string> PlayMoves(Session& game, int moves) {
    std::vector<std::string> hashes;
    Solver::Move last{-1, -1};
    for (int i = 0; i < moves; ++i) {
        last = NextMove(AppTest::BoardSnapshot(game, kBoard), last);
        EXPECT_GE(last.from, 0);
        if (last.from < 0 || !AppTest::MoveByTaps(game, kBoard, last.from, last.to)) {
            ADD_FAILURE() << "move " << i << " did not land";
            break;
        }
        Ok(game, {{"cmd", "frames"}, {"n", 2}});
        hashes.push_back(PositionHash(game));
    }
    return hashes;
}

void StartDogsLevelFromTheMenu(Session& game) {
    ASSERT_TRUE(AppTest::Tap(game, kDogs + "EasyButton"));
    ASSERT_TRUE(ReachScene(game, 2, 60));
}

// A level of Dogs bought, started from the menu and left `moves` moves in
// by a kill.
void LeaveALevelByAKill(const std::filesystem::path& data, const std::filesystem::path& log,
                        int moves) {
    Session game({"--headless", "--data-dir", data, "--seed", "7"}, log);
    UnlockADogsLevel(game);
    if (::testing::Test::HasFatalFailure()) return;
    StartDogsLevelFromTheMenu(game);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(PlayMoves(game, moves).size(), static_cast<size_t>(moves));
    game.Kill();
}

// A start of the game in `dir`: the main screen with the offer, tapped.
void ResumeFromTheCard(Session& game, const std::string& levelText, const std::string& movesText) {
    ASSERT_TRUE(ReachScene(game, 1, 60));
    ASSERT_TRUE(AppTest::ActiveObject(game, kOffer)) << "the level is offered";
    EXPECT_EQ(AppTest::Fields(game, kOffer + "/ResumeCard/Level", "Text").value("text", ""),
              levelText);
    EXPECT_EQ(AppTest::Fields(game, kOffer + "/ResumeCard/Moves", "Text").value("text", ""),
              movesText);
    EXPECT_FALSE(
        AppTest::Fields(game, kOffer + "/ResumeCard/Frame/Picture", "Image")["sprite"].is_null());
    ASSERT_TRUE(AppTest::Tap(game, kOffer + "/ResumeCard"));
    ASSERT_TRUE(ReachScene(game, 2, 60));
    EXPECT_TRUE(Board(game).value("resumed", false));
}

}  // namespace

TEST(Resume, FiveMovesKilledThenResumedUndoneAndWonPayAStraightWin) {
    TempDir dir;
    std::vector<std::string> hashes;
    int moneyBefore = 0, tokensBefore = 0;
    {
        Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr");
        UnlockADogsLevel(game);
        if (HasFatalFailure()) return;
        moneyBefore = Pref(game, "money");
        tokensBefore = Pref(game, "tokens");
        StartDogsLevelFromTheMenu(game);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Board(game)["numberOfColumns"], 4);
        ASSERT_EQ(Board(game)["numberOfRows"], 3);
        hashes = PlayMoves(game, 5);
        ASSERT_EQ(hashes.size(), 5u);
        game.Kill();
    }
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "99"}, dir / "stderr2");
    ResumeFromTheCard(game, "Dogs \u00B7 Level 1 \u00B7 Easy", "5 moves");
    if (HasFatalFailure()) return;
    EXPECT_EQ(PositionHash(game), hashes[4]);
    EXPECT_EQ(Board(game)["moveCount"], 5);
    EXPECT_EQ(AppTest::Fields(game, "Hud/MoveCounter", "Text").value("text", ""), "Moves 5");

    ASSERT_TRUE(AppTest::Tap(game, "Hud/UndoButton"));
    Ok(game, {{"cmd", "seconds"}, {"s", 0.5}});
    EXPECT_EQ(PositionHash(game), hashes[3]) << "Undo takes back the fifth move";
    ASSERT_TRUE(AppTest::PlayToThreeStars(game, kBoard));
    Ok(game, {{"cmd", "seconds"}, {"s", 5}});
    EXPECT_EQ(AppTest::Fields(game, kCard + "MoneyRow/Amount", "Text").value("text", ""), "70");
    EXPECT_EQ(AppTest::Fields(game, kCard + "TokensRow/Amount", "Text").value("text", ""), "2");
    EXPECT_FALSE(AppTest::ActiveObject(game, kCard + "ShareButton"))
        << "a kept position has no deal to share";
    ASSERT_TRUE(AppTest::Tap(game, kCard + "SaveButton"));
    ASSERT_TRUE(ReachScene(game, 1, 60));
    EXPECT_EQ(Pref(game, "money"), moneyBefore + 70);
    EXPECT_EQ(Pref(game, "tokens"), tokensBefore + 2);
    EXPECT_EQ(Pref(game, "easyStarsDogs0"), 3);
    EXPECT_EQ(Pref(game, "resumeFormat"), 0) << "Continue ends the saved level";
}

// Back from the pause overlay of a resumed level stores what Back stores
// and ends the saved level: the next start offers nothing.
TEST(Resume, BackFromAResumedLevelEndsItAndTheCardIsGone) {
    TempDir dir;
    LeaveALevelByAKill(dir / "data", dir / "stderr", 2);
    if (HasFatalFailure()) return;
    {
        Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr2");
        ResumeFromTheCard(game, "Dogs \u00B7 Level 1 \u00B7 Easy", "2 moves");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(AppTest::Tap(game, "Hud/PauseButton"));
        ASSERT_TRUE(AppTest::Tap(game, "PauseCanvas/PauseMenu/Card/BackButton"));
        ASSERT_TRUE(ReachScene(game, 1, 60));
        EXPECT_EQ(Pref(game, "currentChapter"), 0);
        EXPECT_EQ(Pref(game, "currentLevelDogs"), 0);
        EXPECT_EQ(Pref(game, "resumeFormat"), 0);
        EXPECT_EQ(Pref(game, "isEasyCompletedDogs0"), -999);
        game.Kill();
    }
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr3");
    ASSERT_TRUE(ReachScene(game, 1, 60));
    EXPECT_TRUE(AppTest::ActiveObject(game, "Canvas/MainScreen"));
    EXPECT_FALSE(AppTest::ActiveObject(game, kOffer));
}

// "Not now" keeps the level; a level started from the menu replaces it.
TEST(Resume, NotNowKeepsItAndANewLevelReplacesIt) {
    TempDir dir;
    LeaveALevelByAKill(dir / "data", dir / "stderr", 1);
    if (HasFatalFailure()) return;
    Session game({"--headless", "--data-dir", dir / "data", "--seed", "7"}, dir / "stderr2");
    ASSERT_TRUE(ReachScene(game, 1, 60));
    ASSERT_TRUE(AppTest::ActiveObject(game, kOffer));
    ASSERT_TRUE(AppTest::Tap(game, kOffer + "/ResumeCard/NotNowButton"));
    EXPECT_FALSE(AppTest::ActiveObject(game, kOffer));
    EXPECT_EQ(Pref(game, "resumeFormat"), 1);
    for (int i = 0;
         i < 5 && AppTest::ActiveObject(game, "Canvas/MainScreen/ChapterCarouselPrevious"); ++i) {
        ASSERT_TRUE(AppTest::Tap(game, "Canvas/MainScreen/ChapterCarouselPrevious"));
        Ok(game, {{"cmd", "seconds"}, {"s", 0.5}});
    }
    ASSERT_TRUE(AppTest::Tap(game, "Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]"));
    Ok(game, {{"cmd", "seconds"}, {"s", 0.5}});
    StartDogsLevelFromTheMenu(game);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Board(game).value("resumed", true));
    EXPECT_EQ(Pref(game, "resumeFormat"), 0);
}
