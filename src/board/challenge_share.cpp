/*
 * Turns the deal on the board into a text to share: a result line and, under it, a challenge link.
 * The deal comes from the challenge being played or, failing that, from the level record and the
 * board's seed, and the player's own moves replace whatever moves it carried before it is encoded.
 * A resumed board gets nothing to share: the press is ignored and the button is hidden.
 */
#include "board/challenge_share.h"

#include "board/daily_deal.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

ChallengeBoard ChallengeOfDeal(const MenuManagerPuzzleRecords::LevelData& level,
                               std::uint32_t seed) {
    ChallengeBoard challenge;
    challenge.columns = level.numberOfColumns;
    challenge.colours = level.numberOfColors;
    challenge.mechanics = level.mechanics == 0 || level.mechanics == 1 ? level.mechanics : 2;
    challenge.rotationAngle = level.rotationAngle;
    challenge.hard = level.isHard;
    challenge.seed = seed;
    if (const auto chapter = ChapterIndexOf(level.chapterName)) {
        challenge.chapter = *chapter;
        const std::string prefix = level.chapterName + "/wall";
        const std::string name = level.wallPicture ? level.wallPicture->name : std::string{};
        // One or two digits must follow the prefix, so std::stoi below gets neither an empty nor
        // an overflowing number: "<chapter>/wall7" gives 7, while "wall123" or "wall7b" leaves
        // picture at -1.
        if (name.size() > prefix.size() && name.size() <= prefix.size() + 2 &&
            name.rfind(prefix, 0) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
            challenge.picture = std::stoi(name.substr(prefix.size()));
        }
    }
    return challenge;
}

void ChallengeShare::Share() {
    if (!board || board->resumed) return;
    ChallengeBoard challenge =
        ChallengeRecords::current
            ? *ChallengeRecords::current
            : ChallengeOfDeal(MenuManagerPuzzleRecords::levelData, board->dealSeed);
    challenge.moves = board->MovesMade();
    const int best = hint ? hint->bestMoves : -1;
    // The daily text below keeps what follows the first colon, so "Ringfolio 4x3 spin: 29 moves,
    // best 29" becomes "Ringfolio daily 2027-01-03: 29 moves, best 29".
    std::string line = ChallengeResultLine(challenge, board->moveCount, best);
    // The daily deal's result names the day, which everyone played.
    if (DailyRecords::playing >= 0)
        line = "Ringfolio daily " + DateText(DailyRecords::playing) + line.substr(line.find(':'));
    shared = line + "\n" + ChallengeLink(EncodeChallenge(challenge));
    const bool copied = GetRuntime().GetClipboard().SetText(shared);
    if (label) label->text = copied ? "Link copied" : "Could not copy";
}

void ChallengeShare::OnLateFrame() {
    if (board && board->resumed && button && button->GetGameObject().ActiveSelf())
        button->GetGameObject().SetActive(false);
}

void ChallengeShare::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("board", board);
    visitor("button", button);
    visitor("hint", hint);
    visitor("label", label);
    visitor("shared", shared);
}

}  // namespace Kelvaro
