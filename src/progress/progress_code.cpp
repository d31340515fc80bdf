/*
 * Turns the entries of the preferences store into a text code and back. Encode packs a count, the
 * typed entries and a checksum into bytes, then spells them as letters behind a prefix and
 * version; Decode undoes the layers in reverse and returns either all entries or a message. Decode
 * does not touch the store, so a refused code changes nothing, and Summary can describe a code
 * before Restore applies it. The layout lives in both Encode and Decode, which must change
 * together.
 */
#include "progress/progress_code.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "progress/keys.h"

namespace Kelvaro::ProgressCode {

namespace {

// std::bit_cast, which the web build's library lacks.
template <class To, class From>
To BitCast(const From& from) {
    // Copying the bytes avoids the undefined behaviour of reading a float through an integer
    // pointer; the sizes must match for the copy to fill the result.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

using Entry = Engine::PreferencesStore::Entry;
using ValueType = Engine::PreferencesStore::ValueType;

constexpr std::string_view kPrefix = "RFP";
// A letter's position is its six-bit value. The last two are the URL-safe choices, so a code has
// no '+' or '/'.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kMaxEntries = 100000;

// A headline and a line of detail.
const char* const kEmpty = "No progress code\nCopy a code first, then restore it.";
const char* const kForeign = "Not a progress code\nThis is not a Ringfolio progress code.";
const char* const kNewer = "A code from a newer game\nUpdate Ringfolio to restore it.";
const char* const kDamaged = "This code is damaged\nIt may be cut short or changed.";

// 32-bit FNV-1a. Bytes are taken unsigned, since a negative char would flip the upper bits of the
// hash as well; the multiplication is meant to wrap.
std::uint32_t Checksum(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Low byte first on any machine, as Reader::Word expects: 258 becomes 2, 1, 0, 0.
void PutWord(std::string& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((word >> shift) & 0xff));
}

std::string Base64(std::string_view bytes) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = buffer << 8 | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(buffer >> bits) & 0x3f]);
        }
    }
    // The last bits are filled up with zeros and no '=' is added. A single byte 0xFF gives 63 and
    // then 48, "_w".
    if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3f]);
    return out;
}

