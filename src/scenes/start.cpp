/*
 * Turns a --puzzle text, or the day's deal, into one level record and loads the scene that plays
 * it. The record starts from defaults, gets the shared materials, is edited key by key by the
 * parser and is checked as a whole at the end. Scenes receive it through the static records
 * levelData, ChallengeRecords::current and DailyRecords::playing, so these are written before a
 * scene load is asked for. The daily deal takes the same road as a typed challenge code. Failures
 * travel back as optional strings, where an empty optional means success.
 */
#include "scenes/start.h"

#include <cmath>
#include <limits>

#include "board/level_rules.h"
#include "board/daily_deal.h"
#include "engine/core/parse_number.h"
#include "platform/engine/engine.h"
#include "scenes/content.h"
#include "scenes/icons.h"
#include "content/pages.h"
#include "scenes/pictures.h"
#include "scenes/scene_table.h"

namespace Scenes {

// Checks run in a fixed order and the first failure is the one reported. The chapter name is not
// looked at here.
std::optional<std::string> PuzzleLevelProblem(
    const Kelvaro::MenuManagerPuzzleRecords::LevelData& level) {
    // What the content check refuses in a chapter, in its words, so a board
    // opened from the command line is one a chapter could hold.
    if (level.mechanics < 0 || level.mechanics > 1) {
        return "\"mechanics\" must be from 0 to 1, not " + std::to_string(level.mechanics);
    }
    if (const std::string problem = Kelvaro::LevelRules::LevelProblem(
            level.numberOfColumns, level.numberOfColors, level.mechanics, level.rotationAngle);
        !problem.empty()) {
        return problem;
    }
    // NaN compares false with both bounds and would slip through them, so finiteness is tested
    // first.
    if (!std::isfinite(level.money) || level.money < 0 ||
        level.money > std::numeric_limits<float>::max()) {
        return "\"moneyCoef\" must be at least 0, not " + std::to_string(level.money);
    }
    // Level numbers go into store keys, which carry no sign.
    if (level.difficulty < 0)
        return "level must be a level number from 0, not " + std::to_string(level.difficulty);
    return std::nullopt;
}

// Items are applied left to right straight into `level`, so for a repeated key the last one wins,
// and after an error the items before it stay written. Callers therefore use the level only when
// nothing is returned. For "columns=4,hard,angle=180" the loop sees "columns=4", then "hard" with
// no value, then "angle=180".
std::optional<std::string> ParsePuzzleOption(std::string_view text,
                                             Kelvaro::MenuManagerPuzzleRecords::LevelData& level,
                                             std::optional<Kelvaro::ChallengeBoard>* challenge) {
    // Held back until the loop ends, because the picture depends on the chapter, and a chapter key
    // may follow the picture key.
    std::optional<int> picture;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // npos + 1 wraps to 0, so without this test the last item would be cut out again forever.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Doubled or trailing commas are harmless: "columns=4,,hard," reads as two items.
        if (item.empty()) continue;

        const size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        const bool hasValue = equals != std::string_view::npos;
        const std::string_view value = hasValue ? item.substr(equals + 1) : std::string_view{};
        auto wholeNumber = [&](int& out) -> std::optional<std::string> {
            if (Engine::ParseNumber(value, out)) return std::nullopt;
            return "--puzzle: " + std::string(key) + " needs a whole number, not '" +
                   std::string(value) + "'";
        };

        std::optional<std::string> error;
        if (key == "columns") {
            error = wholeNumber(level.numberOfColumns);
        } else if (key == "colors") {
            error = wholeNumber(level.numberOfColors);
        } else if (key == "mechanics") {
            error = wholeNumber(level.mechanics);
        } else if (key == "angle") {
            error = wholeNumber(level.rotationAngle);
        } else if (key == "level") {
            error = wholeNumber(level.difficulty);
        } else if (key == "hard") {
            // Only a bare "hard" counts as yes. "hard=" has a value, an empty one, and is refused.
            if (!hasValue || value == "1" || value == "true") {
                level.isHard = true;
            } else if (value == "0" || value == "false") {
                level.isHard = false;
            } else {
                error =
                    "--puzzle: hard takes 0, 1, true or false, not '" + std::string(value) + "'";
            }
        } else if (key == "chapter") {
            level.chapterName = std::string(value);
        } else if (key == "picture") {
            int index = 0;
            if (!Engine::ParseNumber(value, index) || index < 0 || index > 99) {
                error = "--puzzle: picture needs a picture index from 0 to 99, not '" +
                        std::string(value) + "'";
            } else {
                picture = index;
            }
        } else if (key == "challenge") {
            // The code sets the board's fields together and overwrites keys given before it, while
            // keys after it still change the level. Level number and money are left alone. The
            // decoder's message goes back without the "--puzzle: " prefix, since it is meant for
            // the player.
            const Kelvaro::ChallengeDecoding decoded = Kelvaro::DecodeChallenge(value);
            if (!decoded.board) return decoded.error;
            const Kelvaro::ChallengeBoard& board = *decoded.board;
            level.numberOfColumns = board.columns;
            level.numberOfColors = board.colours;
            level.mechanics = board.mechanics;
            level.rotationAngle = board.rotationAngle;
            level.isHard = board.hard;
            if (const auto name = Kelvaro::ChapterNameOf(board.chapter))
                level.chapterName = std::string(*name);
            // A negative picture means the code names none, and an earlier picture key then keeps
            // its effect.
            if (board.picture >= 0) picture = board.picture;
            if (challenge != nullptr) *challenge = board;
        } else if (key == "money") {
            if (!Engine::ParseNumber(value, level.money)) {
                error = "--puzzle: money needs a number, not '" + std::string(value) + "'";
            }
        } else {
            error = "--puzzle: unknown key '" + std::string(key) +
                    "' (columns, colors, mechanics, angle, hard, chapter, level, money, picture, "
                    "challenge)";
        }
        if (error) return error;
    }
    // Checked once after the last key, so values that depend on each other, such as columns and
    // colours, are judged together whatever their order.
    if (auto error = PuzzleLevelProblem(level)) return "--puzzle: " + *error;
    // The chapter's picture of that index on the rings and the wall.
    if (picture && level.ringPicture) {
        // The level may point at the shared "ringPicture" asset, so the texture is set on a copy;
        // setting it in place would change the rings of other levels too. A level without a ring
        // material skips the whole step and keeps its wall picture as well.
        auto material = std::make_shared<Engine::Material>(*level.ringPicture);
        material->SetTexture("_BaseMap",
                             ChapterPicture(level.chapterName, PictureKind::Level, *picture));
        level.ringPicture = material;
        level.wallPicture = ChapterPicture(level.chapterName, PictureKind::Wall, *picture);
    }
    return std::nullopt;
}

