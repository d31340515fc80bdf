/*
 * Plays the puzzle from outside, through JSON commands and a small model of the board. ReadBoard
 * turns the scene's fields into stacks of rings, Solve searches those stacks without touching the
 * scene, and PlayToWin carries out the moves as taps, polling the live board between them. The
 * model repeats the game's rules in Home, Won and the turn made by each move, so these must change
 * together with the game. Moves name towers by index and hold only for the board they were solved
 * from.
 */
#include "board_player.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace Soak {

namespace {

// The result points into the given object, so that object must outlive it. Null means that no
// component has the kind.
const Json* BoardFields(const Json& object) {
    for (const Json& component : object.at("components")) {
        if (component.value("kind", "") == "GameManagerPuzzle") return &component.at("fields");
    }
    return nullptr;
}

// The board's fields; by its path once known (a search scans the scene).
std::optional<Json> Board(const Send& send) {
    // Kept between calls. If the object at this path no longer answers or has lost the component,
    // the search below runs again and replaces the path.
    static std::string path;
    if (!path.empty()) {
        const Json reply = send(Json{{"cmd", "object"}, {"path", path}}.dump());
        if (reply.value("ok", false)) {
            if (const Json* fields = BoardFields(reply.at("object"))) return *fields;
        }
    }
    const Json found = send(R"({"cmd":"find","kind":"GameManagerPuzzle"})");
    if (!found.value("ok", false) || found.at("objects").empty()) return std::nullopt;
    const Json* fields = BoardFields(found.at("objects").at(0));
    if (fields == nullptr) return std::nullopt;
    path = found.at("objects").at(0).at("path").get<std::string>();
    return *fields;
}

// Gives an empty object when the component is not there, so a caller's at() then throws instead of
// reading a made-up value.
Json Fields(const Send& send, const std::string& path, const char* kind) {
    const Json reply = send(Json{{"cmd", "object"}, {"path", path}}.dump());
    for (const Json& component : reply.at("object").at("components")) {
        if (component.value("kind", "") == kind) return component.at("fields");
    }
    return Json::object();
}

// Every ring's place, colour, slice and orientation in one compact key.
std::string Key(const BoardState& board) {
    std::string key;
    for (const auto& tower : board.towers) {
        for (const Ring& ring : tower) {
            // Colour and slice share one character, which stays unique while slices are below 16:
            // colour 0 slice 2 is 'C', colour 1 slice 0 is 'Q'.
            key += static_cast<char>('A' + ring.color * 16 + ring.part);
            key += static_cast<char>('0' + ring.counter);
        }
        // Marks where a tower ends; without it, the same rings split differently between towers
        // would give the same key.
        key += '|';
    }
    return key;
}

bool Home(const BoardState& board, const Ring& ring) {
    // A ring is home at counter 1, or any whole number of turns from it. Adding steps handles a
    // negative remainder: with 4 steps, counter 0 gives -1, then 3, so it is not home, while
    // counter 5 is.
    return ((ring.counter - 1) % board.steps + board.steps) % board.steps == 0;
}

bool Won(const BoardState& board, int colors) {
    int complete = 0;
    for (const auto& tower : board.towers) {
        // Only a full tower can count. It needs a single colour, slices 0, 1, 2 and so on from the
        // bottom, and every ring home.
        if (static_cast<int>(tower.size()) != board.rows) continue;
        bool ok = true;
        for (int r = 0; r < board.rows && ok; ++r) {
            ok = tower[r].color == tower[0].color && tower[r].part == r && Home(board, tower[r]);
        }
        complete += ok;
    }
    return complete == colors;
}

// Waits frame by frame until `done` holds, at most `frames` frames.
bool WaitFor(const Send& send, int frames, const std::function<bool(const Json&)>& done) {
    for (int i = 0; i < frames; ++i) {
        const std::optional<Json> board = Board(send);
        if (board && done(*board)) return true;
        // The limit counts checks, and each failed check lets 3 frames pass.
        send(R"({"cmd":"frames","n":3})");
    }
    return false;
}

}  // namespace

