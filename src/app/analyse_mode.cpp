// --analyse: how hard every shipped difficulty step really is. Deals each
// step's board through the real puzzle scene and solves it optimally for one,
// two and three stars.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/options.h"
#include "board/solver.h"
#include "content/chapters.h"
#include "scenes/dealt_board.h"

namespace App {

namespace {

// Tallies the searches for one star target over the deals of one step. Each result lands in
// exactly one of the three places: its length in `moves`, or a count in `gaveUp` or `unsolvable`.
struct Lengths {
    std::vector<int> moves;
    int unsolvable = 0;
    int gaveUp = 0;

    void Add(const Kelvaro::Solver::Result& result) {
        if (result.found) {
            moves.push_back(static_cast<int>(result.moves.size()));
        } else if (result.gaveUp) {
            // A search that ran out of states proves nothing about the board, so it is counted
            // apart from the unsolvable ones and does not affect the exit code of RunAnalysis.
            ++gaveUp;
        } else {
            ++unsolvable;
        }
    }
    // Sorts `moves` in place, which is why it is not const. With an even count the median is the
    // upper of the two middle values: lengths 9, 5, 12, 7 sort to 5, 7, 9, 12, index 4 / 2 = 2
    // picks 9, and the text is "5/9/12".
    std::string Summary() {
        std::string text;
        if (!moves.empty()) {
            std::sort(moves.begin(), moves.end());
            text = std::to_string(moves.front()) + "/" + std::to_string(moves[moves.size() / 2]) +
                   "/" + std::to_string(moves.back());
        } else {
            text.assign(1, '-');  // not a literal: GCC 12's false -Wrestrict
        }
        if (gaveUp > 0) text += " (" + std::to_string(gaveUp) + " too big)";
        if (unsolvable > 0) text += " (" + std::to_string(unsolvable) + " UNSOLVABLE)";
        return text;
    }
};

Kelvaro::Solver::Board Deal(const Scenes::ChapterData& chapter, const Scenes::DifficultyStep& step,
                            std::uint64_t seed) {
    return Scenes::DealtBoard({chapter.name, step.numberOfColumns, step.numberOfColors,
                               chapter.mechanics, chapter.rotationAngle},
                              seed);
}

}  // namespace

int RunAnalysis(const Options& options) {
    const Scenes::ChapterTableResult& content = Scenes::GameChapters();
    const int deals = options.analyseDeals;
    std::printf(
        "Optimal moves over %d seeded deals per step (min/median/max), one, two and three stars;\n"
        "a search stops after %zu states.\n",
        deals, options.analyseStateLimit);
    int unsolvable = 0;
    // Steps of one shape deal alike (the seed decides the deal): each shape is solved once.
    std::map<std::tuple<int, int, int, int>, std::string> measured;
    for (const Scenes::ChapterData& chapter : content.table->chapters) {
        std::printf("\n%s (%s %d)\n", chapter.name.c_str(),
                    chapter.mechanics == 0 ? "flip" : "spin", chapter.rotationAngle);
        for (size_t level = 0; level < chapter.difficultyLevels.size(); ++level) {
            const Scenes::DifficultyStep& step = chapter.difficultyLevels[level];
            const auto shape = std::make_tuple(chapter.mechanics, chapter.rotationAngle,
                                               step.numberOfColumns, step.numberOfColors);
            // A repeated shape prints its stored line under its own level number and adds nothing
            // to `unsolvable`, so the deals of a shape count once however many steps share it.
            if (auto known = measured.find(shape); known != measured.end()) {
                std::printf("  level %2zu: %s\n", level, known->second.c_str());
                continue;
            }
            Lengths one, two, three;
            for (int deal = 0; deal < deals; ++deal) {
                // Deals use consecutive seeds, so a base seed of 10 with three deals gives 10, 11
                // and 12, and the same options measure the same boards again. All three star
                // targets are searched on the same board, which keeps the three columns
                // comparable.
                const auto board =
                    Deal(chapter, step, options.seed + static_cast<std::uint64_t>(deal));
                one.Add(Kelvaro::Solver::Solve(board, 1, options.analyseStateLimit));
                two.Add(Kelvaro::Solver::Solve(board, 2, options.analyseStateLimit));
                three.Add(Kelvaro::Solver::Solve(board, 3, options.analyseStateLimit));
            }
            // Unsolvable results are summed per star target, so one board can add up to three. Any
            // non-zero total makes the run return 1.
            unsolvable += one.unsolvable + two.unsolvable + three.unsolvable;
            char line[256];
            std::snprintf(line, sizeof line,
                          "%d towers, %d colours   1 star %-14s 2 stars %-14s 3 stars %s",
                          step.numberOfColumns, step.numberOfColors, one.Summary().c_str(),
                          two.Summary().c_str(), three.Summary().c_str());
            measured[shape] = line;
            std::printf("  level %2zu: %s\n", level, line);
            // A shape can take long to search, and redirected output is usually buffered in
            // blocks; flushing shows each result as soon as it is known.
            std::fflush(stdout);
        }
    }
    return unsolvable == 0 ? 0 : 1;
}

}  // namespace App
