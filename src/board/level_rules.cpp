#include "board/level_rules.h"

namespace Kelvaro::LevelRules {

namespace {

std::string MustBe(const char* field, int low, int high, int value) {
    return std::string("\"") + field + "\" must be from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not " + std::to_string(value);
}

}  // namespace

std::string BoardSizeProblem(int numberOfColumns, int numberOfColors) {
    if (numberOfColumns < kMinColumns || numberOfColumns > kMaxColumns) {
        return MustBe("numberOfColumns", kMinColumns, kMaxColumns, numberOfColumns);
    }
    // Each colour fills one tower: with as many colours as columns every slot
    // is taken and no ring can move, so one tower's worth of room stays free.
    if (numberOfColors < 1 || numberOfColors > numberOfColumns - 1) {
        return MustBe("numberOfColors", 1, numberOfColumns - 1, numberOfColors);
    }
    return {};
}

std::string TurningProblem(int mechanics, int rotationAngle) {
    if (rotationAngle < 1 || rotationAngle > 360) {
        return MustBe("rotationAngle", 1, 360, rotationAngle);
    }
    // A ring's orientation counts steps modulo 360 / rotationAngle.
    if (360 % rotationAngle != 0) {
        return "\"rotationAngle\" must divide a full turn (360), not " +
               std::to_string(rotationAngle);
    }
    // Flipped rings only ever count 0 or 1 steps, so a step is a half turn.
    if (mechanics == 0 && rotationAngle != 180) {
        return "flips rings (\"mechanics\" 0), so \"rotationAngle\" must be 180, not " +
               std::to_string(rotationAngle);
    }
    return {};
}

std::string LevelProblem(int numberOfColumns, int numberOfColors, int mechanics,
                         int rotationAngle) {
    std::string problem = BoardSizeProblem(numberOfColumns, numberOfColors);
    return problem.empty() ? TurningProblem(mechanics, rotationAngle) : problem;
}

}  // namespace Kelvaro::LevelRules
