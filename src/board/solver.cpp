#include "board/solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <tuple>
#include <queue>
#include <system_error>
#include <thread>

namespace Kelvaro::Solver {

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

// A per-colour pattern table: the fewest moves of one colour's rings that
// bring them complete and home onto one tower, whatever the other rings do.
// The other rings are blanks that move for free, so the table sees only the
// tower heights, where the colour's rings stand and how they are turned.
// Every real move moves one ring of one colour, so the tables of different
// colours add up to a bound. Towers are alike, so one table (for tower 0)
// serves every goal tower by swapping that tower with tower 0.
// Built once per board shape by a breadth-first search backwards from the
// goal (0-1: blank moves cost nothing), in slices so it can be spread out.
class PatternTable {
public:
    static constexpr std::size_t kMostEntries = std::size_t{1} << 24;

    PatternTable(int towers, int rows, int rings, int steps)
        : towers_(towers), rows_(rows), rings_(rings), steps_(steps) {
        int codes = 1;
        for (int t = 0; t < towers; ++t) codes *= rows + 1;
        heightIndex_.assign(static_cast<size_t>(codes), -1);
        for (int code = 0; code < codes; ++code) {
            std::array<std::int8_t, kMaxTowers> h{};
            int sum = 0;
            for (int t = 0, rest = code; t < towers; ++t, rest /= rows + 1) {
                h[static_cast<size_t>(t)] = static_cast<std::int8_t>(rest % (rows + 1));
                sum += rest % (rows + 1);
            }
            if (sum != rings) continue;
            heightIndex_[static_cast<size_t>(code)] = static_cast<int>(heights_.size());
            heights_.push_back(h);
        }
        positions_ = 1;
        turns_ = 1;
        for (int s = 0; s < rows; ++s) {
            positions_ *= static_cast<std::size_t>(rings);
            turns_ *= static_cast<std::size_t>(steps);
        }
        entries_ = heights_.size() * positions_ * turns_;
    }

    bool Fits() const { return entries_ > 0 && entries_ <= kMostEntries; }
    bool Ready() const { return ready_.load(std::memory_order_acquire); }
    std::size_t Bytes() const { return entries_; }

    // Goes on with the build for about `work` table states; true once built.
    bool Advance(std::size_t work) {
        std::lock_guard lock(building_);
        if (Ready()) return true;
        if (distance_.empty()) Seed();
        for (std::size_t done = 0; done < work && !queue_.empty(); ++done) {
            const std::uint32_t at = queue_.front();
            queue_.pop_front();
            Expand(at);
        }
        if (!queue_.empty()) return false;
        std::deque<std::uint32_t>().swap(queue_);
        ready_.store(true, std::memory_order_release);
        return true;
    }

    // The table's moves for the colour whose rings have ids [first, first +
    // rows) to end on `goal`; `where[id]` is each ring's cell, `height` each
    // tower's height.
    int Cost(const int* height, const int* where, const std::uint8_t* step, int first,
             int goal) const {
        auto swapped = [goal](int t) { return t == goal ? 0 : t == 0 ? goal : t; };
        int h[kMaxTowers];
        for (int t = 0; t < towers_; ++t) h[swapped(t)] = height[t];
        int code = 0, base[kMaxTowers];
        for (int t = towers_ - 1; t >= 0; --t) code = code * (rows_ + 1) + h[t];
        for (int t = 0, sum = 0; t < towers_; sum += h[t], ++t) base[t] = sum;
        std::size_t position = 0, turn = 0;
        for (int s = rows_ - 1; s >= 0; --s) {
            const int cell = where[first + s];
            position = position * static_cast<size_t>(rings_) +
                       static_cast<size_t>(base[swapped(cell / rows_)] + cell % rows_);
            turn = turn * static_cast<size_t>(steps_) + step[first + s];
        }
        const auto index =
            (static_cast<size_t>(heightIndex_[static_cast<size_t>(code)]) * positions_ + position) *
                turns_ +
            turn;
        return distance_[index];
    }

private:
    static constexpr std::uint8_t kUnknown = 255;

    struct Decoded {
        std::array<std::int8_t, kMaxTowers> height;
        std::array<std::int8_t, 8> tower, row, turn;  // per slice
    };

    std::uint32_t IndexOf(const Decoded& d) const {
        int code = 0, base[kMaxTowers];
        for (int t = towers_ - 1; t >= 0; --t)
            code = code * (rows_ + 1) + d.height[static_cast<size_t>(t)];
        for (int t = 0, sum = 0; t < towers_; sum += d.height[static_cast<size_t>(t)], ++t)
            base[t] = sum;
        std::size_t position = 0, turn = 0;
        for (int s = rows_ - 1; s >= 0; --s) {
            const auto k = static_cast<size_t>(s);
            position = position * static_cast<size_t>(rings_) +
                       static_cast<size_t>(base[d.tower[k]] + d.row[k]);
            turn = turn * static_cast<size_t>(steps_) + static_cast<size_t>(d.turn[k]);
        }
        return static_cast<std::uint32_t>(
            (static_cast<size_t>(heightIndex_[static_cast<size_t>(code)]) * positions_ + position) *
                turns_ +
            turn);
    }

    Decoded Decode(std::uint32_t index) const {
        Decoded d{};
        std::size_t turn = index % turns_;
        std::size_t position = (index / turns_) % positions_;
        d.height = heights_[index / turns_ / positions_];
        int towerOfRank[kMaxCells], rowOfRank[kMaxCells];
        for (int t = 0, rank = 0; t < towers_; ++t) {
            for (int r = 0; r < d.height[static_cast<size_t>(t)]; ++r, ++rank) {
                towerOfRank[rank] = t;
                rowOfRank[rank] = r;
            }
        }
        for (int s = 0; s < rows_; ++s) {
            const auto k = static_cast<size_t>(s);
            const auto rank = static_cast<int>(position % static_cast<size_t>(rings_));
            position /= static_cast<size_t>(rings_);
            d.tower[k] = static_cast<std::int8_t>(towerOfRank[rank]);
            d.row[k] = static_cast<std::int8_t>(rowOfRank[rank]);
            d.turn[k] = static_cast<std::int8_t>(turn % static_cast<size_t>(steps_));
            turn /= static_cast<size_t>(steps_);
        }
        return d;
    }

