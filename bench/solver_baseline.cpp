// The solver as it was before the pattern tables, kept as the benchmark's
// baseline: compiled only into the benchmarks.
#include "solver_baseline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <tuple>
#include <queue>

namespace Kelvaro::SolverBaseline {

namespace {

// A board state in a fixed-size array, so millions of them stay compact:
// cell [tower * rows + row] holds 0 when empty, else (ring id + 1) with the
// orientation step (0 = home) in the high bits.
constexpr int kMaxCells = 16;
constexpr int kMaxSteps = 360;
constexpr int kStepShift = 6;  // ring ids take the low six bits
constexpr int kMaxTowers = 8;
constexpr int kMaxAssignmentStates = (1 << kMaxTowers) * ((1 << kStepShift) + 1);
using Cells = std::array<std::uint16_t, kMaxCells>;

struct Layout {
    int towers = 0;
    int rows = 0;
    int steps = 1;  // per full turn
    bool turns = true;
};

int OrientationStep(const Board& board, int counter) {
    const int steps = StepsPerTurn(board);
    return ((counter - 1) % steps + steps) % steps;
}

int CounterOf(int step, int steps) { return (step + 1) % steps; }

std::uint16_t Pack(const Board& board, const Ring& ring) {
    const int id = ring.color * board.rows + ring.slice;
    return static_cast<std::uint16_t>((id + 1) |
                                      (OrientationStep(board, ring.counter) << kStepShift));
}

int IdOf(std::uint16_t cell) { return (cell & ((1 << kStepShift) - 1)) - 1; }
int StepOf(std::uint16_t cell) { return cell >> kStepShift; }

Cells Encode(const Board& board) {
    Cells cells{};
    for (size_t t = 0; t < board.towers.size(); ++t) {
        for (size_t r = 0; r < board.towers[t].size(); ++r) {
            cells[t * static_cast<size_t>(board.rows) + r] = Pack(board, board.towers[t][r]);
        }
    }
    return cells;
}

int Height(const Layout& layout, const Cells& cells, int tower) {
    int height = 0;
    while (height < layout.rows && cells[static_cast<size_t>(tower * layout.rows + height)] != 0)
        ++height;
    return height;
}

// What the search needs to know of a goal: which towers count as a colour's
// own (painted) tower, and how many colours must stand on theirs.
struct Goal {
    const Board* board;
    int stars;
    // For three stars, each colour's one painted tower; empty when some
    // colour has none or several.
    std::vector<int> ownTower;
    int ColoursOnOwnTowerNeeded() const {
        if (stars >= 3) return board->numberOfColors;
        if (stars == 2) {
            // At least half, compared as the board compares it.
            int needed = 0;
            while (static_cast<float>(board->numberOfColors) * 0.5f > static_cast<float>(needed))
                ++needed;
            return needed;
        }
        return 0;
    }
};

// The three-star bound: every colour's tower is fixed, so every ring has
// one final place. A ring that is not settled there moves at least `least`
// times (the fewest moves that bring it round to home, at least one; two
// when it must leave its own tower and come back); more moves than that
// come in whole extra turns. A ring with exactly one move left lands in its
// final place with that move, and the order of events can make that
// impossible: it cannot leave before the rings on top of it have left, and
// cannot land before the lower slices of its colour have landed and its
// tower's wrong rings have left. Where those orderings form a cycle, one
// ring on it needs a whole extra turn. Cycles are found one at a time, each
// through one-move rings no earlier cycle used, so each costs one more turn.
// The bound is admissible but not consistent (a move can break several
// cycles at once): the search reopens states.
// Past `enough` only the plain count is returned: still a bound, and the
// caller needs no more.
int ThreeStarBound(const Layout& layout, const Goal& goal, const Cells& cells, int enough) {
    constexpr int kMaxRings = kMaxCells;
    const int rows = layout.rows;
    const int rings = goal.board->numberOfColors * rows;
    int total = 0;
    bool settled[kMaxRings] = {};
    bool direct[kMaxRings] = {};
    // The ring on top of each ring, and the lowest unsettled ring per tower.
    int above[kMaxRings];
    int lowestUnsettled[kMaxTowers];
    std::fill(above, above + rings, -1);
    std::fill(lowestUnsettled, lowestUnsettled + layout.towers, -1);
    for (int t = 0; t < layout.towers; ++t) {
        bool prefix = true;
        int below = -1;
        for (int r = 0; r < rows; ++r) {
            const std::uint16_t cell = cells[static_cast<size_t>(t * rows + r)];
            if (cell == 0) break;
            const int id = IdOf(cell);
            const int colour = id / rows;
            const int step = StepOf(cell);
            const bool own = goal.ownTower[static_cast<size_t>(colour)] == t;
            prefix = prefix && own && id % rows == r && step == 0;
            settled[id] = prefix;
            if (below >= 0) above[below] = id;
            below = id;
            if (prefix) continue;
            if (lowestUnsettled[t] < 0) lowestUnsettled[t] = id;
            int needed = (layout.steps - step) % layout.steps;
            while (needed < (own ? 2 : 1)) needed += layout.steps;
            // With one move it goes straight from here to its final slot;
            // at that moment its tower holds it and what is below it, its
            // colour's tower only the slices below it, and every other ring
            // must fit on the remaining towers.
            if (needed == 1 && rings - r - 1 - id % rows > (layout.towers - 2) * rows)
                needed += layout.steps;
            total += needed;
            direct[id] = needed == 1;
        }
    }
    if (total > enough) return total;
    // Two events per ring, its first move and its last, one event for a
    // one-move ring; `next[e]` holds the events that must come after e.
    auto first = [](int id) { return 2 * id; };
    std::uint32_t next[2 * kMaxRings];
    int cycles = 0;
    for (;;) {
        auto last = [&](int id) { return direct[id] ? 2 * id : 2 * id + 1; };
        std::fill(next, next + 2 * rings, 0u);
        for (int id = 0; id < rings; ++id) {
            if (settled[id]) continue;
            if (!direct[id]) next[first(id)] |= 1u << last(id);
            // The ring on top leaves first.
            if (above[id] >= 0) next[first(above[id])] |= 1u << first(id);
            // The slice below of the same colour lands first.
            if (id % rows > 0 && !settled[id - 1]) next[last(id - 1)] |= 1u << last(id);
        }
        for (int colour = 0; colour < goal.board->numberOfColors; ++colour) {
            // The colour's first ring to land waits for its tower's wrong rings to leave.
            int lowest = colour * rows;
            while (lowest < (colour + 1) * rows && settled[lowest]) ++lowest;
            if (lowest == (colour + 1) * rows) continue;
            const int wrong = lowestUnsettled[goal.ownTower[static_cast<size_t>(colour)]];
            if (wrong >= 0 && wrong != lowest) next[first(wrong)] |= 1u << last(lowest);
        }
        // Peel off events with nothing before them, and with nothing after
        // them, until none is left (no cycle: the usual case) or only cycles
        // and what lies between them.
        std::uint32_t left = 0;
        for (int id = 0; id < rings; ++id) {
            if (!settled[id]) left |= (1u << first(id)) | (1u << last(id));
        }
        std::uint32_t before[2 * kMaxRings] = {};
        for (std::uint32_t each = left; each != 0; each &= each - 1) {
            const int at = std::countr_zero(each);
            for (std::uint32_t out = next[at]; out != 0; out &= out - 1)
                before[std::countr_zero(out)] |= 1u << at;
        }
        for (bool peeled = true; peeled && left != 0;) {
            peeled = false;
            for (std::uint32_t each = left; each != 0; each &= each - 1) {
                const int at = std::countr_zero(each);
                if ((before[at] & left) == 0 || (next[at] & left) == 0) {
                    left &= ~(1u << at);
                    peeled = true;
                }
            }
        }
        if (left == 0) break;
        // The shortest cycle through a one-move ring's event, by breadth-first search.
        int bestLength = INT32_MAX;
        std::uint32_t bestRings = 0;
        for (int id = 0; id < rings; ++id) {
            if (!direct[id] || (left & (1u << first(id))) == 0) continue;
            const int start = first(id);
            int parent[2 * kMaxRings];
            std::uint32_t visited = 1u << start;
            int queue[2 * kMaxRings];
            int head = 0, tail = 0;
            queue[tail++] = start;
            int closing = -1;
            while (head < tail && closing < 0) {
                const int at = queue[head++];
                if (next[at] & (1u << start)) {
                    closing = at;
                    break;
                }
                for (std::uint32_t out = next[at] & ~visited; out != 0; out &= out - 1) {
                    const int to = std::countr_zero(out);
                    visited |= 1u << to;
                    parent[to] = at;
                    queue[tail++] = to;
                }
            }
            if (closing < 0) continue;
            int length = 1;
            std::uint32_t used = 1u << id;
            for (int at = closing; at != start; at = parent[at], ++length) {
                if ((at & 1) == 0 && direct[at / 2]) used |= 1u << (at / 2);
            }
            if (length < bestLength) {
                bestLength = length;
                bestRings = used;
            }
        }
        if (bestRings == 0) break;
        ++cycles;
        for (std::uint32_t each = bestRings; each != 0; each &= each - 1)
            direct[std::countr_zero(each)] = false;
    }
    return total + cycles * layout.steps;
}

// Each colour ends on one tower of its own. Given that tower, a ring of the
// colour stands settled when it and everything below it already form the
// start of the finished tower there; every other ring must move at least
// once (twice when it sits on that tower out of place: it must leave and
// come back), and since each move turns it one step, at least as many times
// as it takes to come round to home, and a single move only where the other
// rings have room. The bound is the least total over the ways of giving
// colours their towers that the goal allows (for three stars with a colour
// painted twice, only the painted towers; ThreeStarBound does the usual
// three-star case). Each term changes only with its own ring's move, by -1
// or by a turn less one, so this bound is consistent.
int LowerBound(const Layout& layout, const Goal& goal, const Cells& cells, int enough = INT_MAX) {
    const int colours = goal.board->numberOfColors;
    // cost[c][t]: the moves colour c needs at the least if it ends on tower t.
    int cost[1 << kStepShift][kMaxTowers];
    for (int c = 0; c < colours; ++c) std::fill(cost[c], cost[c] + layout.towers, 0);
    for (int t = 0; t < layout.towers; ++t) {
        int baseColour = -1;
        bool prefix = true;
        for (int r = 0; r < layout.rows; ++r) {
            const std::uint16_t cell = cells[static_cast<size_t>(t * layout.rows + r)];
            if (cell == 0) break;
            const int id = IdOf(cell);
            const int colour = id / layout.rows;
            const int step = StepOf(cell);
            if (r == 0) baseColour = colour;
            prefix = prefix && colour == baseColour && id % layout.rows == r && step == 0;
            const int turns = (layout.steps - step) % layout.steps;
            auto least = [&](int moves) {
                int needed = turns;
                while (needed < moves) needed += layout.steps;
                return needed;
            };
            // Ending on this tower: settled costs nothing, else leave and return.
            cost[colour][t] += prefix ? 0 : least(2);
            // Ending anywhere else: at least one move, and a single move
            // needs room for every other ring (see ThreeStarBound).
            int elsewhere = least(1);
            const int rings = colours * layout.rows;
            if (elsewhere == 1 &&
                rings - r - 1 - id % layout.rows > (layout.towers - 2) * layout.rows) {
                elsewhere += layout.steps;
            }
            for (int other = 0; other < layout.towers; ++other) {
                if (other != t) cost[colour][other] += elsewhere;
            }
        }
    }
    if (goal.stars >= 3 && !goal.ownTower.empty())
        return ThreeStarBound(layout, goal, cells, enough);
    // Least total over assignments of colours to distinct towers, with the
    // count of colours on their painted tower that the goal needs.
    const int needOwn = goal.ColoursOnOwnTowerNeeded();
    constexpr int kUnreachable = 1 << 28;
    const int masks = 1 << layout.towers;
    // best[mask][own]: colours 0..k-1 placed on the towers of mask.
    const size_t used = static_cast<size_t>(masks * (colours + 1));
    static thread_local std::array<int, kMaxAssignmentStates> bestSlots, nextSlots;
    int* best = bestSlots.data();
    int* next = nextSlots.data();
    std::fill(best, best + used, kUnreachable);
    best[0] = 0;
    for (int c = 0; c < colours; ++c) {
        std::fill(next, next + used, kUnreachable);
        for (int mask = 0; mask < masks; ++mask) {
            for (int own = 0; own <= c; ++own) {
                const int here = best[static_cast<size_t>(mask * (colours + 1) + own)];
                if (here >= kUnreachable) continue;
                for (int t = 0; t < layout.towers; ++t) {
                    if (mask & (1 << t)) continue;
                    const bool painted = goal.board->towerColor[static_cast<size_t>(t)] == c;
                    if (goal.stars >= 3 && !painted) continue;
                    int& slot = next[static_cast<size_t>((mask | (1 << t)) * (colours + 1) + own +
                                                         (painted ? 1 : 0))];
                    slot = std::min(slot, here + cost[c][t]);
                }
            }
        }
        std::swap(best, next);
    }
    int bound = kUnreachable;
    for (int mask = 0; mask < masks; ++mask) {
        for (int own = needOwn; own <= colours; ++own) {
            bound = std::min(bound, best[static_cast<size_t>(mask * (colours + 1) + own)]);
        }
    }
    return bound;
}

Board Decode(const Board& shape, const Layout& layout, const Cells& cells) {
    Board board = shape;
    for (int t = 0; t < layout.towers; ++t) {
        auto& tower = board.towers[static_cast<size_t>(t)];
        tower.clear();
        for (int r = 0; r < layout.rows; ++r) {
            const std::uint16_t cell = cells[static_cast<size_t>(t * layout.rows + r)];
            if (cell == 0) break;
            const int id = IdOf(cell);
            tower.push_back(
                {id / layout.rows, id % layout.rows, CounterOf(StepOf(cell), layout.steps)});
        }
    }
    return board;
}

bool GoalReached(const Board& shape, const Layout& layout, const Goal& goal, const Cells& cells) {
    const Board board = Decode(shape, layout, cells);
    return Stars(board) >= std::max(1, goal.stars);
}

// How a node's cells are packed: each cell in as few bits as its values
// need (ring ids and turning steps), all of them in one to seven words. A
// 5x3 board of quarter turns takes 12 bytes instead of a 32-byte array.
using Word = std::uint32_t;
constexpr int kWordBits = 32;

struct Packing {
    int cells = 0;
    int idBits = 0;
    int bits = 0;   // per cell
    int words = 1;  // per node

