/*
 * Turns a board's deal, with or without a list of moves, into a short text code and back.
 * EncodeChallenge packs the fields into bytes, adds a checksum and spells them through ToText;
 * DecodeChallenge strips any link with CodeOf, reads the bytes through FromText and checks length,
 * checksum and spelling before it trusts a field. Both sides rely on the same byte layout and
 * high-bit-first order, so a change to one needs the same change in the other.
 */
#include "board/challenge.h"

#include "board/level_records.h"
#include "board/level_rules.h"

namespace Kelvaro {

std::optional<ChallengeBoard> ChallengeRecords::current;
std::string ChallengeRecords::refusal;
// ChallengeLink puts this straight before the code, so a new value must be one CodeOf can strip: a
// known scheme, or a base ending in "#c=".
std::string ChallengeRecords::linkBase = "ringfolio:";

namespace {

// Bytes: version; columns-3 (2 bits), colours-1 (2), mechanics (2), hard,
// has moves; the turning step (2 bytes); chapter+1 (0: none); picture+1
// (0: neutral); the seed (4 bytes); with moves their count and 5 bits each
// (from x 5 + to); then a 16-bit checksum of everything before it.
constexpr std::size_t kHeaderBytes = 10;
constexpr std::size_t kChecksumBytes = 2;
// A move from 3 to 1 is 3 x 5 + 1 = 16. The target must be 0 to 4 for the division by 5 to give
// both columns back.
constexpr int kMoveBits = 5;
// The text: "R", the version as one character, then the bytes after the
// version six bits a character.
constexpr char kMark = 'R';
// The characters after the first two, turned into bytes, less the header without its version, the
// count byte and the checksum. The count is stored in one byte, so this must also stay within 255.
constexpr std::size_t kMaxMoves =
    (((kMaxChallengeCodeLength - 2) * 6 / 8) - (kHeaderBytes - 1) - 1 - kChecksumBytes) * 8 /
    kMoveBits;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet, so the two must keep the same order; -1 marks a character outside it.
int DigitOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Takes six bits at a time from the top of the pending ones. The byte 0xFF gives 63, "_", then its
// last two bits padded with zeros, 48, "w". Older bits may run off the top of the accumulator, as
// only the lowest count bits are still wanted.
std::string ToText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (const std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kAlphabet[(bits >> count) & 63];
        }
    }
    if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63];
    return text;
}

// Whole bytes only; left-over bits of a last partial character are dropped.
std::optional<std::vector<std::uint8_t>> FromText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int digit = DigitOf(c);
        if (digit < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // The cast drops the higher bits, which earlier bytes have already used.
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

// A 32-bit FNV-1a hash whose upper half is folded into the lower, so that all 32 bits affect the
// 16 kept.
std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// Rounds up to whole bytes: 3 moves take 15 bits, so 2 bytes.
std::size_t MoveBytes(std::size_t moves) { return (moves * kMoveBits + 7) / 8; }

// The result is a view into the caller's text and lives no longer than that text.
std::string_view CodeOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t'))
        text.remove_suffix(1);
    if (const std::size_t mark = text.rfind("#c="); mark != std::string_view::npos)
        return text.substr(mark + 3);
    // The longer scheme comes first; otherwise "ringfolio:" would match it too and leave the
    // slashes in the code.
    for (const std::string_view scheme : {"ringfolio://", "ringfolio:"}) {
        if (text.substr(0, scheme.size()) == scheme) return text.substr(scheme.size());
    }
    return text;
}

const char* MechanicName(int mechanics) {
    return mechanics == 0 ? "flip" : mechanics == 1 ? "spin" : "plain";
}

}  // namespace

// The moves are left out, so the same deal with and without a solution counts as the same.
bool ChallengeBoard::SameDeal(const ChallengeBoard& other) const {
    return columns == other.columns && colours == other.colours && mechanics == other.mechanics &&
           rotationAngle == other.rotationAngle && hard == other.hard && chapter == other.chapter &&
           picture == other.picture && seed == other.seed;
}

std::string EncodeChallenge(const ChallengeBoard& board, int version) {
    // A list too long for the code is dropped whole rather than cut, and the board is still
    // encoded.
    const bool withMoves = !board.moves.empty() && board.moves.size() <= kMaxMoves;
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(version));
    // 5 columns, 4 colours, mechanics 1, hard and no moves give 128 + 48 + 4 + 2 = 182.
    bytes.push_back(static_cast<std::uint8_t>(
        ((board.columns - 3) & 3) << 6 | ((board.colours - 1) & 3) << 4 |
        (board.mechanics & 3) << 2 | (board.hard ? 2 : 0) | (withMoves ? 1 : 0)));
    bytes.push_back(static_cast<std::uint8_t>(board.rotationAngle >> 8));
    bytes.push_back(static_cast<std::uint8_t>(board.rotationAngle));
    bytes.push_back(static_cast<std::uint8_t>(board.chapter + 1));
    bytes.push_back(static_cast<std::uint8_t>(board.picture + 1));
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(board.seed >> shift));
    if (withMoves) {
        bytes.push_back(static_cast<std::uint8_t>(board.moves.size()));
        std::vector<std::uint8_t> packed(MoveBytes(board.moves.size()), 0);
        std::size_t bit = 0;
        for (const auto& [from, to] : board.moves) {
            const int value = from * 5 + to;
            // Moves follow one another without padding, so the second one takes bits 5 to 9 and
            // crosses into the next byte.
            for (int b = kMoveBits - 1; b >= 0; --b, ++bit) {
                if ((value >> b) & 1)
                    packed[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
            }
        }
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }
    // The sum covers the version byte as well, although that byte is not among those passed to
    // ToText.
    const std::uint16_t sum = Checksum(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(sum >> 8));
    bytes.push_back(static_cast<std::uint8_t>(sum));
    // Skips the first byte because the version already stands as the second character.
    return std::string{kMark, kAlphabet[version & 63]} + ToText({bytes.begin() + 1, bytes.end()});
}