    void Seed() {
        distance_.assign(entries_, kUnknown);
        for (const auto& h : heights_) {
            if (h[0] != rows_) continue;
            Decoded d{};
            d.height = h;
            for (int s = 0; s < rows_; ++s) {
                d.tower[static_cast<size_t>(s)] = 0;
                d.row[static_cast<size_t>(s)] = static_cast<std::int8_t>(s);
            }
            const std::uint32_t index = IndexOf(d);
            distance_[index] = 0;
            queue_.push_back(index);
        }
    }

    // Predecessors of a state: the move that led here, taken back (the top
    // ring of b returns to a, a step less turned).
    void Expand(std::uint32_t at) {
        const Decoded d = Decode(at);
        const int here = distance_[at];
        int sliceAt[kMaxTowers][8];
        for (int t = 0; t < towers_; ++t) std::fill(sliceAt[t], sliceAt[t] + rows_, -1);
        for (int s = 0; s < rows_; ++s)
            sliceAt[d.tower[static_cast<size_t>(s)]][d.row[static_cast<size_t>(s)]] = s;
        for (int b = 0; b < towers_; ++b) {
            const int hb = d.height[static_cast<size_t>(b)];
            if (hb == 0) continue;
            const int slice = sliceAt[b][hb - 1];
            for (int a = 0; a < towers_; ++a) {
                if (a == b || d.height[static_cast<size_t>(a)] == rows_) continue;
                Decoded back = d;
                back.height[static_cast<size_t>(b)] = static_cast<std::int8_t>(hb - 1);
                back.height[static_cast<size_t>(a)] =
                    static_cast<std::int8_t>(d.height[static_cast<size_t>(a)] + 1);
                if (slice >= 0) {
                    const auto k = static_cast<size_t>(slice);
                    back.tower[k] = static_cast<std::int8_t>(a);
                    back.row[k] = d.height[static_cast<size_t>(a)];
                    back.turn[k] = static_cast<std::int8_t>((d.turn[k] + steps_ - 1) % steps_);
                }
                const std::uint32_t index = IndexOf(back);
                const int cost = here + (slice >= 0 ? 1 : 0);
                if (distance_[index] <= cost) continue;
                distance_[index] = static_cast<std::uint8_t>(std::min(cost, kUnknown - 1));
                if (slice >= 0) {
                    queue_.push_back(index);
                } else {
                    queue_.push_front(index);
                }
            }
        }
    }

    int towers_, rows_, rings_, steps_;
    std::vector<int> heightIndex_;
    std::vector<std::array<std::int8_t, kMaxTowers>> heights_;
    std::size_t positions_ = 1, turns_ = 1, entries_ = 0;
    std::vector<std::uint8_t> distance_;
    std::deque<std::uint32_t> queue_;
    std::mutex building_;
    std::atomic<bool> ready_{false};
};

// States a best-first search stores (about 53 bytes each) before it turns
// depth-first. Where a full turn takes four moves or more the bound rises
// in large steps and leaves wide plateaus that fill memory to no end:
// depth-first soon. With half turns it rises often, and best-first, which
// never searches a position twice, finishes most shipped deals within the
// larger store: kept under 2^19 states, so the index of states stays at
// 2^20 slots and the whole search under 32 MiB.
std::size_t StoredStatesBeforeDepthFirst(const Layout& layout) {
    return layout.steps >= 4 ? 50'000 : 450'000;
}

// Steps a depth-first round takes before it first starts again.
constexpr std::size_t kFirstRoundBudget = 20'000;

// The depth-first search's table of states met, at its largest.
constexpr std::size_t kTranspositionBytes = std::size_t{16} << 20;
// Each walker's table of the states it met in one batch.
constexpr std::size_t kWalkerTableBytes = std::size_t{64} << 10;

// With more colours than this a colour's table sees too little of the board
// (its free blanks carry nearly all the room the colours fight over): for
// three stars on five towers and four colours it changed 0.5% of the
// states a search explores and cost more time than it saved, besides its
// build (0.37 s for quarter turns) and memory. One and two stars, whose
// goals leave towers open, still gain much from it.
constexpr int kMostColoursForThreeStarTable = 3;

// How many table entries a build takes in the time of one search state.
constexpr std::size_t kTableEntriesPerState = 16;

// Tables live for the process, the last few shapes kept: a player meets
// the same shape level after level.
std::shared_ptr<PatternTable> TableFor(const Layout& layout, int rings) {
    static std::mutex guard;
    static std::vector<std::pair<std::array<int, 4>, std::shared_ptr<PatternTable>>> kept;
    constexpr size_t kKept = 3;
    const std::array<int, 4> key{layout.towers, layout.rows, rings, layout.steps};
    std::lock_guard lock(guard);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].first != key) continue;
        auto found = kept[i];
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        kept.push_back(found);
        return found.second;
    }
    if (layout.rows > 8) return nullptr;
    auto table = std::make_shared<PatternTable>(layout.towers, layout.rows, rings, layout.steps);
    if (!table->Fits()) return nullptr;
    kept.emplace_back(key, table);
    if (kept.size() > kKept) kept.erase(kept.begin());
    return table;
}

