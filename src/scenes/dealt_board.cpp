/*
 * Gets a deal as solver data by running the easy puzzle scene for one frame and copying its first
 * game manager's state into a board.
 */
#include "scenes/dealt_board.h"

#include "board/board_snapshot.h"
#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "engine/core/headless.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

namespace Scenes {

// The level record must be in place before the scene loads; it is static, so the shape stays there
// after the call. Fields the shape lacks keep DefaultPuzzleLevel's values. A scene without a
// GameManagerPuzzle yields an empty board.
Kelvaro::Solver::Board DealtBoard(const DealShape& shape, std::uint64_t seed) {
    Engine::HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    runner.runtime.random.Seed(seed);
    StartScene(runner.runtime, "");
    auto level = DefaultPuzzleLevel(runner.runtime);
    level.chapterName = shape.chapterName;
    level.numberOfColumns = shape.columns;
    level.numberOfColors = shape.colours;
    level.mechanics = shape.mechanics;
    level.rotationAngle = shape.rotationAngle;
    Kelvaro::MenuManagerPuzzleRecords::levelData = level;
    runner.runtime.LoadSceneNow(kEasyPuzzleScene);
    runner.Frames(1);
    const auto boards = runner.runtime.CurrentScene().FindAll<Kelvaro::GameManagerPuzzle>();
    return boards.empty() ? Kelvaro::Solver::Board{} : Kelvaro::SnapshotOf(*boards.front());
}

}  // namespace Scenes
