/*
 * Turns a game in progress into a list of integers, keeps that list in the preferences, and
 * rebuilds the position from it. Storing goes through EncodePosition and adds a length, a checksum
 * and a format number; loading checks those three before DecodePosition looks at the content. The
 * decoder checks the ranges and the layout, then plays the whole history backwards to prove that
 * each move can be undone. A format of 0 stands for no saved position.
 */
#include "board/saved_position.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "progress/keys.h"

namespace Kelvaro {

namespace {

// std::bit_cast, which the web build's library lacks.
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes keeps the exact bits; reading through a cast pointer would be undefined
    // behaviour.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Header words, in order; then the towers' colours, one word per ring, the
// history's length and one word per move.
enum Header : int {
    kChapter,
    kLevel,
    kHard,
    kMechanics,
    kColumns,
    kColors,
    kRows,
    kAngle,
    kMoney,
    kMoveCount,
    kOptimum,
    kRingsPerColor,
    // Equals 12, the number of words before it. A word inserted above shifts all that follow, so
    // it needs a new kSavedPositionVersion, or older saves would be misread.
    kHeaderWords
};

constexpr int kMaxHistory = 100000;
constexpr int kMaxRows = 15;

// A cell in one word: column (4 bits), row (4 bits), counter (12 bits); a
// move adds its ring above them (8 bits).
std::int32_t PackCell(const SavedPosition::Cell& cell) {
    // Column 2, row 3 and counter 1 pack to 2 + 48 + 256 = 306. Larger values are cut to their
    // bits without notice, so cells must be in range before they get here.
    return static_cast<std::int32_t>((cell.column & 0xf) | (cell.row & 0xf) << 4 |
                                     (cell.counter & 0xfff) << 8);
}
SavedPosition::Cell UnpackCell(std::int32_t word) {
    return {word & 0xf, (word >> 4) & 0xf, (word >> 8) & 0xfff};
}

// An FNV-1a hash. The bytes are taken by shifting, low byte first, so the result does not depend
// on the machine's byte order. Version and length go in too, so the checksum covers them along
// with the words.
std::uint32_t Checksum(std::int32_t version, const std::vector<std::int32_t>& words) {
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::int32_t word) {
        const auto bits = static_cast<std::uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xff;
            hash *= 16777619u;
        }
    };
    mix(version);
    mix(static_cast<std::int32_t>(words.size()));
    for (std::int32_t word : words) mix(word);
    return hash;
}

DecodedPosition Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::vector<std::int32_t> EncodePosition(const SavedPosition& p) {
    // Four columns, three colours of four rings and five moves give 12 + 4 + 12 + 1 + 5 = 34
    // words.
    std::vector<std::int32_t> words(kHeaderWords);
    words[kChapter] = p.chapterIndex;
    words[kLevel] = p.levelNumber;
    words[kHard] = p.isHard ? 1 : 0;
    words[kMechanics] = p.mechanics;
    words[kColumns] = p.numberOfColumns;
    words[kColors] = p.numberOfColors;
    words[kRows] = p.numberOfRows;
    words[kAngle] = p.rotationAngle;
    words[kMoney] = BitCast<std::int32_t>(p.money);
    words[kMoveCount] = p.moveCount;
    words[kOptimum] = p.optimum;
    words[kRingsPerColor] = p.ringsPerColor;
    for (int colour : p.towerColor) words.push_back(colour);
    for (const SavedPosition::Cell& cell : p.rings) words.push_back(PackCell(cell));
    words.push_back(static_cast<std::int32_t>(p.history.size()));
    for (const SavedPosition::Move& move : p.history)
        words.push_back(PackCell(move.from) | (move.ring & 0xff) << 20);
    return words;
}

