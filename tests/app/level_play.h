#pragma once
// Plays a dealt puzzle board of a headless session to its win, by taps on
// rings and markers only: the board is read through `object`, the game's
// solver plans on that copy, and every move is a tap on a ring and one on
// a marker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/solver.h"
#include "headless_session.h"

namespace AppTest {

inline Json Fields(Session& game, const std::string& path, const std::string& kind) {
    const Json response = game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
    if (!response.value("ok", false)) return Json();
    for (const Json& component : response["object"]["components"]) {
        if (component.value("kind", "") == kind) return component["fields"];
    }
    return Json();
}

inline bool ActiveObject(Session& game, const std::string& path) {
    const Json response = game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
    return response.value("ok", false) && response["object"].value("activeInHierarchy", false);
}

inline bool Tap(Session& game, const std::string& path) {
    return game.Send(Json{{"cmd", "tap"}, {"path", path}}.dump()).value("ok", false);
}

// Sends a command that must succeed; a failure is reported with both lines.
inline Json Ok(Session& game, const Json& command) {
    const Json response = game.Send(command.dump());
    EXPECT_TRUE(response.value("ok", false)) << command.dump() << " -> " << response.dump();
    return response;
}

inline int SceneIndex(Session& game) { return game.Send(R"({"cmd":"scene"})").value("scene", -1); }

// Runs frames, `step` at a time, until `done` holds; at most `limit` frames.
template <class Done>
bool FramesUntil(Session& game, Done done, int limit = 600, int step = 1) {
    const std::string frames = Json{{"cmd", "frames"}, {"n", step}}.dump();
    for (int i = 0; i < limit; i += step) {
        if (done()) return true;
        game.Send(frames);
    }
    return done();
}

// The board at `boardPath` as the solver's plain data, read through `object`.
inline Kelvaro::Solver::Board BoardSnapshot(Session& game, const std::string& boardPath) {
    const Json fields = Fields(game, boardPath, "GameManagerPuzzle");
    Kelvaro::Solver::Board snapshot;
    snapshot.rows = fields["numberOfRows"];
    snapshot.mechanics = fields["yRotation"].get<bool>()   ? 1
                         : fields["zRotation"].get<bool>() ? 0
                                                           : 2;
    snapshot.rotationAngle = fields["rotationAngle"];
    snapshot.numberOfColors = fields["numberOfColors"];
    snapshot.towerColor = fields["towerColor"].get<std::vector<int>>();
    for (const Json& tower : fields["selectable"]) {
        snapshot.towers.emplace_back();
        for (const Json& cell : tower) {
            if (cell.is_null()) break;
            const Json ring = Fields(game, cell.get<std::string>(), "SelectablePuzzle");
            snapshot.towers.back().push_back({ring["color"], ring["imagePart"], ring["counter"]});
        }
    }
    return snapshot;
}

// Plays the board at `boardPath` to a win with every colour on its own
// tower (three stars). False, with a test failure, when anything is off.
inline bool PlayToThreeStars(Session& game, const std::string& boardPath) {
    auto board = [&] { return Fields(game, boardPath, "GameManagerPuzzle"); };
    Json fields = board();
    if (fields.is_null()) {
        ADD_FAILURE() << "no board at " << boardPath;
        return false;
    }
    // Selectable from the first board step.
    game.Send(R"({"cmd":"frames","n":3})");
    Kelvaro::Solver::Board snapshot = BoardSnapshot(game, boardPath);
    const Kelvaro::Solver::Result plan = Kelvaro::Solver::Solve(snapshot, 3);
    const std::vector<Kelvaro::Solver::Move>& moves = plan.moves;
    if (moves.empty()) {
        ADD_FAILURE() << "the deal is solved already or cannot be solved";
        return false;
    }
    for (const auto& [from, to] : moves) {
        fields = board();
        const Json& tower = fields["selectable"][from];
        std::string top;
        for (const Json& cell : tower)
            if (!cell.is_null()) top = cell.get<std::string>();
        const bool lifted =
            FramesUntil(
                game,
                [&] { return Fields(game, top, "SelectablePuzzle").value("canSelected", false); },
                10) &&
            Tap(game, top) &&
            FramesUntil(
                game,
                [&, to = to] {  // a binding is captured by copy: clang 14 takes no reference to one
                    const Json now = board();
                    const Json& marker = now["selectableT"][to];
                    return !Fields(game, top, "SelectablePuzzle").value("isUp", true) &&
                           marker.is_string() && ActiveObject(game, marker.get<std::string>());
                },
                600, 4);
        if (!lifted) {
            ADD_FAILURE() << "tower " << from << " gave no ring with markers";
            return false;
        }
        if (!Tap(game, board()["selectableT"][to].get<std::string>()) ||
            !FramesUntil(
                game, [&] { return !board().value("isSthUp", true); }, 600, 4)) {
            ADD_FAILURE() << "the ring from tower " << from << " never landed on " << to;
            return false;
        }
    }
    return FramesUntil(
               game, [&] { return board().value("isRowOk", false); }, 10) &&
           board().value("numberOfStars", 0) == 3;
}

// One move by taps: the top ring of tower `from`, then the marker over `to`;
// true once the ring has landed.
inline bool MoveByTaps(Session& game, const std::string& boardPath, int from, int to) {
    auto board = [&] { return Fields(game, boardPath, "GameManagerPuzzle"); };
    std::string top;
    const Json start = board();
    for (const Json& cell : start["selectable"][from])
        if (!cell.is_null()) top = cell.get<std::string>();
    if (top.empty()) return false;
    const bool lifted =
        FramesUntil(
            game, [&] { return Fields(game, top, "SelectablePuzzle").value("canSelected", false); },
            10) &&
        Tap(game, top) &&
        FramesUntil(
            game,
            [&] {
                const Json now = board();
                const Json& marker = now["selectableT"][to];
                return !Fields(game, top, "SelectablePuzzle").value("isUp", true) &&
                       marker.is_string() && ActiveObject(game, marker.get<std::string>());
            },
            600, 4);
    if (!lifted) {
        ADD_FAILURE() << "tower " << from << " gave no ring with markers: " << board().dump();
        return false;
    }
    const Json marker = board()["selectableT"][to];
    const Json tapped = game.Send(Json{{"cmd", "tap"}, {"path", marker}}.dump());
    const bool landed = tapped.value("ok", false) &&
                        FramesUntil(
                            game, [&] { return !board().value("isSthUp", true); }, 600, 4);
    if (!landed) ADD_FAILURE() << tapped.dump() << board().dump();
    return landed;
}

// Frames until the scene is `index` and has run a frame; at most `limit` frames.
inline bool ReachScene(Session& game, int index, int limit) {
    const bool reached = FramesUntil(
        game, [&] { return SceneIndex(game) == index; }, limit);
    game.Send(R"({"cmd":"frames","n":2})");
    return reached;
}

}  // namespace AppTest
