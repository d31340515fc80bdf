// ringfolio: parses the command line and starts the chosen mode.
#include <cstdio>

#include "app/options.h"
#include "board/daily_deal.h"
#include "content/game_content.h"
#include "scenes/start.h"

int main(int argc, char** argv) {
    App::Options options;
    if (auto error = App::ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "ringfolio: %s\n\n%s", error->c_str(), App::Usage().c_str());
        return 2;
    }
    if (options.version) {
        std::fputs(App::VersionText().c_str(), stdout);
        return 0;
    }
#ifdef RINGFOLIO_WINDOW_ONLY
    // Nor files to write a table or a progress code to.
    if (options.events || !options.exportProgress.empty() || !options.importProgress.empty()) {
        std::fputs(
            "ringfolio: the web page plays in its window only (no --events, "
            "--export-progress or --import-progress)\n",
            stderr);
        return 2;
    }
#else
    if (options.events) return App::PrintEvents(options);
    if (!options.exportProgress.empty()) return App::ExportProgress(options);
    if (!options.importProgress.empty()) return App::ImportProgress(options);
#endif
    if (options.help) {
        std::fputs(App::Usage().c_str(), stdout);
        return 0;
    }
    // A typo in --puzzle is a usage error in every mode.
    if (!options.puzzle.empty()) {
        Kelvaro::MenuManagerPuzzleRecords::LevelData level = Scenes::PuzzleLevelDefaults();
        if (auto error = Scenes::ParsePuzzleOption(options.puzzle, level)) {
            std::fprintf(stderr, "ringfolio: %s\n", error->c_str());
#ifdef RINGFOLIO_WINDOW_ONLY
            // A page opened from a damaged link still opens, on the menu,
            // which says why.
            if (!Scenes::OpenMenuInsteadOfRefusedChallenge(options.puzzle, *error)) return 2;
#else
            // So does a window opened by a clicked link; the command line
            // and the headless runner keep the usage error.
            if (!(options.challengeFromLink && !options.headless &&
                  Scenes::OpenMenuInsteadOfRefusedChallenge(options.puzzle, *error)))
                return 2;
#endif
        }
    }
    if (!options.linkBase.empty()) Kelvaro::ChallengeRecords::linkBase = options.linkBase;
    if (const auto day = Kelvaro::DayOfDate(options.date))
        Kelvaro::DailyRecords::today = [day = *day] { return day; };
    // Bad content stops the game before any scene is built.
    if (auto error = Content::LoadGameContent()) {
        std::fprintf(stderr, "ringfolio: %s\n", error->c_str());
        return 3;
    }
#ifdef RINGFOLIO_WINDOW_ONLY
    // A web page has no terminal to read JSON lines from or print a table to.
    if (options.analyse || options.headless) {
        std::fputs(
            "ringfolio: the web page plays in its window only (no --analyse or --headless)\n",
            stderr);
        return 2;
    }
#else
    if (options.analyse) return App::RunAnalysis(options);
#endif
#ifdef RINGFOLIO_WINDOW_ONLY
    return App::RunWindow(options);
#else
    return options.headless ? App::RunHeadless(options) : App::RunWindow(options);
#endif
}