// What the search needs to know of a goal: which towers count as a colour's
// own (painted) tower, and how many colours must stand on theirs.
struct Goal {
    const Board* board;
    int stars;
    // For three stars, each colour's one painted tower; empty when some
    // colour has none or several.
    std::vector<int> ownTower;
    // Per-colour least moves, once built; null before or where too large.
    const PatternTable* table = nullptr;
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
// The per-colour pattern tables' sum (see LowerBound) is taken where it
// says more. Past `enough` only the plain counts are returned: still a
// bound, and the caller needs no more.
int ThreeStarBound(const Layout& layout, const Goal& goal, const Cells& cells, int enough) {
    constexpr int kMaxRings = kMaxCells;
    const int rows = layout.rows;
    const int rings = goal.board->numberOfColors * rows;
    int total = 0;
    int perColour[kMaxRings] = {};
    // For the pattern table: tower heights, each ring's cell and turn.
    int height[kMaxTowers], where[kMaxRings];
    std::uint8_t turned[kMaxRings];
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
        height[t] = 0;
        for (int r = 0; r < rows; ++r) {
            const std::uint16_t cell = cells[static_cast<size_t>(t * rows + r)];
            if (cell == 0) break;
            const int id = IdOf(cell);
            const int colour = id / rows;
            const int step = StepOf(cell);
            where[id] = t * rows + r;
            turned[id] = static_cast<std::uint8_t>(step);
            height[t] = r + 1;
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
            perColour[colour] += needed;
            direct[id] = needed == 1;
        }
    }
    // Past what the caller needs already: the table's memory reads spared.
    if (total > enough) return total;
    // The pattern table's count for each colour where it says more.
    int bound = total;
    if (goal.table != nullptr) {
        int sum = 0;
        for (int c = 0; c < goal.board->numberOfColors; ++c) {
            sum += std::max(perColour[c], goal.table->Cost(height, where, turned, c * rows,
                                                           goal.ownTower[static_cast<size_t>(c)]));
        }
        bound = std::max(bound, sum);
    }
    if (bound > enough) return bound;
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
        // A one-move ring on a cycle is what makes it a cycle only where the
        // cycle comes in through its landing (a slice below, a wrong ring
        // leaving) and goes on through its leaving (a ring below, a colour
        // waiting for its tower): given a first move elsewhere, the cycle
        // would pass from its landing on. Those rings are the cycle's charge:
        // one of them at least takes a whole extra turn. Every cycle counts
        // once its charge shares no ring with an earlier one's, so the
        // others' one-move rings stay and can close further cycles.
        auto charge = [&](int ring, int in, int out) {
            const bool inByLeaving = above[ring] >= 0 && in == first(above[ring]);
            bool outByLanding = ring % rows + 1 < rows && out == last(ring + 1);
            return !inByLeaving && !outByLanding;
        };
        // The cycle with the fewest rings charged, then the shortest, by
        // breadth-first search from each one-move ring's event.
        int bestCount = INT32_MAX, bestLength = INT32_MAX;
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
            // The cycle's events in order, start first.
            int cycle[2 * kMaxRings];
            int length = 0;
            for (int at = closing; at != start; at = parent[at]) cycle[length++] = at;
            cycle[length++] = start;
            std::reverse(cycle, cycle + length);
            std::uint32_t onCycle = 0, charged = 0;
            for (int i = 0; i < length; ++i) {
                const int at = cycle[i];
                if ((at & 1) != 0 || !direct[at / 2]) continue;
                onCycle |= 1u << (at / 2);
                if (charge(at / 2, cycle[(i + length - 1) % length], cycle[(i + 1) % length]))
                    charged |= 1u << (at / 2);
            }
            // Every cycle holds a charged ring where the orderings are sound;
            // should one not, all its one-move rings answer for it.
            if (charged == 0) charged = onCycle;
            const int count = std::popcount(charged);
            if (count < bestCount || (count == bestCount && length < bestLength)) {
                bestCount = count;
                bestLength = length;
                bestRings = charged;
            }
        }
        if (bestRings == 0) break;
        ++cycles;
        // Past what the caller needs: the other cycles spared.
        if (total + cycles * layout.steps > enough) break;
        for (std::uint32_t each = bestRings; each != 0; each &= each - 1)
            direct[std::countr_zero(each)] = false;
    }
    return std::max(bound, total + cycles * layout.steps);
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
    if (goal.stars >= 3 && !goal.ownTower.empty())
        return ThreeStarBound(layout, goal, cells, enough);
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
    if (goal.table != nullptr) {
        // The table's count for each colour and tower where it says more.
        int height[kMaxTowers], where[kMaxCells];
        std::uint8_t step[kMaxCells];
        for (int t = 0; t < layout.towers; ++t) {
            height[t] = Height(layout, cells, t);
            for (int r = 0; r < height[t]; ++r) {
                const std::uint16_t cell = cells[static_cast<size_t>(t * layout.rows + r)];
                where[IdOf(cell)] = t * layout.rows + r;
                step[IdOf(cell)] = static_cast<std::uint8_t>(StepOf(cell));
            }
        }
        for (int c = 0; c < colours; ++c) {
            for (int t = 0; t < layout.towers; ++t) {
                cost[c][t] =
                    std::max(cost[c][t], goal.table->Cost(height, where, step, c * layout.rows, t));
            }
        }
    }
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

