#pragma once
// The one rule set for what a level may be: the content check refuses a
// chapter that breaks it, and the board refuses such a level record
// ("Level rejected:"), so nothing the menu can launch differs from what
// --puzzle or the driver can.

#include <string>

namespace Kelvaro::LevelRules {

inline constexpr int kMinColumns = 3;  // the towers the puzzle scenes lay out
inline constexpr int kMaxColumns = 5;

// Empty when a board of this size can be dealt and still has a legal move;
// otherwise why not, naming the field ("numberOfColumns" must be ...).
std::string BoardSizeProblem(int numberOfColumns, int numberOfColors);

// Empty when the turning step suits the mechanic (0 flip, 1 spin, any other
// value no turning): a step must be a whole divisor of 360, or the ring never
// meets its target angle; a flip is always a half turn.
std::string TurningProblem(int mechanics, int rotationAngle);

// Both of the above, size first.
std::string LevelProblem(int numberOfColumns, int numberOfColors, int mechanics, int rotationAngle);

}  // namespace Kelvaro::LevelRules