// Needs no runtime, so options can be parsed and checked over these values without any content
// registered.
Kelvaro::MenuManagerPuzzleRecords::LevelData PuzzleLevelDefaults() {
    Kelvaro::MenuManagerPuzzleRecords::LevelData level;
    level.difficulty = 0;
    level.chapterName = "Dogs";
    level.numberOfColumns = 3;
    level.numberOfColors = 2;
    level.money = 1;
    level.isHard = false;
    level.mechanics = 1;
    level.rotationAngle = 90;
    return level;
}

// Registration comes before the lookups, which search by name. StartScene has registered the
// content already when it calls this, so RegisterContent has to bear being called again.
Kelvaro::MenuManagerPuzzleRecords::LevelData DefaultPuzzleLevel(Engine::Runtime& runtime) {
    RegisterContent(runtime);
    Kelvaro::MenuManagerPuzzleRecords::LevelData level = PuzzleLevelDefaults();
    level.ringMaterial = runtime.assets.Find<Engine::Material>("ringBody");
    level.ringPicture = runtime.assets.Find<Engine::Material>("ringPicture");
    level.wallPicture = runtime.assets.Find<Engine::Texture>("testPicture");
    return level;
}

std::optional<std::string> StartScene(Engine::Runtime& runtime, const std::string& puzzle) {
    RegisterContent(runtime);
    RegisterAll(runtime);
    AllowPageHosts(runtime);
    // A board opened here is not the day's deal, so the mark left by PlayDailyDeal is cleared on
    // both paths.
    Kelvaro::DailyRecords::playing = -1;
    if (puzzle.empty()) {
        Kelvaro::ChallengeRecords::current.reset();
        runtime.LoadSceneNow(kBootScene);
        return std::nullopt;
    }
    Kelvaro::MenuManagerPuzzleRecords::LevelData level = DefaultPuzzleLevel(runtime);
    std::optional<Kelvaro::ChallengeBoard> challenge;
    // Parsed into locals first: on an error the level and challenge records keep what they held.
    if (auto error = ParsePuzzleOption(puzzle, level, &challenge)) return error;
    Kelvaro::MenuManagerPuzzleRecords::levelData = level;
    // Empty when the text had no challenge key, which also clears a challenge left from an earlier
    // board.
    Kelvaro::ChallengeRecords::current = challenge;
    runtime.LoadSceneNow(level.isHard ? kHardPuzzleScene : kEasyPuzzleScene);
    return std::nullopt;
}

// Matches only when the text begins with "challenge=", so "columns=3,challenge=..." gives false
// and stays as it is. Once `puzzle` is emptied, passing it to StartScene takes the menu path.
bool OpenMenuInsteadOfRefusedChallenge(std::string& puzzle, const std::string& error) {
    if (puzzle.rfind("challenge=", 0) != 0) return false;
    Kelvaro::ChallengeRecords::refusal = error;
    puzzle.clear();
    return true;
}

void PlayDailyDeal(Engine::Runtime& runtime, Engine::GameObject* loadingScreen) {
    // Read once, so the board and the day recorded as playing agree even if midnight passes in
    // between.
    const int day = Kelvaro::DailyRecords::today();
    const Kelvaro::ChallengeBoard board = Kelvaro::DailyBoard(day);
    Kelvaro::MenuManagerPuzzleRecords::LevelData level = DefaultPuzzleLevel(runtime);
    std::optional<Kelvaro::ChallengeBoard> challenge;
    // Encoding the board and parsing it again gives the deal the same level check and picture
    // setup as a challenge code. On failure the menu stays, with no record changed and no loading
    // screen shown.
    if (auto error =
            ParsePuzzleOption("challenge=" + Kelvaro::EncodeChallenge(board), level, &challenge)) {
        runtime.log.Error("The daily deal: " + *error);
        return;
    }
    Kelvaro::MenuManagerPuzzleRecords::levelData = level;
    Kelvaro::ChallengeRecords::current = challenge;
    Kelvaro::DailyRecords::playing = day;
    if (loadingScreen != nullptr) loadingScreen->SetActive(true);
    runtime.LoadSceneAsync(level.isHard ? kHardPuzzleScene : kEasyPuzzleScene);
}

#ifndef __EMSCRIPTEN__
// Keep the returned thread in a variable: a discarded one is joined at once, and the caller would
// wait for the painting.
std::jthread PaintMainScreenIconsAhead() {
    // The wallet's, the shop's and the chapter price's coin, the token
    // balance, the video offer's play and the settings button's gear.
    return std::jthread([] { PaintAhead({"coin", "token", "play", "settings"}); });
}
#endif

}  // namespace Scenes
