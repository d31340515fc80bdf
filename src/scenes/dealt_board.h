#pragma once
// The board the game deals for a difficulty step and seed, as the solver's
// plain data: dealt through the real puzzle scene in a headless runtime.

#include <cstdint>
#include <string>

#include "board/solver.h"

namespace Scenes {

struct DealShape {
    std::string chapterName;
    int columns = 3;
    int colours = 2;
    int mechanics = 1;
    int rotationAngle = 90;
};

Kelvaro::Solver::Board DealtBoard(const DealShape& shape, std::uint64_t seed);

}  // namespace Scenes