// Keys are a few words: compared in place, not through a library call.
bool SameWords(const std::uint32_t* a, const std::uint32_t* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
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

    // One cell of a packed key changed in place: a move changes two.
    void Set(Word* key, int cell, std::uint16_t to) const {
        const Word value =
            to == 0 ? 0 : static_cast<Word>(IdOf(to) + 1) | static_cast<Word>(StepOf(to)) << idBits;
        const Word mask = (Word{1} << bits) - 1;
        const int at = cell * bits, word = at / kWordBits, shift = at % kWordBits;
        key[word] = (key[word] & ~(mask << shift)) | (value << shift);
        if (shift + bits > kWordBits) {
            const int spill = kWordBits - shift;
            key[word + 1] = (key[word + 1] & ~(mask >> spill)) | (value >> spill);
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
        return SameWords(Key(a), Key(b), packing_.words);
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

// States already searched in this round of the depth-first search, with the
// fewest moves they were reached in: reached again in as many or more, they
// cannot lead anywhere new. Bounded: it grows to its cap and then replaces
// the entry reached deepest among a few, which only costs repeated work
// (emptied, it only costs more). Each entry is its key and one word for the
// depth and the round, side by side, so a probe reads one cache line, not three.
class Transpositions {
public:
    Transpositions(int words, std::size_t capBytes) : words_(words), stride_(words + 1) {
        const std::size_t perEntry = static_cast<std::size_t>(stride_) * sizeof(Word);
        while ((most_ * 2) * perEntry <= capBytes) most_ *= 2;
        Resize(std::min<std::size_t>(std::size_t{1} << 12, most_));
    }

    std::size_t Bytes() const { return entries_.capacity() * sizeof(Word); }

    // Where a key with this hash is looked for, asked for ahead of the look.
    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(At(hash & (size_ - 1))); }

    // True when the state was met this round in `depth` moves or fewer;
    // changes nothing.
    bool MetWithin(const Word* key, int depth, std::uint16_t round) const {
        return MetWithin(key, HashOf(key, words_), depth, round);
    }
    bool MetWithin(const Word* key, std::uint64_t hash, int depth, std::uint16_t round) const {
        const std::size_t mask = size_ - 1;
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            const Word* entry = At((hash + probe) & mask);
            const Word tag = entry[words_];
            if (RoundOf(tag) == round && DepthOf(tag) <= depth && SameWords(key, entry, words_))
                return true;
        }
        return false;
    }

    // True when the state was met this round in `depth` moves or fewer;
    // otherwise remembers it at `depth`.
    bool SeenWithin(const Word* key, int depth, std::uint16_t round) {
        if (count_ * 2 > size_ && size_ < most_) Grow();
        const std::uint64_t hash = HashOf(key, words_);
        const std::size_t mask = size_ - 1;
        Word* victim = nullptr;
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            Word* entry = At((hash + probe) & mask);
            const Word tag = entry[words_];
            if (RoundOf(tag) != round) {
                if (victim == nullptr || RoundOf(victim[words_]) == round) victim = entry;
                continue;
            }
            if (SameWords(key, entry, words_)) {
                if (DepthOf(tag) <= depth) return true;
                entry[words_] = Tag(depth, round);
                return false;
            }
            if (victim == nullptr ||
                (RoundOf(victim[words_]) == round && DepthOf(tag) > DepthOf(victim[words_])))
                victim = entry;
        }
        if (RoundOf(victim[words_]) != round) ++count_;
        std::copy(key, key + words_, victim);
        victim[words_] = Tag(depth, round);
        return false;
    }

    // What this table met in round `from`, into `into` as met in round `as`.
    void MergeInto(Transpositions& into, std::uint16_t from, std::uint16_t as) const {
        for (std::size_t slot = 0; slot < size_; ++slot) {
            const Word* entry = At(slot);
            if (RoundOf(entry[words_]) == from) into.SeenWithin(entry, DepthOf(entry[words_]), as);
        }
    }

private:
    static constexpr std::size_t kProbes = 8;

    static Word Tag(int depth, std::uint16_t round) {
        return static_cast<Word>(depth) | static_cast<Word>(round) << 16;
    }
    static int DepthOf(Word tag) { return static_cast<int>(tag & 0xffff); }
    static std::uint16_t RoundOf(Word tag) { return static_cast<std::uint16_t>(tag >> 16); }

    Word* At(std::size_t slot) { return &entries_[slot * static_cast<size_t>(stride_)]; }
    const Word* At(std::size_t slot) const {
        return &entries_[slot * static_cast<size_t>(stride_)];
    }

    void Resize(std::size_t size) {
        size_ = size;
        // Round 0 is never used: every slot starts free.
        entries_.assign(size * static_cast<size_t>(stride_), 0);
        count_ = 0;
    }

    void Grow() {
        std::vector<Word> old = std::move(entries_);
        const std::size_t oldSize = size_;
        Resize(size_ * 2);
        for (std::size_t i = 0; i < oldSize; ++i) {
            const Word* entry = &old[i * static_cast<size_t>(stride_)];
            const Word tag = entry[words_];
            if (RoundOf(tag) != 0) SeenWithin(entry, DepthOf(tag), RoundOf(tag));
        }
    }

    int words_, stride_;
    std::size_t most_ = 1;
    std::size_t size_ = 0, count_ = 0;
    std::vector<Word> entries_;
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
        // The newest first among equals: on a plateau of equal estimates the
        // search dives instead of widening.
        return std::tie(f, negativeDepth, other.node) >
               std::tie(other.f, other.negativeDepth, node);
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
    // Built before the search starts, so every estimate uses it.
    std::shared_ptr<PatternTable> table;
    bool started = false;

    // The optimal search is depth-first (iterative deepening on the
    // estimate): its memory is the path and a bounded table of states met,
    // where a best-first search would store every state it reaches. Rounds
    // raise the limit to the least estimate the last one cut off.
    using Key = std::array<Word, 8>;
    // A move from a frame: its cells are the frame's with two changed.
    struct Child {
        int estimate;  // moves to go, at least
        std::uint8_t from, to;
        std::uint8_t top, landing;  // the cells the ring leaves and takes
        std::uint16_t turned;       // the ring as it lands
        int order = 0;              // among equal estimates, the lowest first
        Key key;
        std::uint64_t hash = 0;
        Cells After(const Cells& before) const {
            Cells after = before;
            after[top] = 0;
            after[landing] = turned;
            return after;
        }
    };
    struct Frame {
        Cells cells;
        Key key{};
        int depth = 0, estimate = 0;
        std::uint8_t from = 0, to = 0;
        bool expanded = false;
        int next = 0;
        std::vector<Child> children;
    };
    // Best-first while its states fit, then depth-first from the estimate
    // it had reached: best-first never searches a position twice, which
    // wins where the bound rises often; depth-first holds only a bounded
    // table, and its walkers get off the plateaus best-first fills memory with.
    bool canGoDeep = false;
    bool depthFirst = false;
    void GoDeep(int from);
    void SetAside() {
        // The table only spares repeated work: a waiting search gives its
        // memory back and builds it again once it runs.
        if (depthFirst) {
            met = std::make_unique<Transpositions>(packing.words, kTranspositionBytes);
            return;
        }
        // Every open position is at least the least estimate still queued
        // from the goal, so the optimum is too.
        if (canGoDeep && !open.empty()) GoDeep(open.top().f);
    }
    int limit = 0, nextLimit = INT_MAX;
    std::uint16_t round = 0;
    // Several walkers, each trying the moves in its own order and all
    // sharing the table: on a plateau of equal estimates one order can walk
    // far into dead ends where another finds the way at once, and a round
    // searched to its end is shared out among them. Whoever finds a
    // solution within the limit has found an optimal one. They go in
    // batches of a couple of thousand steps each: within a batch a walker sees the
    // table as it stood at the batch's start and what it met itself; at the
    // batch's end what each met goes into the table, walker by walker, and
    // the lowest walker's solution, if any, is the answer. So the walkers
    // can run on threads of their own and the search still makes the same
    // moves, step for step, as it does on one thread.
    static constexpr int kWalkers = 4;
    static constexpr std::size_t kBatchSteps = 2048;
    struct Walker {
        std::vector<Frame> path;
        std::unique_ptr<Transpositions> met;  // what it met this batch
        std::size_t steps = 0, expanded = 0;  // this batch
        int nextLimit = INT_MAX;
        bool found = false;
        std::vector<Move> moves;
        bool BatchOver() const { return steps >= kBatchSteps || found || path.empty(); }
    };
    Walker walkers[kWalkers];
    int batchWalker = 0;  // on one thread: the walker whose batch runs now
    std::uint16_t batch = 1;
    bool onThreads = false;
    // Runs walker `w` for up to `most` steps of its batch; the steps taken.
    std::size_t RunWalker(int w, std::size_t most);
    void WalkerStep(int w);
    // The batch's end; true when the search is over.
    bool EndBatch(Result& result);
    // Up to about `most` depth-first steps (`used` of them); true when the search is over.
    bool DeepRun(Result& result, std::size_t most, std::size_t& used);
    // A round that runs long starts again at the same limit with new
    // orders (a fresh table: what the walkers left half done proves
    // nothing), each time given eight times as long, so a round that must
    // be searched to its end still is, and the attempts it abandons cost
    // at most a seventh of the last.
    int restarts = 0;
    std::size_t roundBudget = kFirstRoundBudget, roundSpent = 0;
    std::unique_ptr<Transpositions> met;
    Packing packing;
    // A walker's order among moves of equal estimate: the moves as made,
    // the other way round, or shuffled by a hash of the state it leads to.
    int OrderOf(int walker, const Cells& cells, int made) const {
        if (restarts == 0 && walker == 0) return made;
        if (restarts == 0 && walker == 1) return -made;
        std::uint64_t hash =
            0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(walker + 1 + kWalkers * restarts);
        for (std::uint16_t cell : cells) hash = (hash ^ cell) * 0x100000001b3ull;
        return static_cast<int>(hash >> 40);
    }
    void BeginRound(int newLimit);

    State(const Board& start, int stars, std::size_t limit, bool useBound, int boundWeight)
        : board(start),
          layout{static_cast<int>(start.towers.size()), start.rows, StepsPerTurn(start)},
          goal{&board, std::clamp(stars, 1, 3), {}},
          informed(useBound),
          weight(boundWeight),
          stateLimit(limit),
          nodes(Packing(layout, start.numberOfColors * start.rows)),
          packing(layout, start.numberOfColors * start.rows) {
        canGoDeep = informed && weight == 1;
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
    void Start();
};

void Search::State::BeginRound(int newLimit) {
    if (newLimit != limit) roundBudget = kFirstRoundBudget;
    roundSpent = 0;
    limit = newLimit;
    nextLimit = INT_MAX;
    ++round;
    Frame root;
    root.cells = Encode(board);
    root.estimate = LowerBound(layout, goal, root.cells);
    packing.Pack(root.cells, root.key.data());
    met->SeenWithin(root.key.data(), 0, round);
    for (Walker& walker : walkers) {
        walker.path.clear();
        walker.path.reserve(64);
        walker.path.push_back(root);
    }
}

void Search::State::WalkerStep(int w) {
    Walker& walker = walkers[w];
    std::vector<Frame>& path = walker.path;
    Frame& frame = path.back();
    if (!frame.expanded) {
        frame.expanded = true;
        ++walker.expanded;
        if (path.size() == 1 && frame.estimate == 0 &&
            GoalReached(board, layout, goal, frame.cells)) {
            walker.found = true;
            walker.moves.clear();
            return;
        }
        int heights[kMaxCells];
        for (int t = 0; t < layout.towers; ++t) heights[t] = Height(layout, frame.cells, t);
        // Every move's position first, its place in the table asked for at
        // once, so the table's memory arrives while bounds are counted.
        frame.children.clear();
        for (int from = 0; from < layout.towers; ++from) {
            if (heights[from] == 0) continue;
            const int top = from * layout.rows + heights[from] - 1;
            const std::uint16_t ring = frame.cells[static_cast<size_t>(top)];
            const int step = (StepOf(ring) + 1) % layout.steps;
            const auto turned =
                static_cast<std::uint16_t>((ring & ((1 << kStepShift) - 1)) | (step << kStepShift));
            for (int to = 0; to < layout.towers; ++to) {
                if (to == from || heights[to] == layout.rows) continue;
                const int landing = to * layout.rows + heights[to];
                Child child{0,
                            static_cast<std::uint8_t>(from),
                            static_cast<std::uint8_t>(to),
                            static_cast<std::uint8_t>(top),
                            static_cast<std::uint8_t>(landing),
                            turned,
                            0,
                            frame.key,
                            0};
                packing.Set(child.key.data(), top, 0);
                packing.Set(child.key.data(), landing, turned);
                child.hash = HashOf(child.key.data(), packing.words);
                met->Prefetch(child.hash);
                frame.children.push_back(child);
            }
        }
        std::size_t kept = 0;
        for (Child& child : frame.children) {
            // Met already as near the start: searched there, so its
            // bound is not needed here.
            if (met->MetWithin(child.key.data(), child.hash, frame.depth + 1, round) ||
                walker.met->MetWithin(child.key.data(), child.hash, frame.depth + 1, batch))
                continue;
            const int room = limit - frame.depth - 1;
            const Cells cells = child.After(frame.cells);
            // Never below the parent's less one: that stays a bound.
            child.estimate = std::max(frame.estimate - 1, LowerBound(layout, goal, cells, room));
            if (child.estimate > room) {
                walker.nextLimit = std::min(walker.nextLimit, frame.depth + 1 + child.estimate);
                continue;
            }
            child.order = OrderOf(w, cells, static_cast<int>(kept));
            frame.children[kept++] = child;
        }
        frame.children.resize(kept);
        // The closest first; among equals the walker's own order.
        std::stable_sort(frame.children.begin(), frame.children.end(),
                         [](const Child& a, const Child& b) {
                             return std::tie(a.estimate, a.order) < std::tie(b.estimate, b.order);
                         });
        return;
    }
    if (frame.next == static_cast<int>(frame.children.size())) {
        path.pop_back();
        return;
    }
    const Child& child = frame.children[static_cast<size_t>(frame.next++)];
    const int depth = frame.depth + 1;
    if (met->MetWithin(child.key.data(), child.hash, depth, round) ||
        walker.met->SeenWithin(child.key.data(), depth, batch))
        return;
    const Cells cells = child.After(frame.cells);
    if (child.estimate == 0 && GoalReached(board, layout, goal, cells)) {
        walker.found = true;
        walker.moves.clear();
        for (size_t i = 1; i < path.size(); ++i) walker.moves.push_back({path[i].from, path[i].to});
        walker.moves.push_back({child.from, child.to});
        return;
    }
    Frame next;
    next.cells = cells;
    next.key = child.key;
    next.depth = depth;
    next.estimate = child.estimate;
    next.from = child.from;
    next.to = child.to;
    path.push_back(std::move(next));
}

std::size_t Search::State::RunWalker(int w, std::size_t most) {
    Walker& walker = walkers[w];
    std::size_t taken = 0;
    while (taken < most && !walker.BatchOver()) {
        WalkerStep(w);
        ++walker.steps;
        ++taken;
    }
    return taken;
}

bool Search::State::EndBatch(Result& result) {
    batchWalker = 0;
    for (Walker& walker : walkers) {
        result.statesExplored += walker.expanded;
        if (walker.found) {
            result.found = true;
            result.moves = walker.moves;
            return true;
        }
    }
    for (Walker& walker : walkers) {
        walker.met->MergeInto(*met, batch, round);
        roundSpent += walker.steps;
        nextLimit = std::min(nextLimit, walker.nextLimit);
        walker.steps = walker.expanded = 0;
        walker.nextLimit = INT_MAX;
    }
    if (++batch == 0) {
        // The batch count came round: the walkers' tables start afresh.
        for (Walker& walker : walkers)
            walker.met = std::make_unique<Transpositions>(packing.words, kWalkerTableBytes);
        batch = 1;
    }
    if (result.statesExplored >= stateLimit) {
        result.gaveUp = true;
        return true;
    }
    if (std::all_of(std::begin(walkers), std::end(walkers),
                    [](const Walker& walker) { return walker.path.empty(); })) {
        // The round found nothing within its limit: the next, if anything was cut off.
        if (nextLimit == INT_MAX || round == UINT16_MAX) return true;
        BeginRound(nextLimit);
        return false;
    }
    if (roundSpent > roundBudget) {
        roundBudget *= 8;
        ++restarts;
        BeginRound(limit);
    }
    return false;
}

bool Search::State::DeepRun(Result& result, std::size_t most, std::size_t& used) {
    used = 0;
    while (used < most) {
        if (batchWalker == kWalkers) {
            ++used;
            if (EndBatch(result)) return true;
            continue;
        }
        if (onThreads && batchWalker == 0 && walkers[0].steps == 0) {
            // A whole batch at once: the walkers' batches do not see each
            // other, so how they share out among threads changes nothing.
            // One core is left for the game's own frame.
            static const int kThreads =
                std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, kWalkers);
            auto share = [this](int first) {
                for (int w = first; w < kWalkers; w += kThreads) RunWalker(w, kBatchSteps);
            };
            std::vector<std::thread> helpers;
            try {
                for (int first = 1; first < kThreads; ++first) helpers.emplace_back(share, first);
            } catch (const std::system_error&) {
                // No more threads to be had: the rest run here, to the same end.
            }
            share(0);
            for (auto& helper : helpers) helper.join();
            for (int first = static_cast<int>(helpers.size()) + 1; first < kThreads; ++first)
                share(first);
            for (const Walker& walker : walkers) used += walker.steps;
            batchWalker = kWalkers;
            continue;
        }
        Walker& walker = walkers[batchWalker];
        used += RunWalker(batchWalker, most - used);
        if (walker.found) {
            // The later walkers' batches cannot change the answer.
            batchWalker = kWalkers;
        } else if (walker.BatchOver()) {
            ++batchWalker;
        }
    }
    return false;
}

