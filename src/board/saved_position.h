#pragma once
// The level in progress, kept in the store as the player plays so that a
// closed window, a killed process or a reloaded page does not throw it away.
// Plain data and pure functions; the board fills it and lays it out again,
// the menu reads it to offer the level. The stored form is in docs/store.md.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/store.h"

namespace Kelvaro {

struct SavedPosition {
    // Which level, and what the menu would deal for it now.
    int chapterIndex = 0;
    int levelNumber = 0;
    bool isHard = false;
    int mechanics = 0;  // 0 flip, 1 spin, 2 neither
    int numberOfColumns = 0;
    int numberOfColors = 0;
    int numberOfRows = 0;
    int rotationAngle = 0;
    float money = 0;

    int moveCount = 0;
    int optimum = -1;  // the fewest moves to three stars from the deal; -1 unknown
    int ringsPerColor = 0;
    std::vector<int> towerColor;  // by column; -1 unpainted

    struct Cell {
        int column = 0;
        int row = 0;
        int counter = 0;
        bool operator==(const Cell&) const = default;
    };
    // By ring: colour major, slice minor (ring k is colour k / ringsPerColor,
    // slice k % ringsPerColor).
    std::vector<Cell> rings;

    // Completed moves, oldest first: the ring and where it stood before.
    struct Move {
        int ring = 0;
        Cell from;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> history;

    bool operator==(const SavedPosition&) const = default;
};

inline constexpr int kSavedPositionVersion = 1;

// The record's words (without version, length and checksum), and back. The
// reading checks everything the board relies on and says what is wrong.
std::vector<std::int32_t> EncodePosition(const SavedPosition& position);
struct DecodedPosition {
    std::optional<SavedPosition> position;
    std::string error;
};
DecodedPosition DecodePosition(const std::vector<std::int32_t>& words);

// What a position is, as one number: the rings, the painted towers, the
// move count and the undo history (not the optimum, which may come later).
// Equal for a position and the same position laid out again after a resume.
std::uint64_t PositionHash(const SavedPosition& position);

// The store: every key of the record is written in the caller's frame, so
// the frame's commit keeps all of it or none.
void StorePosition(Engine::PreferencesStore& prefs, const SavedPosition& position);
// Ends the saved level: the record reads as absent from now on.
void ClearStoredPosition(Engine::PreferencesStore& prefs);
// Whether a record (valid or not) is stored.
bool HasStoredPosition(const Engine::PreferencesStore& prefs);
// The stored record; absent with an empty error when none is stored, absent
// with the reason when it fails validation.
DecodedPosition LoadStoredPosition(const Engine::PreferencesStore& prefs);

}  // namespace Kelvaro
