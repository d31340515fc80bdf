// Challenge codes: what goes in comes out, and every code the game cannot
// trust is refused with its own sentence.
#include <gtest/gtest.h>

#include <string>

#include "board/challenge.h"

namespace {

using Kelvaro::ChallengeBoard;
using Kelvaro::DecodeChallenge;
using Kelvaro::EncodeChallenge;

// Fills a board from positional values; moves are left empty unless given. Nothing is checked
// here, so a test can also build a board that decoding must refuse.
ChallengeBoard Board(int columns, int colours, int mechanics, int angle, bool hard, int chapter,
                     int picture, std::uint32_t seed, std::vector<std::pair<int, int>> moves = {}) {
    ChallengeBoard board;
    board.columns = columns;
    board.colours = colours;
    board.mechanics = mechanics;
    board.rotationAngle = angle;
    board.hard = hard;
    board.chapter = chapter;
    board.picture = picture;
    board.seed = seed;
    board.moves = std::move(moves);
    return board;
}

// Makes moves between five towers, numbered 0 to 4. The target lies 1 to 3 towers further on,
// wrapping round, so it differs from the source: for i = 4 the move goes from 4 to (4 + 1 + 1) % 5
// = 1.
std::vector<std::pair<int, int>> ManyMoves(int count) {
    std::vector<std::pair<int, int>> moves;
    for (int i = 0; i < count; ++i) moves.emplace_back(i % 5, (i % 5 + 1 + i % 3) % 5);
    return moves;
}

TEST(ChallengeCode, RoundTripsEveryFieldInAtMostAHundredUrlSafeCharacters) {
    // The boards cover the ends of the fields: seeds 0 and 0xffffffff, chapter and picture -1,
    // picture 99, and the three mechanics. The last one has 97 moves, one fewer than the count
    // that no longer fits in the next test.
    const ChallengeBoard boards[] = {
        Board(3, 2, 1, 90, false, -1, -1, 0),
        Board(4, 3, 1, 120, true, 0, 7, 0xffffffffu),
        Board(5, 4, 0, 180, false, 2, 99, 123456789u, {{0, 1}, {4, 3}, {2, 0}}),
        Board(5, 1, 2, 90, true, 1, 0, 42u, ManyMoves(97)),
    };
    for (const ChallengeBoard& board : boards) {
        const std::string code = EncodeChallenge(board);
        EXPECT_LE(code.size(), Kelvaro::kMaxChallengeCodeLength) << code;
        EXPECT_EQ(code.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << code;
        const auto decoded = DecodeChallenge(code);
        ASSERT_TRUE(decoded.board) << code << ": " << decoded.error;
        // SameDeal does not look at the moves, as the next test shows by dropping them, so they
        // are compared separately.
        EXPECT_TRUE(decoded.board->SameDeal(board)) << code;
        EXPECT_EQ(decoded.board->moves, board.moves) << code;
    }
}

TEST(ChallengeCode, MovesThatWouldNotFitAreLeftOutAndTheDealStays) {
    // One move more than the longest list above. The moves are dropped as a whole, not cut to the
    // ones that fit, so a decoded list is either complete or empty.
    const ChallengeBoard board = Board(5, 4, 1, 90, false, 0, 3, 9u, ManyMoves(98));
    const std::string code = EncodeChallenge(board);
    EXPECT_LE(code.size(), Kelvaro::kMaxChallengeCodeLength);
    const auto decoded = DecodeChallenge(code);
    ASSERT_TRUE(decoded.board);
    EXPECT_TRUE(decoded.board->SameDeal(board));
    EXPECT_TRUE(decoded.board->moves.empty());
}

TEST(ChallengeCode, LinksOfTheDesktopAndThePageCarryTheCode) {
    const std::string code = EncodeChallenge(Board(4, 2, 1, 90, false, 1, 5, 77u));
    // The code may come bare, after the scheme with or without slashes, after "#c=" in a page
    // address, or with blanks and a line break around it from pasting.
    for (const std::string& link :
         {code, "ringfolio:" + code, "ringfolio://" + code,
          "https://example.org/play/ringfolio.html#c=" + code, "  ringfolio:" + code + "\n"}) {
        const auto decoded = DecodeChallenge(link);
        ASSERT_TRUE(decoded.board) << link << ": " << decoded.error;
        // The seed is enough to tell that the right code was found inside the longer text.
        EXPECT_EQ(decoded.board->seed, 77u);
    }
}

TEST(ChallengeCode, EachCodeTheGameCannotTrustGetsItsOwnMessage) {
    const std::string code =
        EncodeChallenge(Board(4, 3, 1, 90, false, 0, 2, 2026u, {{0, 1}, {1, 2}}));
    std::string changed = code;
    // Picks a replacement that differs from the present character, so the code really changes
    // whatever the encoder put there.
    changed[code.size() / 2] = changed[code.size() / 2] == 'A' ? 'B' : 'A';
    // Encoded as a whole with the higher version number, so it is intact and has to be refused for
    // its version, not as damaged.
    const std::string newer =
        EncodeChallenge(Board(4, 3, 1, 90, false, 0, 2, 2026u), Kelvaro::kChallengeVersion + 1);
    // A board the rules refuse (as many colours as towers), checksummed as a real code would be.
    const std::string undealable = EncodeChallenge(Board(4, 4, 1, 90, false, 0, 2, 1u));
    // The kind of fault decides the message: a character too many is damage, while missing ones,
    // be it one or nearly the whole tail, make the code incomplete. Text longer than the limit of
    // 100 is not taken for a code at all.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {changed, "damaged"},
        {code + "A", "damaged"},
        {code.substr(0, code.size() - 1), "incomplete"},
        {code.substr(0, 8), "incomplete"},
        {newer, "newer version"},
        {undealable, "cannot deal"},
        {"", "not a Ringfolio challenge code"},
        {"hello world", "not a Ringfolio challenge code"},
        {"ringfolio:", "not a Ringfolio challenge code"},
        {std::string(101, 'B'), "not a Ringfolio challenge code"},
    };
    for (const auto& refused : cases) {
        const auto decoded = DecodeChallenge(refused.text);
        EXPECT_FALSE(decoded.board) << refused.text;
        EXPECT_NE(decoded.error.find(refused.says), std::string::npos)
            << refused.text << ": " << decoded.error;
    }
    // Every single character changed anywhere is caught.
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Starts from the intact code on each pass, so exactly one character is wrong. A 'z'
        // becomes 'y' because replacing it by itself would change nothing.
        std::string one = code;
        one[i] = one[i] == 'z' ? 'y' : 'z';
        EXPECT_FALSE(DecodeChallenge(one).board) << "position " << i;
    }
}

// The size reads columns x colours, and the word after it follows the mechanics: 1 is spin, 0 is
// flip. A best of -1 means that it is not known, and the line then ends after the moves.
TEST(ChallengeCode, TheResultLineNamesTheBoardTheMovesAndTheBest) {
    const ChallengeBoard board = Board(4, 3, 1, 90, false, 0, 2, 1u);
    EXPECT_EQ(Kelvaro::ChallengeResultLine(board, 29, 29), "Ringfolio 4x3 spin: 29 moves, best 29");
    EXPECT_EQ(Kelvaro::ChallengeResultLine(Board(3, 2, 0, 180, false, -1, -1, 1u), 12, -1),
              "Ringfolio 3x2 flip: 12 moves");
}

}  // namespace
