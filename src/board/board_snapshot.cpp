/*
 * Copies the live board into the solver's plain data, either as it stands or rewound to its deal.
 * Each tower lists its rings bottom first, so the back of the vector is the top ring, which is the
 * end DealSnapshotOf moves rings on and off.
 */
#include "board/board_snapshot.h"

#include "board/selectable_puzzle.h"

namespace Kelvaro {

Solver::Board SnapshotOf(const GameManagerPuzzle& board) {
    Solver::Board snapshot;
    snapshot.rows = board.numberOfRows;
    // The same precedence as the board: spin wins when both are set.
    snapshot.mechanics = board.yRotation ? 1 : board.zRotation ? 0 : 2;
    snapshot.rotationAngle = board.rotationAngle;
    snapshot.numberOfColors = board.numberOfColors;
    snapshot.towerColor = board.towerColor;
    snapshot.towers.resize(board.selectable.size());
    for (size_t c = 0; c < board.selectable.size(); ++c) {
        for (const auto& cell : board.selectable[c]) {
            if (!cell) break;  // towers fill from the bottom without gaps
            snapshot.towers[c].push_back({cell->color, cell->imagePart, cell->counter});
        }
    }
    // Gives every tower a colour entry: missing ones become -1, surplus ones are dropped.
    snapshot.towerColor.resize(snapshot.towers.size(), -1);
    return snapshot;
}

Solver::Board DealSnapshotOf(const GameManagerPuzzle& board) {
    Solver::Board deal = SnapshotOf(board);
    const SavedPosition position = board.CurrentPosition();
    std::vector<SavedPosition::Cell> cells = position.rings;
    // Newest move first, since only the latest move's ring is sure to lie on top of its tower.
    for (auto move = position.history.rbegin(); move != position.history.rend(); ++move) {
        SavedPosition::Cell& now = cells[static_cast<size_t>(move->ring)];
        auto& from = deal.towers[static_cast<size_t>(now.column)];
        if (from.empty()) break;  // the board never lets this happen
        Solver::Ring ring = from.back();
        from.pop_back();
        ring.counter = move->from.counter;
        deal.towers[static_cast<size_t>(move->from.column)].push_back(ring);
        // An earlier move of the same ring must find it in the column it has just gone back to.
        now = move->from;
    }
    return deal;
}

}  // namespace Kelvaro