void Search::State::GoDeep(int from) {
    depthFirst = true;
    nodes = Nodes(packing);
    seen = StateSet();
    open = {};
    met = std::make_unique<Transpositions>(packing.words, kTranspositionBytes);
    for (Walker& walker : walkers)
        walker.met = std::make_unique<Transpositions>(packing.words, kWalkerTableBytes);
    BeginRound(from);
}

bool Search::State::Step(Result& result) {
    if (depthFirst) {
        std::size_t used = 0;
        return DeepRun(result, 1, used);
    }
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
    if (canGoDeep && nodes.size() >= StoredStatesBeforeDepthFirst(layout)) {
        // Every position is at least `f` from the goal: the optimum is too.
        GoDeep(f);
        return false;
    }
    if (nodes.size() >= stateLimit || result.statesExplored >= stateLimit) {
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
    if (informed && (clamped < 3 || board.numberOfColors <= kMostColoursForThreeStarTable))
        state_->table = TableFor(state_->layout, board.numberOfColors * board.rows);
    finished_ = false;
}

void Search::State::Start() {
    started = true;
    if (table) goal.table = table.get();
    const Cells start = Encode(board);
    nodes.push_back(start, {kNoParent, 0, 0, 0});
    seen.Insert(nodes, 0);
    if (informed) {
        open.push({Estimate(0, start), 0, 0});
    } else {
        fifo.push_back(0);
    }
}

Search::~Search() = default;
Search::Search(Search&&) noexcept = default;
Search& Search::operator=(Search&&) noexcept = default;

bool Search::Run(std::size_t states) {
    if (finished_) return true;
    if (!state_->started) {
        // The table's build counts as work too, one state for every few
        // table entries, so a caller's slices stay short.
        if (state_->table && !state_->table->Advance(states * kTableEntriesPerState)) return false;
        state_->Start();
    }
    for (std::size_t done = 0; done < states && !finished_;) {
        if (state_->depthFirst) {
            std::size_t used = 0;
            finished_ = state_->DeepRun(result_, states - done, used);
            done += std::max<std::size_t>(used, 1);
        } else {
            finished_ = state_->Step(result_);
            ++done;
        }
    }
    if (finished_) state_.reset();  // the result is all that is left to read
    return finished_;
}

void Search::UseThreads(bool threads) {
    if (state_) state_->onThreads = threads;
}

void Search::SetAside() {
    if (!finished_ && state_->started) state_->SetAside();
}

namespace {

Result RunToEnd(Search search) {
    while (!search.Run(1 << 16)) {
    }
    return search.Outcome();
}

}  // namespace

std::optional<std::string> Validate(const Board& board) {
    const int towers = static_cast<int>(board.towers.size());
    if (board.rows < 1) return "rows must be at least 1";
    if (towers < 1 || towers > kMaxTowers || towers * board.rows > kMaxCells) {
        return "the board must have 1 to " +
               std::to_string(std::min(kMaxTowers, kMaxCells / std::max(board.rows, 1))) +
               " towers";
    }
    if (board.towerColor.size() != board.towers.size())
        return "one tower colour per tower is needed";
    if (board.rotationAngle < 1 || board.rotationAngle > 360 || 360 % board.rotationAngle != 0 ||
        360 / board.rotationAngle > kMaxSteps) {
        return "the turning step must divide 360";
    }
    if (board.numberOfColors < 1 || board.numberOfColors * board.rows > (1 << kStepShift) - 1) {
        return "the number of colours is out of range";
    }
    std::vector<int> seen(static_cast<size_t>(board.numberOfColors * board.rows), 0);
    for (const auto& tower : board.towers) {
        if (static_cast<int>(tower.size()) > board.rows)
            return "a tower holds more rings than it has rows";
        for (const Ring& ring : tower) {
            if (ring.color < 0 || ring.color >= board.numberOfColors || ring.slice < 0 ||
                ring.slice >= board.rows) {
                return "a ring has a colour or slice out of range";
            }
            if (ring.counter < 0 || ring.counter >= StepsPerTurn(board))
                return "a ring's counter is out of range";
            if (seen[static_cast<size_t>(ring.color * board.rows + ring.slice)]++ != 0) {
                return "two rings share a colour and slice";
            }
        }
    }
    for (int count : seen) {
        if (count != 1) return "every colour needs one ring of every slice";
    }
    for (int colour : board.towerColor) {
        if (colour < -1 || colour >= board.numberOfColors) return "a tower colour is out of range";
    }
    return std::nullopt;
}

int StepsPerTurn(const Board& board) {
    return board.rotationAngle > 0 && 360 % board.rotationAngle == 0 ? 360 / board.rotationAngle
                                                                     : 1;
}

bool IsHome(const Board& board, const Ring& ring) {
    if (board.mechanics != 0 && board.mechanics != 1) return false;
    return OrientationStep(board, ring.counter) == 0;
}

bool CanMove(const Board& board, Move move) {
    const int towers = static_cast<int>(board.towers.size());
    if (move.from < 0 || move.from >= towers || move.to < 0 || move.to >= towers) return false;
    if (board.towers[static_cast<size_t>(move.from)].empty()) return false;
    if (move.from == move.to) return true;
    return static_cast<int>(board.towers[static_cast<size_t>(move.to)].size()) < board.rows;
}

Board Apply(Board board, Move move) {
    if (!CanMove(board, move) || move.from == move.to) return board;
    auto& from = board.towers[static_cast<size_t>(move.from)];
    Ring ring = from.back();
    from.pop_back();
    // As the board steps it: one more, back to 0 at a full turn.
    ring.counter += 1;
    if (board.rotationAngle * ring.counter == 360) ring.counter = 0;
    board.towers[static_cast<size_t>(move.to)].push_back(ring);
    return board;
}

bool IsSolved(const Board& board) {
    std::vector<bool> complete(static_cast<size_t>(std::max(board.numberOfColors, 0)), false);
    for (const auto& tower : board.towers) {
        if (static_cast<int>(tower.size()) != board.rows || tower.empty()) continue;
        bool ok = true;
        for (int r = 0; r < board.rows && ok; ++r) {
            const Ring& ring = tower[static_cast<size_t>(r)];
            ok = ring.color == tower[0].color && ring.slice == r && IsHome(board, ring);
        }
        if (ok && tower[0].color >= 0 && tower[0].color < board.numberOfColors) {
            complete[static_cast<size_t>(tower[0].color)] = true;
        }
    }
    return board.numberOfColors > 0 &&
           std::all_of(complete.begin(), complete.end(), [](bool c) { return c; });
}

int Stars(const Board& board) {
    if (!IsSolved(board)) return 0;
    int onOwnTower = 0;
    for (size_t t = 0; t < board.towers.size(); ++t) {
        const auto& tower = board.towers[t];
        if (static_cast<int>(tower.size()) == board.rows && board.towerColor[t] >= 0 &&
            tower[0].color == board.towerColor[t] && tower.back().color == board.towerColor[t]) {
            ++onOwnTower;
        }
    }
    int stars = 1;
    if (static_cast<float>(board.numberOfColors) * 0.5f <= static_cast<float>(onOwnTower))
        stars = 2;
    if (onOwnTower == board.numberOfColors) stars = 3;
    return stars;
}

Result Solve(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit));
}