    Packing(const Layout& layout, int rings)
        : cells(layout.towers * layout.rows),
          idBits(std::bit_width(static_cast<unsigned>(rings))),
          bits(idBits + std::bit_width(static_cast<unsigned>(layout.steps - 1))),
          words(std::max(1, (cells * bits + kWordBits - 1) / kWordBits)) {}

    void Pack(const Cells& from, Word* into) const {
        std::fill(into, into + words, 0);
        for (int i = 0; i < cells; ++i) {
            const Word value = static_cast<Word>(IdOf(from[static_cast<size_t>(i)]) + 1) |
                               static_cast<Word>(StepOf(from[static_cast<size_t>(i)])) << idBits;
            const int at = i * bits, word = at / kWordBits, shift = at % kWordBits;
            into[word] |= value << shift;
            if (shift + bits > kWordBits) into[word + 1] |= value >> (kWordBits - shift);
        }
    }

    Cells Unpack(const Word* from) const {
        Cells out{};
        const Word mask = (Word{1} << bits) - 1;
        for (int i = 0; i < cells; ++i) {
            const int at = i * bits, word = at / kWordBits, shift = at % kWordBits;
            Word value = from[word] >> shift;
            if (shift + bits > kWordBits) value |= from[word + 1] << (kWordBits - shift);
            value &= mask;
            const auto id = static_cast<int>(value & ((Word{1} << idBits) - 1));
            const auto step = static_cast<int>(value >> idBits);
            out[static_cast<size_t>(i)] =
                id == 0 ? 0 : static_cast<std::uint16_t>(id | (step << kStepShift));
        }
        return out;
    }
};

// What a node knows besides its cells.
struct Node {
    std::uint32_t parent;
    std::uint16_t depth;
    std::uint8_t from, to;
    int closedAt = -1;  // the estimate it was last expanded at, -1 for none
};

constexpr std::uint32_t kNoParent = UINT32_MAX;

// Searches reach hundreds of thousands of nodes while a board is played:
// packed cells and the node beside them, in fixed blocks that are never
// copied as the store grows (a growing vector holds the old and the new
// copy at once).
class Nodes {
public:
    explicit Nodes(const Packing& packing) : packing_(packing) {}

