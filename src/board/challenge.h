#pragma once
// Challenge codes: one deal (board size, mechanics, picture and the deal's
// seed, and optionally a solution's moves) in at most 100 URL-safe
// characters, versioned and checksummed, so a player can send a board to
// someone else. A challenge board pays no rewards and leaves progress alone
// but for its own best.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelvaro {

inline constexpr int kChallengeVersion = 1;
inline constexpr std::size_t kMaxChallengeCodeLength = 100;

struct ChallengeBoard {
    int columns = 3;
    int colours = 2;
    int mechanics = 1;  // 0 flip, 1 spin, 2 neither
    int rotationAngle = 90;
    bool hard = false;
    int chapter = -1;  // chapter index; -1: none named
    int picture = -1;  // picture index in that chapter; -1: the neutral picture
    std::uint32_t seed = 0;
    // From-tower, to-tower pairs; left out of the code when they would not fit.
    std::vector<std::pair<int, int>> moves;

    bool SameDeal(const ChallengeBoard& other) const;
};

// The code, at most kMaxChallengeCodeLength characters ([A-Za-z0-9_-]).
// `version` other than the current one is for tests of refusal only.
std::string EncodeChallenge(const ChallengeBoard& board, int version = kChallengeVersion);

// A code, or a link that carries one ("ringfolio:CODE", "...#c=CODE").
// Either a board whose size and turning the game can deal, or a sentence for
// the player saying what is wrong.
struct ChallengeDecoding {
    std::optional<ChallengeBoard> board;
    std::string error;
};
ChallengeDecoding DecodeChallenge(std::string_view codeOrLink);

// "ringfolio:" on the desktop; the page's own address and "#c=" on the web.
std::string ChallengeLink(std::string_view code);
// "Ringfolio 4x3 spin: 29 moves, best 29" (no best when unknown, -1).
std::string ChallengeResultLine(const ChallengeBoard& board, int moves, int best);

// The challenge being played, if any; it crosses scene loads like the
// level record and ends on the way back to the menu.
struct ChallengeRecords {
    static std::optional<ChallengeBoard> current;
    static std::string linkBase;  // what goes before the code in a shared link
    // Why a code the page was opened with could not be played; the menu
    // tells the player once and empties it.
    static std::string refusal;
};

}  // namespace Kelvaro