Result SolveAnyhow(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit, true, 8));
}

Result SolveExhaustively(const Board& board, int stars, std::size_t stateLimit) {
    return RunToEnd(Search(board, stars, stateLimit, false));
}

}  // namespace Kelvaro::Solver

namespace Kelvaro::Solver {

struct Worker::Job {
    explicit Job(Search&& from, int rank) : search(std::move(from)), priority(rank) {}
    Search search;  // touched only by whoever runs it
    int priority;
    std::atomic<bool> done{false};
};

struct Worker::Shared {
    mutable std::mutex lock;
    std::condition_variable wake;  // work arrived, or stop
    std::condition_variable finished;
    std::vector<Ticket> queue;  // in the order submitted
    // The search that ran last, touched only by whoever runs searches: set
    // aside when another takes its place, so two never hold a best-first
    // store at once.
    std::weak_ptr<Job> lastRun;
    bool stop = false;
    std::thread thread;
};

namespace {

// States per slice: short enough that a drop or a more urgent search waits
// little, long enough that the lock costs nothing.
constexpr std::size_t kSliceStates = 512;

}  // namespace

Worker::Worker(bool threaded) : shared_(std::make_unique<Shared>()) {
    if (threaded) shared_->thread = std::thread([this] { Loop(); });
}

Worker::~Worker() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->stop = true;
        shared_->queue.clear();
    }
    shared_->wake.notify_all();
    if (shared_->thread.joinable()) shared_->thread.join();
}

