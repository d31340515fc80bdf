#pragma once
// How the executable opens the game: scene 0 normally, or with --puzzle a
// puzzle board straight from a level record given on the command line.

#include <optional>
#include <string>
#include <string_view>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "board/challenge.h"
#include "board/level_records.h"

namespace Engine {
class Runtime;
}

namespace Scenes {

// Reads "KEY=VALUE,..." into `level`. Keys: columns, colors, mechanics,
// angle (whole numbers), hard (alone, or =0/1/true/false), chapter (text),
// level (the level number), money (a number), picture (a picture index of
// the chapter, shown on the rings and the wall). Keys left out keep their
// values. Returns what is wrong, if anything: a malformed item, or a level
// the content check would refuse in a chapter (PuzzleLevelProblem).
// `challenge=CODE` (a challenge code or link, before any other key) sets
// the board of that code and, when `challenge` is given, the code's board
// there; a code that cannot be read gives the player's message.
std::optional<std::string> ParsePuzzleOption(
    std::string_view text, Kelvaro::MenuManagerPuzzleRecords::LevelData& level,
    std::optional<Kelvaro::ChallengeBoard>* challenge = nullptr);
std::optional<std::string> PuzzleLevelProblem(
    const Kelvaro::MenuManagerPuzzleRecords::LevelData& level);

// The numbers and chapter of the level --puzzle starts from, without its
// pictures (DefaultPuzzleLevel adds them).
Kelvaro::MenuManagerPuzzleRecords::LevelData PuzzleLevelDefaults();

// The level --puzzle starts from before its keys apply: three towers, two
// colours, spin turns of 90 degrees, easy, the first level of "Dogs", with
// the shared ring and wall content.
Kelvaro::MenuManagerPuzzleRecords::LevelData DefaultPuzzleLevel(Engine::Runtime& runtime);

// The web page's way with a link it cannot play: when `puzzle` is a
// challenge that `error` refused, it is dropped (the page opens on the
// menu) and the menu tells the player `error`; true then.
bool OpenMenuInsteadOfRefusedChallenge(std::string& puzzle, const std::string& error);

// Registers the content and the scene table, then loads scene 0; or, with a
// non-empty `puzzle` (the --puzzle value), fills the level record and loads
// scene 2 (easy) or 3 (hard). On a malformed value it loads nothing and
// returns the message.
std::optional<std::string> StartScene(Engine::Runtime& runtime, const std::string& puzzle);

// Opens today's daily deal (a challenge board of the UTC date) from the menu:
// shows `loadingScreen` and loads the puzzle scene.
void PlayDailyDeal(Engine::Runtime& runtime, Engine::GameObject* loadingScreen);

#ifndef __EMSCRIPTEN__
// Paints the icons of the menu's main screen on a worker thread, to be
// started once the window is open: the menu's first frame then only uploads
// them.
// The thread is joined when the returned object goes. (The web page has
// one thread.)
std::jthread PaintMainScreenIconsAhead();
#endif

}  // namespace Scenes
