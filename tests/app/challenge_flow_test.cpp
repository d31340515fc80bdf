// A challenge by taps: a board won and shared on the win card, the link
// opened in a second game (another data folder, another seed) deals the
// same board, pays nothing and keeps only its best; a code that cannot be
// read opens nothing.
#include <gtest/gtest.h>

#include <string>

#include "board/challenge.h"
#include "headless_session.h"
#include "level_play.h"

namespace AppTest {
namespace {

constexpr const char* kShare = "WinCanvas/WinScreen/Card/ShareButton";

std::string Hash(Session& game) { return game.Send(R"({"cmd":"hash"})").value("hash", ""); }

// Wins the board by taps, presses Share, and returns what it put on the clipboard.
std::string WinAndShare(Session& game) {
    // Each step that fails returns an empty string, so a caller sees one result for a board not
    // won, a card not shown or a button not pressed.
    if (!PlayToThreeStars(game, "EasyBoard")) return "";
    if (!FramesUntil(
            game, [&] { return ActiveObject(game, kShare); }, 600, 10))
        return "";
    // Let the card settle, as a player would before pressing.
    game.Send(R"({"cmd":"frames","n":200})");
    if (!Tap(game, kShare)) return "";
    return Fields(game, "ChallengeShare", "ChallengeShare").value("shared", "");
}

// Three sessions with separate data folders: the first wins and shares, the second plays the bare
// deal under another seed, and the third only visits the menu to supply the balances to compare
// with.
TEST(ChallengeFlow, ASharedLinkOpensTheSameDealThatPaysNothingAndKeepsItsBest) {
    TempDir dir;
    std::string shared, dealHash;
    int movesTaken = 0;
    {
        // The session ends with this block: its destructor closes the child's input and waits for
        // it, so only the values copied out are left for the checks below.
        Session game({"--headless", "--data-dir", dir / "first", "--seed", "5", "--puzzle",
                      "columns=4,colors=3,mechanics=1,angle=90"},
                     dir / "first.log");
        game.Send(R"({"cmd":"frames","n":1})");
        // Taken before the first move, at the same frame as the second game's hash further down;
        // after the win it would describe a different board.
        dealHash = Hash(game);
        shared = WinAndShare(game);
        movesTaken = Fields(game, "EasyBoard", "GameManagerPuzzle").value("moveCount", 0);
        EXPECT_EQ(Fields(game, kShare + std::string("/Label"), "Text").value("text", ""),
                  "Link copied");
    }
    const size_t newline = shared.find('\n');
    // The shared text is a sentence, a newline and the link. Without the newline, npos + 1 wraps
    // to 0 and the whole text would be taken for the link, so the test stops here.
    ASSERT_NE(newline, std::string::npos) << shared;
    const std::string line = shared.substr(0, newline);
    const std::string link = shared.substr(newline + 1);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // After 12 moves the line must begin "Ringfolio 4x3 spin: 12 moves, best "; what follows is
    // left open.
    EXPECT_EQ(line.rfind("Ringfolio 4x3 spin: " + std::to_string(movesTaken) + " moves, best ", 0),
              0u)
        << line;
    ASSERT_EQ(link.rfind("ringfolio:", 0), 0u) << link;
    const auto decoded = Kelvaro::DecodeChallenge(link);
    // Must stop the test on failure, since the board is dereferenced from here on.
    ASSERT_TRUE(decoded.board) << decoded.error;
    EXPECT_EQ(static_cast<int>(decoded.board->moves.size()), movesTaken)
        << "the winning moves ride along";

    // The deal alone, in a fresh game on another seed.
    Kelvaro::ChallengeBoard deal = *decoded.board;
    // Without its moves the board encodes to a code of its own. That code starts the second game,
    // and it is also the end of the key under which the best is looked up below.
    deal.moves.clear();
    const std::string dealCode = Kelvaro::EncodeChallenge(deal);
    Session game(
        {"--headless", "--data-dir", dir / "second", "--seed", "99", "--challenge", dealCode},
        dir / "second.log");
    game.Send(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(Hash(game), dealHash)
        << "the same board, record and (empty) store as the deal it came from";
    EXPECT_FALSE(ActiveObject(game, "Hud/WatchButton")) << "no moves to watch";
    // The same helper plays the same board, which is why the best stored here is later expected to
    // equal the first game's movesTaken.
    ASSERT_FALSE(WinAndShare(game).empty());
    EXPECT_FALSE(ActiveObject(game, "WinCanvas/WinScreen/Card/BonusButton"))
        << "a challenge pays nothing";
    EXPECT_EQ(Fields(game, "WinCanvas/WinScreen/Card/Ribbon/Title", "Text").value("text", ""),
              "Challenge complete!");
    ASSERT_TRUE(Tap(game, "WinCanvas/WinScreen/Card/SaveButton"));
    // The preferences are read only after the card has been left and the menu scene reached, so
    // they include what leaving the win card writes.
    ASSERT_TRUE(ReachScene(game, 1, 600));

    const Json prefs = game.Send(R"({"cmd":"prefs"})")["prefs"];
    // An absent key yields a null value, whose "int" is null too, so the comparison fails instead
    // of throwing.
    EXPECT_EQ(prefs.value("challengeBest" + dealCode, Json())["int"], movesTaken);
    for (const auto& [key, value] : prefs.items()) {
        // resumeWord: a challenge kept as the level in progress would come back as a paying level.
        for (const char* progress :
             {"Completed", "Stars", "currentLevel", "currentChapter", "resumeWord"}) {
            // The word is looked for anywhere in the key, so keys that add a number or other text
            // around it are caught as well.
            EXPECT_EQ(key.find(progress), std::string::npos)
                << key << " was written by a challenge: " << value.dump();
        }
    }
    // The balances are the ones a first visit to the menu gives.
    Session fresh({"--headless", "--data-dir", dir / "fresh"}, dir / "fresh.log");
    ASSERT_TRUE(ReachScene(fresh, 1, 600));
    const Json freshPrefs = fresh.Send(R"({"cmd":"prefs"})")["prefs"];
    // Compared with a real first visit, not with fixed amounts, so the starting balances can
    // change without touching this test.
    EXPECT_EQ(prefs["money"], freshPrefs["money"]);
    EXPECT_EQ(prefs["tokens"], freshPrefs["tokens"]);
}

// The board at rest: the grid, the towers' colours, the moves, and every
// ring's place and turn.
Json BoardAtRest(Session& game) {
    const Json board = Fields(game, "EasyBoard", "GameManagerPuzzle");
    Json rest = {{"selectable", board["selectable"]},
                 {"towerColor", board["towerColor"]},
                 {"moveCount", board["moveCount"]},
                 {"numberOfStars", board["numberOfStars"]}};
    for (const Json& tower : board["selectable"]) {
        for (const Json& cell : tower) {
            // A cell that holds a ring is the path of its object; other cells are empty and add
            // nothing to the list.
            if (!cell.is_string()) continue;
            const Json ring = Fields(game, cell.get<std::string>(), "SelectablePuzzle");
            // Rings are added in grid order as plain lists of five values, so two boards are equal
            // only if the same places hold the same rings in the same turn.
            rest["rings"].push_back(
                {ring["column"], ring["row"], ring["counter"], ring["color"], ring["imagePart"]});
        }
    }
    return rest;
}

TEST(ChallengeFlow, WatchPlaysTheSharedMovesToTheSameFinalBoardAndStops) {
    TempDir dir;
    std::string shared;
    Json finalBoard;
    {
        Session game({"--headless", "--data-dir", dir / "first", "--seed", "12", "--puzzle",
                      "columns=4,colors=2,mechanics=0,angle=180"},
                     dir / "first.log");
        shared = WinAndShare(game);
        // Read after the win, so it holds the end position and the final move count that the
        // replay has to reach.
        finalBoard = BoardAtRest(game);
    }
    const std::string link = shared.substr(shared.find('\n') + 1);
    // The link is passed as a bare argument and no seed is given: both the deal and the moves to
    // replay come from the link.
    Session game({"--headless", "--data-dir", dir / "second", link}, dir / "second.log");
    game.Send(R"({"cmd":"frames","n":3})");
    ASSERT_TRUE(ActiveObject(game, "Hud/WatchButton"));
    ASSERT_TRUE(Tap(game, "Hud/WatchButton"));
    // One button starts and stops the replay, and its label tells which a tap would do.
    EXPECT_EQ(Fields(game, "Hud/WatchButton/Label", "Text").value("text", ""), "Stop");
    ASSERT_TRUE(FramesUntil(
        game,
        [&] { return Fields(game, "EasyBoard", "GameManagerPuzzle").value("isRowOk", false); },
        6000, 20));
    EXPECT_EQ(BoardAtRest(game), finalBoard);
    // The replay has to end by itself, as nothing has tapped Stop. The fallback is true so that an
    // absent field fails the check.
    EXPECT_FALSE(Fields(game, "ChallengeWatch", "ChallengeWatch").value("watching", true));

    // Left by the win card's Back, the win still keeps its best.
    ASSERT_TRUE(FramesUntil(
        game,
        [&] {
            return Fields(game, "WinCanvas/WinScreen/Card/BackButton", "Button")
                .value("interactable", false);
        },
        2000, 10));
    ASSERT_TRUE(Tap(game, "WinCanvas/WinScreen/Card/BackButton"));
    ASSERT_TRUE(ReachScene(game, 1, 600));
    int kept = 0;
    const Json prefsAfterBack = game.Send(R"({"cmd":"prefs"})")["prefs"];
    for (const auto& [key, value] : prefsAfterBack.items()) {
        // The key ends in a challenge code this test does not work out, so the entry is found by
        // its prefix; kept stays 0 if there is none.
        if (key.rfind("challengeBest", 0) == 0) kept = value.value("int", 0);
    }
    EXPECT_EQ(kept, finalBoard["moveCount"].get<int>());

    // Stopped part-way, the board is the player's: Watch is not offered once a move stands.
    Session stopped({"--headless", "--data-dir", dir / "third", link}, dir / "third.log");
    stopped.Send(R"({"cmd":"frames","n":3})");
    ASSERT_TRUE(Tap(stopped, "Hud/WatchButton"));
    // Waiting for two moves makes sure the stop comes after the replay has changed the board.
    ASSERT_TRUE(FramesUntil(
        stopped,
        [&] {
            return Fields(stopped, "EasyBoard", "GameManagerPuzzle").value("moveCount", 0) >= 2;
        },
        2000, 5));
    ASSERT_TRUE(Tap(stopped, "Hud/WatchButton"));
    // These frames let a move already under way finish before the count is read; the next 200 must
    // then leave the count unchanged.
    stopped.Send(R"({"cmd":"frames","n":200})");
    const int moves = Fields(stopped, "EasyBoard", "GameManagerPuzzle").value("moveCount", 0);
    stopped.Send(R"({"cmd":"frames","n":200})");
    EXPECT_EQ(Fields(stopped, "EasyBoard", "GameManagerPuzzle").value("moveCount", 0), moves)
        << "it stopped";
    EXPECT_FALSE(Fields(stopped, "Hud/WatchButton", "Button").value("interactable", true));
}

TEST(ChallengeFlow, ACodeThatCannotBeReadSaysWhyAndOpensNothing) {
    TempDir dir;
    const std::string code = Kelvaro::EncodeChallenge(Kelvaro::ChallengeBoard{});
    std::string changed = code;
    // Swaps one character for a different one whatever it was: A becomes B, anything else becomes
    // A. The length stays the same, so this case differs from the shortened code below.
    changed[6] = changed[6] == 'A' ? 'B' : 'A';
    const struct {
        std::string argument;
        const char* says;
    } cases[] = {
        {"ringfolio:" + changed, "damaged"},
        {"ringfolio:" + code.substr(0, 10), "incomplete"},
        {"ringfolio:hello", "not a Ringfolio challenge code"},
    };
    for (const auto& refused : cases) {
        Session game({"--headless", "--data-dir", dir / "data", refused.argument},
                     dir / "refused.log");
        // Wait closes the child's input and returns once it has exited, so the log is complete
        // when it is read. Each session truncates the log, so the text found belongs to this case
        // alone.
        EXPECT_EQ(game.Wait(), 2) << refused.argument;
        std::ifstream log(dir / "refused.log");
        const std::string said((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(said.find(refused.says), std::string::npos) << said;
        // The cases share one data folder, so a store created by an earlier case would show up
        // here too.
        EXPECT_FALSE(std::filesystem::exists(dir / "data/prefs.db")) << "nothing was opened";
    }
}

}  // namespace
}  // namespace AppTest