    std::size_t size() const { return size_; }
    Node& operator[](std::uint32_t index) {
        return nodes_[index >> kBlockBits][index & kBlockMask];
    }
    const Node& operator[](std::uint32_t index) const {
        return nodes_[index >> kBlockBits][index & kBlockMask];
    }
    const Word* Key(std::uint32_t index) const {
        return &keys_[index >> kBlockBits][static_cast<size_t>(index & kBlockMask) *
                                           static_cast<size_t>(packing_.words)];
    }
    Cells CellsOf(std::uint32_t index) const { return packing_.Unpack(Key(index)); }
    bool SameCells(std::uint32_t a, std::uint32_t b) const {
        return std::equal(Key(a), Key(a) + packing_.words, Key(b));
    }
    int Words() const { return packing_.words; }

    void push_back(const Cells& cells, const Node& node) {
        if ((size_ >> kBlockBits) == nodes_.size()) {
            nodes_.push_back(std::make_unique<Node[]>(kBlock));
            keys_.push_back(std::make_unique<Word[]>(kBlock * static_cast<size_t>(packing_.words)));
        }
        const auto index = static_cast<std::uint32_t>(size_++);
        (*this)[index] = node;
        packing_.Pack(cells, &keys_[index >> kBlockBits][static_cast<size_t>(index & kBlockMask) *
                                                         static_cast<size_t>(packing_.words)]);
    }
    void pop_back() { --size_; }

private:
    static constexpr int kBlockBits = 14;
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;
    static constexpr std::uint32_t kBlockMask = kBlock - 1;
    Packing packing_;
    std::vector<std::unique_ptr<Node[]>> nodes_;
    std::vector<std::unique_ptr<Word[]>> keys_;
    std::size_t size_ = 0;
};

std::uint64_t HashOf(const Word* words, int count) {
    // Each word through a strong mixer: packed cells cluster badly under
    // simpler hashes.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < count; ++i) {
        hash ^= words[i];
        hash ^= hash >> 30;
        hash *= 0xbf58476d1ce4e5b9ull;
        hash ^= hash >> 27;
        hash *= 0x94d049bb133111ebull;
        hash ^= hash >> 31;
    }
    return hash;
}

// Node indices keyed by their cells, so each state is stored once. Open
// addressing with a fingerprint beside each index: most probes never touch
// the node store, whose random reads dominated a node-based set.
class StateSet {
public:
    // The index already stored for these cells, or `candidate` after storing it.
    std::uint32_t Insert(const Nodes& nodes, std::uint32_t candidate) {
        if ((count_ + 1) * 2 > slots_.size()) Grow(nodes);
        const std::uint64_t hash = HashOf(nodes.Key(candidate), nodes.Words());
        const auto fingerprint = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            if (slots_[at] == kEmpty) {
                slots_[at] = candidate;
                fingerprints_[at] = fingerprint;
                ++count_;
                return candidate;
            }
            if (fingerprints_[at] == fingerprint && nodes.SameCells(slots_[at], candidate)) {
                return slots_[at];
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    void Grow(const Nodes& nodes) {
        std::vector<std::uint32_t> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(old.size() * 2, 1 << 12), kEmpty);
        fingerprints_.assign(slots_.size(), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t index : old) {
            if (index == kEmpty) continue;
            const std::uint64_t hash = HashOf(nodes.Key(index), nodes.Words());
            std::size_t at = hash & mask;
            while (slots_[at] != kEmpty) at = (at + 1) & mask;
            slots_[at] = index;
            fingerprints_[at] = static_cast<std::uint32_t>(hash >> 32);
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> fingerprints_;
    std::size_t count_ = 0;
};

std::vector<Move> PathTo(const Nodes& nodes, std::uint32_t index) {
    std::vector<Move> moves;
    for (; nodes[index].parent != kNoParent; index = nodes[index].parent) {
        moves.push_back({nodes[index].from, nodes[index].to});
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
}

struct Open {
    int f;
    int negativeDepth;
    std::uint32_t node;
    bool operator>(const Open& other) const {
        return std::tie(f, negativeDepth, node) >
               std::tie(other.f, other.negativeDepth, other.node);
    }
};

}  // namespace

// The search's whole state, so it can stop after any number of states and
// go on later: A* when `informed`, breadth-first otherwise.
struct Search::State {
    Board board;
    Layout layout;
    Goal goal;
    bool informed = true;
    int weight = 1;
    std::size_t stateLimit = 0;
    Nodes nodes;
    StateSet seen;
    std::priority_queue<Open, std::vector<Open>, std::greater<>>
        open;  // the deepest first among equals
    std::deque<std::uint32_t> fifo;

    State(const Board& start, int stars, std::size_t limit, bool useBound, int boundWeight)
        : board(start),
          layout{static_cast<int>(start.towers.size()), start.rows, StepsPerTurn(start)},
          goal{&board, std::clamp(stars, 1, 3), {}},
          informed(useBound),
          weight(boundWeight),
          stateLimit(limit),
          nodes(Packing(layout, start.numberOfColors * start.rows)) {
        if (goal.stars < 3) return;
        std::vector<int> own(static_cast<size_t>(board.numberOfColors), -1);
        for (size_t t = 0; t < board.towerColor.size(); ++t) {
            const int colour = board.towerColor[t];
            if (colour < 0) continue;
            if (own[static_cast<size_t>(colour)] != -1) return;  // painted twice: either may do
            own[static_cast<size_t>(colour)] = static_cast<int>(t);
        }
        if (std::find(own.begin(), own.end(), -1) == own.end()) goal.ownTower = std::move(own);
    }

    // `at most` : beyond it the estimate may come out lower than it is, never higher.
    int Estimate(int depth, const Cells& cells, int atMost = INT_MAX) const {
        const int enough = weight == 1 && atMost != INT_MAX ? atMost - depth : INT_MAX;
        return depth + weight * LowerBound(layout, goal, cells, enough);
    }

    bool Empty() const { return informed ? open.empty() : fifo.empty(); }

    // One state expanded; true when the search is over.
    bool Step(Result& result);
};

bool Search::State::Step(Result& result) {
    if (Empty()) return true;
    std::uint32_t index;
    int f = 0;
    if (informed) {
        index = open.top().node;
        f = open.top().f;
        const int depthThen = -open.top().negativeDepth;
        open.pop();
        // Stale: a shorter path came later, or the state was expanded at this estimate already.
        if (depthThen != nodes[index].depth || nodes[index].closedAt >= f) return false;
    } else {
        index = fifo.front();
        fifo.pop_front();
    }
    nodes[index].closedAt = f;
    ++result.statesExplored;

    // Every ring settled is a solved board; only two stars need a count.
    const bool settledEverywhere = !informed || weight != 1 || f == nodes[index].depth;
    const Cells cells = nodes.CellsOf(index);
    if (settledEverywhere && GoalReached(board, layout, goal, cells)) {
        result.found = true;
        result.moves = PathTo(nodes, index);
        return true;
    }
    if (nodes.size() >= stateLimit) {
        result.gaveUp = true;
        return true;
    }

    // Only the successors that keep the estimate are stored (partial
    // expansion): in a search whose estimates rise in whole turns most
    // successors lie beyond the current estimate and would only fill memory.
    // The state comes back with the least estimate it held back.
    const int depth = nodes[index].depth;
    int heldBack = INT_MAX;
    int heights[kMaxCells];
    for (int t = 0; t < layout.towers; ++t) heights[t] = Height(layout, cells, t);
    for (int from = 0; from < layout.towers; ++from) {
        if (heights[from] == 0) continue;
        const size_t top = static_cast<size_t>(from * layout.rows + heights[from] - 1);
        const std::uint16_t ring = cells[top];
        const int step = (StepOf(ring) + 1) % layout.steps;
        const auto turned =
            static_cast<std::uint16_t>((ring & ((1 << kStepShift) - 1)) | (step << kStepShift));
        for (int to = 0; to < layout.towers; ++to) {
            if (to == from || heights[to] == layout.rows) continue;
            Cells next = cells;
            next[top] = 0;
            next[static_cast<size_t>(to * layout.rows + heights[to])] = turned;
            int estimate = 0;
            if (informed) {
                // Never below the parent's estimate: the bound less one per move stays a bound.
                estimate = std::max(f, Estimate(depth + 1, next, f));
                if (estimate > f) {
                    heldBack = std::min(heldBack, estimate);
                    continue;
                }
            }
            nodes.push_back(next, {index, static_cast<std::uint16_t>(depth + 1),
                                   static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)});
            const auto candidate = static_cast<std::uint32_t>(nodes.size() - 1);
            const std::uint32_t known = seen.Insert(nodes, candidate);
            if (known != candidate) {
                nodes.pop_back();
                // Known already. The bound is not consistent, so a shorter
                // path can reach a state already expanded: it is opened again.
                if (informed && nodes[known].depth > depth + 1) {
                    nodes[known].parent = index;
                    nodes[known].depth = static_cast<std::uint16_t>(depth + 1);
                    nodes[known].from = static_cast<std::uint8_t>(from);
                    nodes[known].to = static_cast<std::uint8_t>(to);
                    nodes[known].closedAt = -1;
                    open.push({estimate, -(depth + 1), known});
                }
                continue;
            }
            if (informed) {
                open.push({estimate, -(depth + 1), candidate});
            } else {
                fifo.push_back(candidate);
            }
        }
    }
    if (heldBack != INT_MAX) open.push({heldBack, -depth, index});
    return Empty();
}

Search::Search(const Board& board, int stars, std::size_t stateLimit, bool informed, int weight) {
    finished_ = true;
    if (Validate(board) || board.mechanics < 0 || board.mechanics > 1) return;
    const int clamped = std::clamp(stars, 1, 3);
    if (clamped >= 2) {
        // Every colour the goal needs on its own tower must have one.
        int painted = 0;
        for (int colour : board.towerColor) painted += colour >= 0 ? 1 : 0;
        if (painted < Goal{&board, clamped, {}}.ColoursOnOwnTowerNeeded()) return;
    }
    state_ = std::make_unique<State>(board, clamped, stateLimit, informed, std::max(1, weight));
    State& state = *state_;
    const Cells start = Encode(board);
    state.nodes.push_back(start, {kNoParent, 0, 0, 0});
    state.seen.Insert(state.nodes, 0);
    if (informed) {
        state.open.push({state.Estimate(0, start), 0, 0});
    } else {
        state.fifo.push_back(0);
    }
    finished_ = false;
}

Search::~Search() = default;
Search::Search(Search&&) noexcept = default;
Search& Search::operator=(Search&&) noexcept = default;

bool Search::Run(std::size_t states) {
    for (std::size_t i = 0; i < states && !finished_; ++i) {
        finished_ = state_->Step(result_);
    }
    if (finished_) state_.reset();  // the result is all that is left to read
    return finished_;
}

namespace {

Result RunToEnd(Search search) {
    while (!search.Run(1 << 16)) {
    }
    return search.Outcome();
}

}  // namespace

// The rules themselves are the real solver's (found by argument lookup).

Result Solve(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit));
}

Result SolveAnyhow(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit, true, 8));
}

Result SolveExhaustively(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit, false));
}

}  // namespace Kelvaro::SolverBaseline