// Gives nothing while a ring is up, because the stacks are then between two states.
std::optional<BoardState> ReadBoard(const Send& send) {
    const std::optional<Json> fields = Board(send);
    if (!fields || fields->at("isSthUp").get<bool>()) return std::nullopt;
    BoardState board;
    board.rows = fields->at("numberOfRows").get<int>();
    const int angle = fields->at("rotationAngle").get<int>();
    // The number of turns that bring a ring back round: 2 for a flip, 360 / 90 = 4 for a spin of
    // 90, and 1 when rings do not turn, which makes every ring home.
    board.steps = fields->at("zRotation").get<bool>()                ? 2
                  : fields->at("yRotation").get<bool>() && angle > 0 ? 360 / angle
                                                                     : 1;
    for (const Json& column : fields->at("selectable")) {
        board.towers.emplace_back();
        for (const Json& cell : column) {
            // Columns fill from the bottom, so the first empty cell ends the stack.
            if (cell.is_null()) break;
            const Json ring = Fields(send, cell.get<std::string>(), "SelectablePuzzle");
            board.towers.back().push_back({ring.at("color").get<int>(),
                                           ring.at("imagePart").get<int>(),
                                           ring.at("counter").get<int>()});
        }
    }
    return board;
}

// Searches breadth first, so the first win found uses the fewest moves. It returns nothing if
// there are no rings, no win can be reached or maxStates is hit, and an empty list if the board is
// already won.
std::optional<std::vector<Move>> Solve(const BoardState& start, size_t maxStates) {
    std::vector<int> colors;
    for (const auto& tower : start.towers)
        for (const Ring& ring : tower)
            if (std::find(colors.begin(), colors.end(), ring.color) == colors.end())
                colors.push_back(ring.color);
    const int colorCount = static_cast<int>(colors.size());
    if (colorCount == 0) return std::nullopt;

    struct Seen {
        std::string parent;
        Move move;
    };
    // Serves both as the set of visited boards and as the trail back to the start.
    std::unordered_map<std::string, Seen> seen;
    std::deque<BoardState> queue{start};
    const std::string startKey = Key(start);
    seen[startKey] = {"", {}};
    while (!queue.empty() && seen.size() < maxStates) {
        BoardState board = std::move(queue.front());
        queue.pop_front();
        const std::string key = Key(board);
        if (Won(board, colorCount)) {
            std::vector<Move> moves;
            // Follows the parents from the win to the start, putting each move in front so that
            // the list reads in playing order.
            for (std::string at = key; at != startKey; at = seen[at].parent)
                moves.insert(moves.begin(), seen[at].move);
            return moves;
        }
        const int towers = static_cast<int>(board.towers.size());
        for (int from = 0; from < towers; ++from) {
            if (board.towers[from].empty()) continue;
            for (int to = 0; to < towers; ++to) {
                if (to == from || static_cast<int>(board.towers[to].size()) >= board.rows) continue;
                BoardState next = board;
                Ring ring = next.towers[from].back();
                next.towers[from].pop_back();
                // Every move turns the ring one step, so a ring's way home depends on how often it
                // moves: with 2 steps, a ring at home needs an even number of moves.
                ring.counter = (ring.counter + 1) % next.steps;
                next.towers[to].push_back(ring);
                std::string nextKey = Key(next);
                // emplace changes nothing if the board is already known, so the first and shortest
                // way to it is kept.
                if (seen.emplace(nextKey, Seen{key, {from, to}}).second)
                    queue.push_back(std::move(next));
            }
        }
    }
    return std::nullopt;
}

bool PlayToWin(const Send& send, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        const std::optional<Json> board = Board(send);
        if (!board) return false;
        const Json& tower = board->at("selectable").at(move.from);
        // Ends up as the last filled cell, the top ring, which is the one the solver moves.
        std::string top;
        for (const Json& cell : tower)
            if (!cell.is_null()) top = cell.get<std::string>();
        if (top.empty()) return false;
        if (!send(Json{{"cmd", "tap"}, {"path", top}}.dump()).value("ok", false)) return false;
        // The markers show once the ring has risen to its lift point.
        if (!WaitFor(send, 300,
                     [&](const Json& b) { return !b.at("selectableT").at(move.to).is_null(); }))
            return false;
        // Reads the board again, since WaitFor reports only that the marker is there and not its
        // path.
        const std::string marker = Board(send)->at("selectableT").at(move.to).get<std::string>();
        if (!send(Json{{"cmd", "tap"}, {"path", marker}}.dump()).value("ok", false)) return false;
        // The next move reads the stacks afresh, so this ring must have landed first.
        if (!WaitFor(send, 600, [](const Json& b) { return !b.at("isSthUp").get<bool>(); }))
            return false;
    }
    // Success rests on the game's own flag, not on the model's idea of a win.
    return WaitFor(send, 60, [](const Json& b) { return b.at("isRowOk").get<bool>(); });
}

}  // namespace Soak