Worker::Ticket Worker::Submit(const Board& board, int stars, std::size_t stateLimit, int priority) {
    auto job = std::make_shared<Job>(Search(board, stars, stateLimit), priority);
    // A worker with a thread of its own may take a few more for a search.
    job->search.UseThreads(shared_->thread.joinable());
    if (job->search.Finished()) {
        job->done.store(true, std::memory_order_release);
        return job;
    }
    {
        std::lock_guard guard(shared_->lock);
        shared_->queue.push_back(job);
    }
    shared_->wake.notify_all();
    return job;
}

void Worker::Drop(const Ticket& ticket) {
    if (!ticket) return;
    std::lock_guard guard(shared_->lock);
    auto& queue = shared_->queue;
    queue.erase(std::remove(queue.begin(), queue.end(), ticket), queue.end());
}

void Worker::Raise(const Ticket& ticket, int priority) {
    if (!ticket) return;
    std::lock_guard guard(shared_->lock);
    ticket->priority = std::max(ticket->priority, priority);
}

bool Worker::Ready(const Ticket& ticket) {
    return ticket && ticket->done.load(std::memory_order_acquire);
}

const Result& Worker::ResultOf(const Ticket& ticket) { return ticket->search.Outcome(); }

Worker::Ticket Worker::Next() const {
    Ticket best;
    for (const Ticket& job : shared_->queue) {
        if (!best || job->priority > best->priority) best = job;
    }
    return best;
}