// Accepts one spelling per byte string. "_w" gives 0xFF, but "_x" leaves the bits 0001 and is
// refused; five letters leave six bits over, a letter that completes no byte, and are refused too.
std::optional<std::string> FromBase64(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = std::find(kAlphabet, kAlphabet + 64, c);
        if (at == kAlphabet + 64) return std::nullopt;
        buffer = buffer << 6 | static_cast<std::uint32_t>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    // Leftover bits are padding, and zero in a code this program wrote.
    if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// Reads the body: a count, then per entry its type, key and value.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::uint32_t> Word() {
        // at_ does not pass the size, so the subtraction cannot wrap. A failed read leaves the
        // position where it was.
        if (bytes_.size() - at_ < 4) return std::nullopt;
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_++]))
                    << (8 * i);
        return word;
    }
    std::optional<unsigned> Byte() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    std::optional<std::string_view> Text(size_t length) {
        if (bytes_.size() - at_ < length) return std::nullopt;
        // A view into the reader's bytes, valid while they live; Decode copies the key into its
        // entry.
        const std::string_view text = bytes_.substr(at_, length);
        at_ += length;
        return text;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

std::string Grouped(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Four digits read at a glance; from five on, groups of three.
    if (digits.size() > 4) {
        // Works from the right so the places still to come do not shift: 1234567 becomes 1234,567
        // and then 1,234,567.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), ",");
    }
    return (value < 0 ? "-" : "") + digits;
}

bool IsLevelUnlockKey(std::string_view key) {
    // "chapter" + chapter name + "Levels" + picture index: absent reads as locked (-1).
    if (!key.starts_with("chapter")) return false;
    // The last "Levels" counts, as a chapter name may contain the word itself. At least one digit
    // must follow its six letters.
    const size_t levels = key.rfind("Levels");
    if (levels == std::string_view::npos || levels + 6 >= key.size()) return false;
    return std::all_of(key.begin() + static_cast<long>(levels) + 6, key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string Encode(const Entries& entries) {
    std::string body;
    PutWord(body, static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        body.push_back(entry.type == ValueType::Int ? 'i' : 'f');
        // The key length takes two bytes, low one first: 300 is stored as 44, 1.
        body.push_back(static_cast<char>(entry.key.size() & 0xff));
        body.push_back(static_cast<char>(entry.key.size() >> 8));
        body += entry.key;
        PutWord(body, entry.type == ValueType::Int ? static_cast<std::uint32_t>(entry.intValue)
                                                   : BitCast<std::uint32_t>(entry.floatValue));
    }
    const std::string version = std::to_string(kVersion);
    // The version is hashed too, though it stands outside the letters, so a code whose version was
    // altered does not match.
    PutWord(body, Checksum(version + body));
    return std::string(kPrefix) + version + "-" + Base64(body);
}

Decoded Decode(std::string_view raw) {
    std::string text;
    // Dropped everywhere, not just at the ends, so a code broken over several lines still reads.
    for (char c : raw)
        if (!std::isspace(static_cast<unsigned char>(c))) text.push_back(c);
    if (text.empty()) return {std::nullopt, kEmpty};
    if (!text.starts_with(kPrefix)) return {std::nullopt, kForeign};
    // The first dash ends the version; later ones belong to the alphabet.
    const size_t dash = text.find('-');
    const std::string version = text.substr(
        kPrefix.size(), dash == std::string::npos ? std::string::npos : dash - kPrefix.size());
    // Six digits at most keep std::stoi below from throwing on an overflow, and the digit test
    // keeps it from throwing on text.
    if (version.empty() || version.size() > 6 ||
        !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {std::nullopt, kForeign};
    // Tested before the dash and the checksum, because a newer version may lay out the rest
    // differently.
    if (std::stoi(version) > kVersion) return {std::nullopt, kNewer};
    if (std::stoi(version) != kVersion || dash == std::string::npos)
        return {std::nullopt, kDamaged};

    const std::optional<std::string> body = FromBase64(std::string_view(text).substr(dash + 1));
    // Eight bytes are the least a body can have: the count and the checksum of a code without
    // entries. The subtractions below rely on it.
    if (!body || body->size() < 8) return {std::nullopt, kDamaged};
    const std::string_view entriesPart = std::string_view(*body).substr(0, body->size() - 4);
    Reader tail(std::string_view(*body).substr(body->size() - 4));
    // Hashes the version as it was typed, so one with a leading zero passes the number test but
    // fails here.
    if (tail.Word() != Checksum(version + std::string(entriesPart)))
        return {std::nullopt, kDamaged};

    Reader reader(entriesPart);
    const auto count = reader.Word();
    if (!count || *count > kMaxEntries) return {std::nullopt, kDamaged};
    Entries entries;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = reader.Byte(), low = reader.Byte(), high = reader.Byte();
        if (!type || !low || !high || (*type != 'i' && *type != 'f'))
            return {std::nullopt, kDamaged};
        const auto key = reader.Text(*low | *high << 8);
        const auto value = reader.Word();
        if (!key || !value || !Engine::IsStoreKey(*key)) return {std::nullopt, kDamaged};
        Entry entry{std::string(*key), *type == 'i' ? ValueType::Int : ValueType::Float, 0, 0};
        if (entry.type == ValueType::Int) {
            // Undoes Encode's cast, so negative values survive: -1 travels as 0xFFFFFFFF.
            entry.intValue = static_cast<int>(*value);
        } else {
            entry.floatValue = BitCast<float>(*value);
            if (!std::isfinite(entry.floatValue)) return {std::nullopt, kDamaged};
        }
        // In the store's order, each entry once.
        if (!entries.empty()) {
            const Entry& last = entries.back();
            // The type is part of the order, so one key may appear once as an integer and once as
            // a float.
            if (std::tie(last.key, last.type) >= std::tie(entry.key, entry.type))
                return {std::nullopt, kDamaged};
        }
        entries.push_back(std::move(entry));
    }
    if (!reader.AtEnd()) return {std::nullopt, kDamaged};
    return {std::move(entries), {}};
}

std::string Summary(const Entries& entries, int startMoney) {
    long long money = startMoney;
    int chapters = 0;
    for (const Entry& entry : entries) {
        if (entry.type != ValueType::Int) continue;
        // Without a money entry the starting sum stays, which is also what Restore would set.
        if (entry.key == Keys::Money()) money = entry.intValue;
        if (entry.key.starts_with("isChapterBought") && entry.intValue == 1) ++chapters;
    }
    return Grouped(money) + " coins, " + std::to_string(chapters) +
           (chapters == 1 ? " chapter" : " chapters");
}

void Restore(Engine::PreferencesStore& prefs, const Entries& entries, int startMoney,
             int startTokens) {
    std::map<std::pair<std::string, ValueType>, const Entry*> wanted;
    // The map points into `entries`, which must stay unchanged while it is in use.
    for (const Entry& entry : entries) wanted[{entry.key, entry.type}] = &entry;
    // The store cannot forget a key: what the code lacks is set to what the
    // game reads for a missing key (a locked picture, no stars, no purchase).
    for (const Entry& entry : prefs.Entries()) {
        if (wanted.count({entry.key, entry.type}) != 0) continue;
        // Settings are kept as they are: the floats and the accessibility
        // choices (a code from before them must not turn them off).
        if (entry.type == ValueType::Float || Keys::IsAccessibilityChoice(entry.key)) continue;
        const int absent = entry.key == Keys::Money()    ? startMoney
                           : entry.key == Keys::Tokens() ? startTokens
                           : IsLevelUnlockKey(entry.key) ? -1
                                                         : 0;
        prefs.SetInt(entry.key, absent);
    }
    for (const Entry& entry : entries) {
        if (entry.type == ValueType::Int) {
            prefs.SetInt(entry.key, entry.intValue);
        } else {
            prefs.SetFloat(entry.key, entry.floatValue);
        }
    }
}

}  // namespace Kelvaro::ProgressCode