DecodedPosition DecodePosition(const std::vector<std::int32_t>& words) {
    if (words.size() < kHeaderWords) return Refuse("too short");
    SavedPosition p;
    p.chapterIndex = words[kChapter];
    p.levelNumber = words[kLevel];
    p.isHard = words[kHard] == 1;
    p.mechanics = words[kMechanics];
    p.numberOfColumns = words[kColumns];
    p.numberOfColors = words[kColors];
    p.numberOfRows = words[kRows];
    p.rotationAngle = words[kAngle];
    p.money = BitCast<float>(words[kMoney]);
    p.moveCount = words[kMoveCount];
    p.optimum = words[kOptimum];
    p.ringsPerColor = words[kRingsPerColor];

    // These checks come before any value sizes a vector or serves as a divisor, since the words
    // may hold anything.
    if (p.chapterIndex < 0 || p.chapterIndex > 255) return Refuse("chapter out of range");
    if (p.levelNumber < 0 || p.levelNumber > 100000) return Refuse("level out of range");
    if (words[kHard] != 0 && words[kHard] != 1) return Refuse("bad difficulty");
    if (p.mechanics < 0 || p.mechanics > 2) return Refuse("bad mechanics");
    if (p.numberOfColumns < 1 || p.numberOfColumns > 15) return Refuse("bad column count");
    // Fewer colours than columns leaves at least one tower unpainted, and also rules out a single
    // column.
    if (p.numberOfColors < 1 || p.numberOfColors >= p.numberOfColumns)
        return Refuse("bad colour count");
    if (p.numberOfRows < 1 || p.numberOfRows > kMaxRows) return Refuse("bad row count");
    if (p.rotationAngle < 1 || p.rotationAngle > 360 || 360 % p.rotationAngle != 0)
        return Refuse("bad turning step");
    if (!std::isfinite(p.money) || p.money < 0) return Refuse("bad money coefficient");
    if (p.optimum < -1) return Refuse("bad optimum");
    if (p.ringsPerColor < 1 || p.ringsPerColor > p.numberOfRows) return Refuse("bad ring count");
    const int ringCount = p.numberOfColors * p.ringsPerColor;
    if (ringCount > p.numberOfColumns * p.numberOfRows || ringCount > 255)
        return Refuse("too many rings");
    // The steps in a full turn: a 90 degree step gives 4, so counters run from 0 to 3.
    const int cycle = 360 / p.rotationAngle;

    size_t at = kHeaderWords;
    // The last 1 is the history's length word. Once this many words are known to exist, the reads
    // up to and including that word need no check of their own.
    const size_t fixed =
        at + static_cast<size_t>(p.numberOfColumns) + static_cast<size_t>(ringCount) + 1;
    if (words.size() < fixed) return Refuse("too short");
    std::vector<int> painted(static_cast<size_t>(p.numberOfColors), 0);
    for (int c = 0; c < p.numberOfColumns; ++c) {
        const int colour = words[at++];
        if (colour < -1 || colour >= p.numberOfColors) return Refuse("bad tower colour");
        if (colour >= 0) ++painted[static_cast<size_t>(colour)];
        p.towerColor.push_back(colour);
    }
    if (std::any_of(painted.begin(), painted.end(), [](int n) { return n != 1; }))
        return Refuse("each colour must paint one tower");

    // The grid: every cell in range and held once, towers without gaps.
    std::vector<std::vector<int>> grid(static_cast<size_t>(p.numberOfColumns),
                                       std::vector<int>(static_cast<size_t>(p.numberOfRows), -1));
    auto inRange = [&](const SavedPosition::Cell& cell) {
        return cell.column < p.numberOfColumns && cell.row < p.numberOfRows && cell.counter < cycle;
    };
    for (int k = 0; k < ringCount; ++k) {
        const std::int32_t word = words[at++];
        const SavedPosition::Cell cell = UnpackCell(word);
        // UnpackCell ignores bits above the lowest 20; packing the cell again and comparing
        // catches any that were set.
        if (word < 0 || word != PackCell(cell) || !inRange(cell))
            return Refuse("ring out of range");
        int& slot = grid[static_cast<size_t>(cell.column)][static_cast<size_t>(cell.row)];
        if (slot != -1) return Refuse("two rings in one slot");
        slot = k;
        p.rings.push_back(cell);
    }
    // Counts the rings from the bottom to the first free slot, which is also the row the next ring
    // would take. It reads grid by reference, so it follows the moves taken back below.
    auto height = [&](int column) {
        const auto& tower = grid[static_cast<size_t>(column)];
        return static_cast<int>(std::find(tower.begin(), tower.end(), -1) - tower.begin());
    };
    for (int c = 0; c < p.numberOfColumns; ++c) {
        const auto& tower = grid[static_cast<size_t>(c)];
        if (std::any_of(tower.begin() + height(c), tower.end(),
                        [](int ring) { return ring != -1; }))
            return Refuse("a tower with a gap");
    }

    const int moves = words[at++];
    if (moves < 0 || moves > kMaxHistory) return Refuse("bad history length");
    if (words.size() != fixed + static_cast<size_t>(moves)) return Refuse("wrong length");
    if (p.moveCount != moves) return Refuse("move count and history disagree");
    for (int i = 0; i < moves; ++i) {
        const std::int32_t word = words[at++];
        SavedPosition::Move move{(word >> 20) & 0xff, UnpackCell(word & 0xfffff)};
        if (word < 0 || word != (PackCell(move.from) | move.ring << 20) || move.ring >= ringCount ||
            !inRange(move.from))
            return Refuse("move out of range");
        p.history.push_back(move);
    }
    // Taking every move back must be possible: the ring on top of its tower,
    // its old slot the next free one of another tower, one turning step back.
    std::vector<SavedPosition::Cell> cells = p.rings;
    // Newest move first. cells and grid are working copies, so p keeps the position to resume.
    for (auto move = p.history.rbegin(); move != p.history.rend(); ++move) {
        SavedPosition::Cell& now = cells[static_cast<size_t>(move->ring)];
        if (now.row != height(now.column) - 1) return Refuse("history does not lead here");
        if (move->from.column == now.column) return Refuse("history does not lead here");
        grid[static_cast<size_t>(now.column)][static_cast<size_t>(now.row)] = -1;
        // A full tower is refused here too: its height equals the row count, which a row in range
        // never reaches.
        if (move->from.row != height(move->from.column))
            return Refuse("history does not lead here");
        // With four steps to a turn, a ring that left at 3 must now stand at 0.
        if ((move->from.counter + 1) % cycle != now.counter)
            return Refuse("history does not lead here");
        grid[static_cast<size_t>(move->from.column)][static_cast<size_t>(move->from.row)] =
            move->ring;
        now = move->from;
    }
    return {std::move(p), {}};
}