bool Worker::RunSlice(const Ticket& job, std::size_t states) {
    if (const Ticket last = shared_->lastRun.lock();
        last && last != job && !last->done.load(std::memory_order_acquire)) {
        last->search.SetAside();
    }
    shared_->lastRun = job;
    if (!job->search.Run(states)) return false;
    {
        std::lock_guard guard(shared_->lock);
        auto& queue = shared_->queue;
        queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
        job->done.store(true, std::memory_order_release);
    }
    shared_->finished.notify_all();
    return true;
}

void Worker::Loop() {
    for (;;) {
        Ticket job;
        {
            std::unique_lock guard(shared_->lock);
            shared_->wake.wait(guard, [&] { return shared_->stop || !shared_->queue.empty(); });
            if (shared_->stop) return;
            job = Next();
        }
        RunSlice(job, kSliceStates);
    }
}

void Worker::Finish(const Ticket& ticket) {
    if (!ticket || Ready(ticket)) return;
    if (shared_->thread.joinable()) {
        std::unique_lock guard(shared_->lock);
        ticket->priority = INT_MAX;  // next, once the slice under way ends
        // A dropped search never finishes: nothing to wait for.
        shared_->finished.wait(guard, [&] {
            return Ready(ticket) || std::find(shared_->queue.begin(), shared_->queue.end(),
                                              ticket) == shared_->queue.end();
        });
        return;
    }
    {
        std::lock_guard guard(shared_->lock);
        if (std::find(shared_->queue.begin(), shared_->queue.end(), ticket) == shared_->queue.end())
            return;
    }
    while (!RunSlice(ticket, std::size_t{1} << 16)) {
    }
}

void Worker::RunFor(double seconds) {
    if (shared_->thread.joinable()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Ticket job;
        {
            std::lock_guard guard(shared_->lock);
            job = Next();
        }
        if (!job) return;
        RunSlice(job, 64);
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

bool Worker::Busy() const {
    std::lock_guard guard(shared_->lock);
    return !shared_->queue.empty();
}

}  // namespace Kelvaro::Solver