ChallengeDecoding DecodeChallenge(std::string_view codeOrLink) {
    const std::string_view code = CodeOf(codeOrLink);
    const auto refuse = [](const char* why) { return ChallengeDecoding{std::nullopt, why}; };
    constexpr const char* kForeign = "This is not a Ringfolio challenge code.";
    constexpr const char* kIncomplete =
        "This challenge code is incomplete: part of it was not copied.";
    constexpr const char* kDamaged =
        "This challenge code is damaged: a character is wrong or missing.";
    if (code.size() < 2 || code.size() > kMaxChallengeCodeLength || code[0] != kMark)
        return refuse(kForeign);
    const int version = DigitOf(code[1]);
    const auto rest = FromText(code.substr(2));
    if (version <= 0 || !rest) return refuse(kForeign);
    // Tested before length and checksum, as a newer version may lay out its bytes differently.
    if (version > kChallengeVersion)
        return refuse(
            "This challenge comes from a newer version of Ringfolio: update the game to play it.");
    // Puts the version byte back in front, so the offsets and the checksum match the encoder's.
    auto bytes = std::optional<std::vector<std::uint8_t>>(std::in_place, 1,
                                                          static_cast<std::uint8_t>(version));
    bytes->insert(bytes->end(), rest->begin(), rest->end());
    if (bytes->size() < kHeaderBytes + kChecksumBytes) return refuse(kIncomplete);
    const std::uint8_t* data = bytes->data();
    const bool withMoves = (data[1] & 1) != 0;
    std::size_t moveCount = 0;
    // Without moves this is 12 bytes. The text holds 11 of them, 88 bits in 15 characters, so the
    // whole code has 17.
    std::size_t expected = kHeaderBytes + kChecksumBytes;
    if (withMoves) {
        if (bytes->size() < kHeaderBytes + 1 + kChecksumBytes) return refuse(kIncomplete);
        moveCount = data[kHeaderBytes];
        expected += 1 + MoveBytes(moveCount);
    }
    // Too few bytes count as a partial copy, too many as damage.
    if (bytes->size() < expected) return refuse(kIncomplete);
    // A code of this length has exactly this many characters; one more is not ours.
    if (bytes->size() > expected || code.size() != 2 + ((expected - 1) * 8 + 5) / 6)
        return refuse(kDamaged);
    const std::uint16_t sum = Checksum(data, expected - kChecksumBytes);
    if (data[expected - 2] != (sum >> 8) || data[expected - 1] != (sum & 0xff))
        return refuse(kDamaged);
    // The last character's spare bits are zero in every code we make.
    if (ToText({bytes->begin() + 1, bytes->end()}) != code.substr(2)) return refuse(kDamaged);

    ChallengeBoard board;
    // The checksum only shows that the text arrived as it was written; whether the values make a
    // playable board is tested below.
    board.columns = 3 + (data[1] >> 6);
    board.colours = 1 + ((data[1] >> 4) & 3);
    board.mechanics = (data[1] >> 2) & 3;
    board.hard = (data[1] & 2) != 0;
    board.rotationAngle = data[2] << 8 | data[3];
    board.chapter = data[4] - 1;
    board.picture = data[5] - 1;
    board.seed = static_cast<std::uint32_t>(data[6]) << 24 |
                 static_cast<std::uint32_t>(data[7]) << 16 |
                 static_cast<std::uint32_t>(data[8]) << 8 | data[9];
    constexpr const char* kUndealable =
        "This challenge names a board this version of Ringfolio cannot deal.";
    if (!LevelRules::LevelProblem(board.columns, board.colours, board.mechanics,
                                  board.rotationAngle)
             .empty())
        return refuse(kUndealable);
    // Chapter -1 stands for none and needs no name.
    if (board.chapter >= 0 && !ChapterNameOf(board.chapter)) return refuse(kUndealable);
    if (board.picture > 99) return refuse(kUndealable);
    // The moves start after the header and the count byte, at bit 88.
    std::size_t bit = (kHeaderBytes + 1) * 8;
    for (std::size_t m = 0; m < moveCount; ++m) {
        int value = 0;
        for (int b = 0; b < kMoveBits; ++b, ++bit)
            value = value << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1);
        const int from = value / 5, to = value % 5;
        // Five bits reach 31, so a value can name a column the board lacks. Only the column
        // numbers are checked here; the moves are not played.
        if (from >= board.columns || to >= board.columns || from == to) return refuse(kUndealable);
        board.moves.emplace_back(from, to);
    }
    // Success is a board with an empty reason, a refusal a reason without a board.
    return {board, {}};
}

std::string ChallengeLink(std::string_view code) {
    return ChallengeRecords::linkBase + std::string(code);
}

// A negative best leaves that part out. With a best it reads like "Ringfolio 5x4 spin: 12 moves,
// best 10".
std::string ChallengeResultLine(const ChallengeBoard& board, int moves, int best) {
    std::string line = "Ringfolio " + std::to_string(board.columns) + "x" +
                       std::to_string(board.colours) + " " + MechanicName(board.mechanics) + ": " +
                       std::to_string(moves) + (moves == 1 ? " move" : " moves");
    if (best >= 0) line += ", best " + std::to_string(best);
    return line;
}

}  // namespace Kelvaro
