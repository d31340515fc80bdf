#pragma once
// A puzzle scene run headless, with helpers to arrange rings and to play
// moves through pointer presses.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

namespace BoardTest {

using Kelvaro::GameManagerPuzzle;
using Kelvaro::SelectablePuzzle;
using LevelData = Kelvaro::MenuManagerPuzzleRecords::LevelData;

inline LevelData Level(int columns, int colors, int mechanics, int angle, bool hard = false) {
    Engine::HeadlessRunner scratch;
    LevelData level = Scenes::DefaultPuzzleLevel(scratch.runtime);
    level.numberOfColumns = columns;
    level.numberOfColors = colors;
    level.mechanics = mechanics;
    level.rotationAngle = angle;
    level.isHard = hard;
    return level;
}

// One ring to arrange: colour number, picture slice and turning steps away
// from the template (flips in flip levels, rotationAngle steps in spin ones).
struct PlacedRing {
    int color = 0;
    int part = 0;
    int turns = 0;
};

class PuzzleBoard {
public:
    // Loads the puzzle scene for `level`; `beforeStart` may change authored
    // values before the board's start hook deals.
    explicit PuzzleBoard(const LevelData& level,
                         std::uint64_t seed = Engine::HeadlessRunner::kDefaultSeed,
                         const std::function<void(GameManagerPuzzle&)>& beforeStart = {})
        : runner(seed) {
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        Kelvaro::MenuManagerPuzzleRecords::levelData = level;
        runner.runtime.LoadSceneNow(level.isHard ? Scenes::kHardPuzzleScene
                                                 : Scenes::kEasyPuzzleScene);
        board = runner.runtime.CurrentScene().FindAll<GameManagerPuzzle>().at(0);
        if (beforeStart) beforeStart(*board);
        runner.Frames(1);
    }

    Engine::HeadlessRunner runner;
    GameManagerPuzzle* board = nullptr;

    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }
    SelectablePuzzle* Cell(int c, int r) const { return board->selectable.at(c).at(r).Get(); }
    int Height(int c) const {
        int h = 0;
        while (h < board->numberOfRows && Cell(c, h) != nullptr) ++h;
        return h;
    }
    SelectablePuzzle* Top(int c) const { return Height(c) > 0 ? Cell(c, Height(c) - 1) : nullptr; }
    std::vector<SelectablePuzzle*> Rings() const {
        std::vector<SelectablePuzzle*> result;
        for (auto& tower : board->selectable)
            for (auto& ring : tower)
                if (ring) result.push_back(ring.Get());
        return result;
    }
    int ErrorLines() const {
        int count = 0;
        for (const auto& line : runner.runtime.log.Lines())
            count += line.level == Engine::Log::Level::Error;
        return count;
    }
    int LinesSaying(const std::string& text) const {
        int count = 0;
        for (const auto& line : runner.runtime.log.Lines()) count += line.text == text;
        return count;
    }
    Engine::Vec3 SlotPosition(int c, int slot) const {
        return board->towers.at(c)->GetTransform().Position() +
               Engine::Vec3(0, static_cast<float>(slot) / board->posDiv - board->posMinus, 0);
    }

    // Replaces the dealt rings by the given towers (bottom first). The board
    // sits out the frames this takes; with `resume` false it stays stopped.
    void Arrange(const std::vector<std::vector<PlacedRing>>& towers, bool resume = true) {
        board->SetEnabled(false);
        for (SelectablePuzzle* ring : Rings()) Scene().Destroy(ring->GetGameObject());
        for (auto& tower : board->selectable)
            for (auto& cell : tower) cell = nullptr;
        runner.Frames(1);
        for (size_t c = 0; c < towers.size(); ++c) {
            for (size_t r = 0; r < towers[c].size(); ++r) {
                const PlacedRing& placed = towers[c][r];
                Engine::GameObject& source = *board->rings.at(placed.part);
                Engine::GameObject& clone = Scene().Instantiate(
                    source, SlotPosition(static_cast<int>(c), static_cast<int>(r) + 1),
                    source.GetTransform().Rotation());
                auto* piece = clone.GetComponent<SelectablePuzzle>();
                piece->color = placed.color;
                piece->column = static_cast<int>(c);
                piece->row = static_cast<int>(r);
                clone.GetComponent<Engine::Renderer>()->GetMaterial().color =
                    board->color.at(placed.color);
                if (board->zRotation && !board->yRotation) {
                    clone.GetTransform().RotateAroundWorldAxis(
                        {0, 0, 1}, 180.0f * static_cast<float>(placed.turns % 2));
                    piece->counter = placed.turns % 2 == 0 ? 1 : 0;
                } else if (board->yRotation) {
                    clone.GetTransform().RotateAroundWorldAxis(
                        {0, 1, 0}, static_cast<float>(board->rotationAngle * placed.turns));
                    const int steps = 360 / board->rotationAngle;
                    piece->counter = (placed.turns + 1) % steps;
                }
                board->selectable[c][r] = piece;
            }
        }
        runner.Frames(1);
        if (resume) {
            board->SetEnabled(true);
            runner.Frames(2);  // at least one board step
        }
    }

    // Runs frames until `done` holds; false after `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            runner.Frames(1);
        }
        return done();
    }

    bool MarkersShown() const {
        for (auto& marker : board->selectableT)
            if (marker && marker->GetGameObject().ActiveInHierarchy() && !board->currentSelectedT)
                return true;
        return false;
    }

    // Presses the top ring of `from`, waits for the markers, presses the one on
    // `to` and waits for the landing. False when any step does not happen.
    bool Move(int from, int to) {
        SelectablePuzzle* ring = Top(from);
        // Selectable from the first board step after the last drop.
        if (ring == nullptr || !RunUntil([&] { return ring->canSelected; }, 10)) return false;
        if (!runner.Tap(ring->GetGameObject())) return false;
        if (!RunUntil([&] { return MarkersShown(); })) return false;
        SelectablePuzzle* marker = board->selectableT.at(to).Get();
        if (marker == nullptr || !marker->GetGameObject().ActiveInHierarchy()) return false;
        if (!runner.Tap(marker->GetGameObject())) return false;
        return RunUntil([&] { return !board->isSthUp; });
    }
};

}  // namespace BoardTest