std::uint64_t PositionHash(const SavedPosition& position) {
    SavedPosition board = position;
    // The same board must hash alike whether or not its optimum has been found yet.
    board.optimum = -1;
    std::uint64_t hash = 14695981039346656037ull;
    for (std::int32_t word : EncodePosition(board)) {
        const auto bits = static_cast<std::uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

void StorePosition(Engine::PreferencesStore& prefs, const SavedPosition& position) {
    const std::vector<std::int32_t> words = EncodePosition(position);
    // Only what changed: a move changes a few words, and the store queues
    // every write for the frame's commit.
    auto set = [&prefs](const std::string& key, int value) {
        // The fallback is chosen to differ from the value, so a missing key counts as changed and
        // is written, even for 0.
        if (prefs.GetInt(key, value == 0 ? 1 : 0) != value) prefs.SetInt(key, value);
    };
    // Words left over from a longer history stay in the store; loading stops at the stored length
    // and ignores them.
    for (size_t i = 0; i < words.size(); ++i) set(Keys::ResumeWord(static_cast<int>(i)), words[i]);
    set(Keys::ResumeWords(), static_cast<int>(words.size()));
    set(Keys::ResumeCheck(), static_cast<int>(Checksum(kSavedPositionVersion, words)));
    set(Keys::ResumeFormat(), kSavedPositionVersion);
}

void ClearStoredPosition(Engine::PreferencesStore& prefs) {
    // Only the format is reset; the words stay, so the next store still writes just those that
    // differ.
    if (HasStoredPosition(prefs)) prefs.SetInt(Keys::ResumeFormat(), 0);
}

bool HasStoredPosition(const Engine::PreferencesStore& prefs) {
    return prefs.GetInt(Keys::ResumeFormat(), 0) != 0;
}

DecodedPosition LoadStoredPosition(const Engine::PreferencesStore& prefs) {
    const int version = prefs.GetInt(Keys::ResumeFormat(), 0);
    // No position and no reason means nothing was saved, whereas a refusal carries its reason.
    if (version == 0) return {};
    if (version != kSavedPositionVersion)
        return Refuse("format " + std::to_string(version) + " is not known");
    const int length = prefs.GetInt(Keys::ResumeWords(), -1);
    // The upper bound is 12 + 15 + 255 + 1 + 100000 = 100283 words; a damaged length stops here,
    // before it sizes the vector and drives the loop.
    if (length < kHeaderWords || length > kHeaderWords + 15 + 255 + 1 + kMaxHistory)
        return Refuse("bad length");
    std::vector<std::int32_t> words;
    words.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const std::string key = Keys::ResumeWord(i);
        const int word = prefs.GetInt(key, 0);
        // A stored 0 reads as 0 both times; a missing key returns the fallback and so gives 0,
        // then 1.
        if (word == 0 && prefs.GetInt(key, 1) == 1)
            return Refuse("word " + std::to_string(i) + " is missing");
        words.push_back(word);
    }
    if (static_cast<std::uint32_t>(prefs.GetInt(Keys::ResumeCheck(), 0)) !=
        Checksum(version, words))
        return Refuse("checksum does not match");
    return DecodePosition(words);
}

}  // namespace Kelvaro
