/*
 * Decides whether the board is solved, rates the win from one to three stars and brings up the win
 * screen. VictoryCondition first updates the per-colour flags in colorCheck from the towers, then
 * stops unless every colour in play has its flag set. On a win it compares each full tower's ring
 * colour with its painted colour to set numberOfStars. That must happen before WinScreen, whose
 * sound sequence reads the number.
 */
#include "board/game_manager_puzzle.h"

#include <algorithm>

#include "board/level_records.h"
#include "platform/engine/engine.h"

namespace Kelvaro {

// --- Victory ---

bool GameManagerPuzzle::IsHome(const SelectablePuzzle& ring) const {
    // With yRotation the world angle counts, with zRotation the one relative to the parent; with
    // neither flag set no ring is home.
    return (yRotation && Engine::RoundAngle(ring.GetTransform().EulerAngles().y) == 0) ||
           (zRotation && Engine::RoundAngle(ring.GetTransform().LocalEulerAngles().y) == 0);
}

void GameManagerPuzzle::VictoryCondition() {
    auto check = [this](int colour, bool complete) {
        if (colour >= 0 && static_cast<size_t>(colour) < colorCheck.size())
            colorCheck[static_cast<size_t>(colour)] = complete;
    };
    std::fill(colorColumn.begin(), colorColumn.end(), -1);

    const int rows = numberOfRows;
    for (auto& tower : selectable) {
        if (rows < 1 || static_cast<int>(tower.size()) < rows) continue;
        const bool full = static_cast<bool>(tower[static_cast<size_t>(rows - 1)]);
        // Goes from the top pair down and stops at the first failure, so that a passing pair
        // further down cannot set the colour's flag back to true. In a tower that is not full, the
        // topmost ring above row 0 marks its colour incomplete.
        for (int j = rows - 1; j >= 1; --j) {
            SelectablePuzzle* upper = tower[static_cast<size_t>(j)].Get();
            if (full) {
                const SelectablePuzzle* lower = tower[static_cast<size_t>(j - 1)].Get();
                const SelectablePuzzle* bottom = tower[0].Get();
                const bool passes =
                    upper != nullptr && lower != nullptr && upper->imagePart > lower->imagePart &&
                    upper->color == lower->color && IsHome(*upper) && IsHome(*bottom);
                if (upper != nullptr) check(upper->color, passes);
                if (!passes) break;
            } else if (upper != nullptr) {
                check(upper->color, false);
                break;
            }
        }
    }

    for (int k = 0; k < numberOfColors; ++k) {
        if (!colorCheck[static_cast<size_t>(k)]) {
            isRowOk = false;
            return;
        }
        isRowOk = true;
    }
    if (!isRowOk) return;

    for (auto& tower : selectable) {
        for (auto& ring : tower) {
            if (ring) ring->isEnd = true;
        }
    }

    for (size_t c = 0; c < selectable.size(); ++c) {
        const auto& tower = selectable[c];
        if (rows < 1 || static_cast<int>(tower.size()) < rows ||
            !tower[static_cast<size_t>(rows - 1)])
            continue;
        for (int j = rows - 1; j >= 1; --j) {
            const SelectablePuzzle* upper = tower[static_cast<size_t>(j)].Get();
            const SelectablePuzzle* lower = tower[static_cast<size_t>(j - 1)].Get();
            if (upper != nullptr && lower != nullptr && upper->color == lower->color)
                colorColumn[c] = upper->color;
        }
    }

    starCounter = 0;
    for (size_t k = 0; k < towerColor.size() && k < colorColumn.size(); ++k) {
        if (towerColor[k] != -1 && colorColumn[k] != -1 && towerColor[k] == colorColumn[k])
            ++starCounter;
    }

    const int levelColors = MenuManagerPuzzleRecords::levelData.numberOfColors;
    // The half is taken in float so that an odd count is not rounded down: of three colours, one
    // match is below 1.5 and gives one star, two give two stars and three give three.
    numberOfStars = 1;
    if (static_cast<float>(levelColors) * 0.5f <= static_cast<float>(starCounter))
        numberOfStars = 2;
    if (starCounter == levelColors) numberOfStars = 3;

    WinScreen();
}

void GameManagerPuzzle::WinScreen() {
    StartSequence(PlayWinSounds());
    if (sprays.size() > 2 && sprays[2])
        sprays[2]->SetActive(MenuManagerPuzzleRecords::levelData.isHard);
    if (countUpRewards) countUpRewards();
    for (auto& button : buttonsToHide) {
        if (button) button->SetActive(false);
    }
    if (winScreen) winScreen->SetActive(true);
}

}  // namespace Kelvaro
