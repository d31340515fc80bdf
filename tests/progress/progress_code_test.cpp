// The progress code: every entry survives the trip, and a code that is
// damaged, cut short, foreign, newer or empty is refused with its message.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/store/memory_store.h"
#include "progress/progress_code.h"

namespace {

namespace Code = Kelvaro::ProgressCode;
using ValueType = Engine::PreferencesStore::ValueType;

// The entries sit at the edges of what a code has to carry: a negative balance, a stored zero, the
// smallest int, a fraction with no exact binary form, a negative zero and a key of 256 characters.
// The smallest int is written as a subtraction because 2147483648 does not fit an int before the
// minus sign applies. Other tests lean on these values too: the summary expects 12450 and exactly
// three chapter flags set to 1.
Engine::MemoryPreferencesStore AStore() {
    Engine::MemoryPreferencesStore store;
    store.SetInt("money", 12450);
    store.SetInt("tokens", -3);
    store.SetInt("isChapterBought0", 1);
    store.SetInt("isChapterBought1", 1);
    store.SetInt("isChapterBought2", 1);
    store.SetInt("chapterDogsLevels4", 0);
    store.SetInt("resumeWord7", -2147483647 - 1);
    store.SetFloat("cameraSensitivity", 0.1f);
    store.SetFloat("money", -0.0f);  // an int and a float of one name are two entries
    store.SetInt(std::string(256, 'k'), 7);
    return store;
}

bool Same(const Code::Entries& a, const Code::Entries& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].type != b[i].type) return false;
        if (a[i].type == ValueType::Int
                ? a[i].intValue != b[i].intValue
                : std::signbit(a[i].floatValue) != std::signbit(b[i].floatValue) ||
                      a[i].floatValue != b[i].floatValue)
            return false;
    }
    return true;
}

TEST(ProgressCode, EveryEntryComesBack) {
    const auto entries = AStore().Entries();
    const std::string code = Code::Encode(entries);
    EXPECT_TRUE(code.starts_with("RFP1-"));
    const Code::Decoded decoded = Code::Decode(code);
    // An assertion rather than an expectation: the next line dereferences the entries, which are
    // absent when decoding failed.
    ASSERT_TRUE(decoded.entries) << decoded.error;
    EXPECT_TRUE(Same(*decoded.entries, entries));
    // Pasted with line breaks and spaces, it still reads.
    std::string wrapped = " \n" + code.substr(0, 20) + "\r\n  " + code.substr(20) + "\n";
    EXPECT_TRUE(Code::Decode(wrapped).entries);
    EXPECT_TRUE(Code::Decode(Code::Encode({})).entries) << "an empty store has a code too";
}

TEST(ProgressCode, RefusedCodesSayWhy) {
    const std::string code = Code::Encode(AStore().Entries());
    const std::string damaged = "This code is damaged\nIt may be cut short or changed.";
    // Any one character changed, anywhere after the prefix, and any cut.
    for (size_t i = 5; i < code.size(); ++i) {
        // Work on a copy, so that exactly one character differs from the good code in each round.
        // An 'A' becomes 'B' and anything else becomes 'A', which guarantees a real change at
        // every position.
        std::string changed = code;
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(Code::Decode(changed).error, damaged) << "at " << i;
    }
    // Cuts run from the bare five-character prefix up to one character short of the whole code, so
    // even the loss of the last character must be noticed.
    for (size_t length = 5; length < code.size(); ++length)
        EXPECT_EQ(Code::Decode(code.substr(0, length)).error, damaged) << "cut at " << length;

    // Blank text gets the same answer as no text. The version digit is judged apart from the body:
    // substr(4) keeps the dash and the data, so only the digit differs, and 2 reads as newer while
    // 0 reads as damaged. An extra character at the end is refused as well.
    const struct {
        std::string text, error;
    } cases[] = {
        {"", "No progress code\nCopy a code first, then restore it."},
        {" \n\t", "No progress code\nCopy a code first, then restore it."},
        {"hello", "Not a progress code\nThis is not a Ringfolio progress code."},
        {"RFPx-AAAA", "Not a progress code\nThis is not a Ringfolio progress code."},
        {"RFP2" + code.substr(4), "A code from a newer game\nUpdate Ringfolio to restore it."},
        {"RFP0" + code.substr(4), damaged},
        {code + "A", damaged},
        {code.substr(0, 5) + "!" + code.substr(6), damaged},
    };
    for (const auto& c : cases) {
        const Code::Decoded decoded = Code::Decode(c.text);
        EXPECT_FALSE(decoded.entries) << c.text;
        EXPECT_EQ(decoded.error, c.error) << c.text;
    }
}

// The store also holds a float called "money", so the summary has to pick the int entry. Stored
// balances are grouped in threes, 1234567 becoming 1,234,567, while the four digits of 3000 stay
// ungrouped. One chapter takes the singular and zero takes the plural.
TEST(ProgressCode, ASummaryNamesCoinsAndChapters) {
    EXPECT_EQ(Code::Summary(AStore().Entries(), 3000), "12,450 coins, 3 chapters");
    EXPECT_EQ(Code::Summary({}, 3000), "3000 coins, 0 chapters")
        << "no balance stored: the wallet's start";
    Engine::MemoryPreferencesStore one;
    one.SetInt("isChapterBought0", 1);
    one.SetInt("money", 1234567);
    EXPECT_EQ(Code::Summary(one.Entries(), 3000), "1,234,567 coins, 1 chapter");
}

// After a restore the store reads exactly as the code's: what the code
// lacks reads as absent does (a locked picture -1, no stars 0, the wallet's
// start), settings the code lacks stay.
TEST(ProgressCode, ARestoreLeavesTheStoreReadingAsTheCode) {
    Engine::MemoryPreferencesStore from;
    from.SetInt("isChapterBought0", 1);
    from.SetInt("chapterDogsLevels0", 0);
    Engine::MemoryPreferencesStore into = AStore();
    into.SetFloat("soundVolume", 40);
    into.SetInt("reducedMotion", 1);
    // The entries take the whole trip through text before they are restored. The last two
    // arguments are the balances for a code without any: money goes from 12450 to 3000 and tokens
    // from -3 to 1.
    Code::Restore(into, *Code::Decode(Code::Encode(from.Entries())).entries, 3000, 1);
    EXPECT_EQ(into.GetInt("isChapterBought0"), 1);
    EXPECT_EQ(into.GetInt("chapterDogsLevels0", -1), 0);
    // AStore had a 0 here. Reading -1, the fallback given, shows that the old entry no longer
    // counts, whereas the 0 one line up shows that the code's own zero did arrive.
    EXPECT_EQ(into.GetInt("chapterDogsLevels4", -1), -1);
    EXPECT_EQ(into.GetInt("isChapterBought1"), 0);
    EXPECT_EQ(into.GetInt("resumeWord7"), 0);
    EXPECT_EQ(into.GetInt("money"), 3000);
    EXPECT_EQ(into.GetInt("tokens"), 1);
    EXPECT_EQ(into.GetFloat("soundVolume"), 40);
    EXPECT_EQ(into.GetInt("reducedMotion"), 1) << "a setting the code lacks is kept";
}

}  // namespace
