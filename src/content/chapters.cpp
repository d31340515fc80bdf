/*
 * Turns the chapter JSON into a checked ChapterTable, or into one message that names the first
 * problem and where it lies. ParseChapterTable walks the document and hands each chapter to
 * ReadChapter, which hands each difficulty level to ReadStep; all of them read through an
 * ObjectReader that writes to the same error string, so a failure deep inside only has to return.
 * The table reaches the result after the last check, never half filled. LoadGameContent stores the
 * outcome for the whole game, and GameChapters loads it on first use.
 */
#include "content/chapters.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "board/level_records.h"
#include "board/level_rules.h"
#include "engine/core/content_dir.h"
#include "platform/engine/store.h"
#include "progress/keys.h"
#include "content/content_file.h"
#include "content/game_content.h"

namespace Scenes {

namespace {

using Json = nlohmann::ordered_json;

// Reads one JSON object, collecting the first problem with where it lies.
class ObjectReader {
public:
    // Keeps references to the object and the error string, so both must outlive the reader.
    // Readers of nested objects are given the same error string.
    ObjectReader(const Json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {}

    // Refuses entries outside the list, so a misspelled key is reported and not silently ignored.
    // Missing entries are left for Member to find.
    bool IsObject(std::initializer_list<const char*> keys) {
        if (!object_.is_object()) return Fail("must be a JSON object");
        for (const auto& [key, value] : object_.items()) {
            bool known = false;
            for (const char* each : keys) known = known || key == each;
            if (!known) return Fail("has an unknown entry \"" + key + "\"");
        }
        return true;
    }

    // Gives null once an error is noted, even for a key that exists, so nothing more is read
    // through this reader after a failure.
    const Json* Member(const char* key) {
        if (!error_.empty()) return nullptr;
        auto found = object_.find(key);
        if (found == object_.end()) {
            Fail(std::string("has no \"") + key + "\"");
            return nullptr;
        }
        return &*found;
    }

    // Both bounds are inclusive, and out is written only on success. A value such as 3.0 is
    // refused, because the parser holds it as a floating-point number.
    bool Int(const char* key, int low, int high, int& out) {
        const Json* value = Member(key);
        if (value == nullptr) return false;
        if (!value->is_number_integer()) return Fail(Quoted(key) + " must be a whole number");
        // Unsigned above the signed range reads as out of range, not wrapped.
        bool inRange = false;
        if (value->is_number_unsigned()) {
            const unsigned long long number = value->get<unsigned long long>();
            // A negative low must not be cast: INT_MIN would become a huge unsigned number and
            // refuse nearly everything. The cast of high relies on high not being negative. With
            // high at INT_MAX, 3000000000 is compared in full and refused.
            inRange = (low <= 0 || number >= static_cast<unsigned long long>(low)) &&
                      number <= static_cast<unsigned long long>(high);
        } else {
            const long long number = value->get<long long>();
            inRange = number >= low && number <= high;
        }
        if (!inRange) {
            return Fail(Quoted(key) + " must be " + Range(low, high) + ", not " + value->dump());
        }
        out = value->get<int>();
        return true;
    }

    bool Float(const char* key, float low, float& out) {
        const Json* value = Member(key);
        if (value == nullptr) return false;
        if (!value->is_number()) return Fail(Quoted(key) + " must be a number");
        const double number = value->get<double>();
        // Compared as a double, before narrowing: 1e39 is a finite double but lies beyond the
        // largest float, so the cast below never sees it.
        if (!std::isfinite(number) || number < low || number > std::numeric_limits<float>::max()) {
            return Fail(Quoted(key) + " must be at least " + std::to_string(low) + ", not " +
                        value->dump());
        }
        out = static_cast<float>(number);
        return true;
    }

    bool String(const char* key, std::string& out) {
        const Json* value = Member(key);
        if (value == nullptr) return false;
        if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
            return Fail(Quoted(key) + " must be a text that is not empty");
        }
        out = value->get<std::string>();
        return true;
    }

    const Json* Array(const char* key) {
        const Json* value = Member(key);
        if (value == nullptr) return nullptr;
        if (!value->is_array()) {
            Fail(Quoted(key) + " must be a list");
            return nullptr;
        }
        return value;
    }

    // Returns false in every case, so a check can note the problem and leave in one statement. A
    // later problem does not replace the first.
    bool Fail(const std::string& what) {
        if (error_.empty()) error_ = where_ + " " + what;
        return false;
    }

private:
    static std::string Quoted(const char* key) { return std::string("\"") + key + "\""; }
    static std::string Range(int low, int high) {
        // INT_MAX stands for no upper limit, so a price of -5 reads as "must be at least 0, not
        // -5".
        if (high == INT_MAX) return "at least " + std::to_string(low);
        return "from " + std::to_string(low) + " to " + std::to_string(high);
    }

    const Json& object_;
    std::string where_;
    std::string& error_;
};

// Bounds that keep start-up quick and every key storable; far above what a
// chapter of a phone puzzle needs.
constexpr size_t kMaxChapters = 100;
// Caps both the picture count and the length of the difficulty list.
constexpr int kMaxPictures = 1000;
// Counts bytes, not characters: a name in two-byte UTF-8 letters may have 32 of them. The
// assertion below adds up to 22 + 64 + 10 = 96 bytes for the longest key. The last panel's title
// has the same limit.
constexpr size_t kMaxNameBytes = 64;
// The longest key is a 22-byte literal, the name and a level number, which
// the store's key rule must hold.
static_assert(22 + kMaxNameBytes + 10 <= Engine::kMaxStoreKeyBytes);

bool HasControlCharacter(std::string_view text) {
    // The bytes must be unsigned: where char is signed, the bytes of a UTF-8 letter would be
    // negative and pass for control characters.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// A name as messages show it: quoted, control characters escaped, cut short.
std::string Shown(const std::string& name) {
    constexpr size_t kShownBytes = 40;
    // The cut at 40 bytes may split a UTF-8 character. The replace handler puts a substitute
    // there, where the default one would throw while an error message is being built.
    std::string text =
        Json(name.substr(0, kShownBytes)).dump(-1, ' ', false, Json::error_handler_t::replace);
    // One place before the end is just inside the closing quote, so the dots appear within the
    // quoted name.
    if (name.size() > kShownBytes) text.insert(text.size() - 1, "...");
    return text;
}

bool ReadStep(const Json& json, const std::string& where, DifficultyStep& step,
              std::string& error) {
    ObjectReader reader(json, where, error);
    if (!reader.IsObject({"numberOfColumns", "numberOfColors", "moneyCoef"})) return false;
    // Int checks only the type and that the number fits an int; the real limits come from
    // BoardSizeProblem, whose text becomes the message.
    if (!reader.Int("numberOfColumns", INT_MIN, INT_MAX, step.numberOfColumns) ||
        !reader.Int("numberOfColors", INT_MIN, INT_MAX, step.numberOfColors)) {
        return false;
    }
    // The board's own rules, so every level the menu launches is one it deals.
    if (const std::string problem =
            Kelvaro::LevelRules::BoardSizeProblem(step.numberOfColumns, step.numberOfColors);
        !problem.empty()) {
        return reader.Fail(problem);
    }
    return reader.Float("moneyCoef", 0, step.moneyCoef);
}

bool ReadChapter(const Json& json, size_t index, ChapterData& chapter, std::string& error) {
    const std::string where = "chapter " + std::to_string(index);
    // The name is picked up ahead of the checks so that even a message about an unknown entry can
    // show it. contains has to come first, since operator[] on a const object requires the key to
    // exist.
    if (json.is_object() && json.contains("name") && json["name"].is_string()) {
        chapter.name = json["name"].get<std::string>();
    }
    const std::string named =
        chapter.name.empty() ? where : where + " (" + Shown(chapter.name) + ")";
    ObjectReader reader(json, named, error);
    if (!reader.IsObject({"name", "price", "pictures", "levelStartCoast", "levelC", "mechanics",
                          "rotationAngle", "difficultyLevels"}) ||
        !reader.String("name", chapter.name)) {
        return false;
    }
    // The name goes into every key of the chapter and onto its panel.
    if (chapter.name.size() > kMaxNameBytes) {
        return reader.Fail("has a name of " + std::to_string(chapter.name.size()) +
                           " bytes; at most " + std::to_string(kMaxNameBytes) + " are allowed");
    }
    if (HasControlCharacter(chapter.name)) {
        return reader.Fail("has a name with a control character; its keys could not be stored");
    }
    if (!Kelvaro::Keys::FitsKeys(chapter.name)) {
        return reader.Fail(
            "has a name that ends in a decimal digit; its level keys would run into those of "
            "another chapter (level 0 of \"A1\" and level 10 of \"A\" share a star key)");
    }
    // The way back from a level maps these names to fixed chapter indices.
    if (const std::optional<int> fixed = Kelvaro::ChapterIndexOf(chapter.name);
        fixed && *fixed != static_cast<int>(index)) {
        // A name without a fixed index never gets here and may stand at any position.
        return reader.Fail("must be chapter " + std::to_string(*fixed) +
                           ": the return from a level reopens that chapter index");
    }
    // pictures starts at 2 because the level count below is one less: that leaves at least one
    // level and keeps the unsigned subtraction from wrapping.
    if (!reader.Int("price", 0, INT_MAX, chapter.price) ||
        !reader.Int("pictures", 2, kMaxPictures, chapter.pictures) ||
        !reader.Int("levelStartCoast", 0, INT_MAX, chapter.levelStartCoast) ||
        !reader.Int("levelC", 0, INT_MAX, chapter.levelC) ||
        !reader.Int("mechanics", 0, 1, chapter.mechanics) ||
        !reader.Int("rotationAngle", INT_MIN, INT_MAX, chapter.rotationAngle)) {
        return false;
    }
    // Mechanics is limited to the two turning modes above: the board runs a
    // level without one, but such a level can never be won.
    if (const std::string problem =
            Kelvaro::LevelRules::TurningProblem(chapter.mechanics, chapter.rotationAngle);
        !problem.empty()) {
        return reader.Fail(problem);
    }
    const Json* steps = reader.Array("difficultyLevels");
    if (steps == nullptr) return false;
    // With 5 pictures there are 4 levels, so the list needs 4 to 1000 entries. Entries beyond the
    // levels are kept, and they must pass the same checks.
    const size_t levels = static_cast<size_t>(chapter.pictures) - 1;
    if (steps->size() > static_cast<size_t>(kMaxPictures)) {
        return reader.Fail("has " + std::to_string(steps->size()) +
                           " \"difficultyLevels\"; at most " + std::to_string(kMaxPictures) +
                           " are allowed");
    }
    if (steps->size() < levels) {
        return reader.Fail("has " + std::to_string(levels) + " levels but only " +
                           std::to_string(steps->size()) + " \"difficultyLevels\"");
    }
    chapter.difficultyLevels.resize(steps->size());
    for (size_t i = 0; i < steps->size(); ++i) {
        if (!ReadStep((*steps)[i], named + " difficulty level " + std::to_string(i),
                      chapter.difficultyLevels[i], error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The list is one longer than the chapters: prices 0 and 500 give 0, 500, 0. Code that indexes it
// by chapter can therefore go one past the last chapter.
std::vector<int> ChapterTable::ChapterCoasts() const {
    std::vector<int> coasts;
    for (const ChapterData& chapter : chapters) coasts.push_back(chapter.price);
    coasts.push_back(0);
    return coasts;
}

ChapterTableResult ParseChapterTable(std::string_view jsonText) {
    ChapterTableResult result;
    Json json;
    if (std::string problem; !Content::ParseJson(jsonText, json, problem)) {
        result.error = "is not valid JSON: " + problem;
        return result;
    }
    auto table = std::make_shared<ChapterTable>();
    // The reader writes straight into result.error, which is why the failing branches below simply
    // return result.
    ObjectReader root(json, "the content", result.error);
    if (!root.IsObject({"chapters", "lastPanel"})) return result;
    const Json* chapters = root.Array("chapters");
    if (chapters == nullptr) return result;
    if (chapters->empty()) {
        root.Fail("lists no chapters");
        return result;
    }
    if (chapters->size() > kMaxChapters) {
        root.Fail("lists " + std::to_string(chapters->size()) + " chapters; at most " +
                  std::to_string(kMaxChapters) + " are allowed");
        return result;
    }
    std::set<std::string> names;
    table->chapters.resize(chapters->size());
    for (size_t i = 0; i < chapters->size(); ++i) {
        ChapterData& chapter = table->chapters[i];
        if (!ReadChapter((*chapters)[i], i, chapter, result.error)) return result;
        // insert reports false for a name already in the set. The comparison is exact, so names
        // that differ only in case count as different.
        if (!names.insert(chapter.name).second) {
            result.error = "chapter " + std::to_string(i) + " (\"" + chapter.name +
                           "\") has the name of an earlier chapter; they would share every key";
            return result;
        }
    }
    const Json* lastPanel = root.Member("lastPanel");
    if (lastPanel == nullptr) return result;
    ObjectReader last(*lastPanel, "the last panel", result.error);
    if (!last.IsObject({"title"}) || !last.String("title", table->lastPanelTitle)) return result;
    if (table->lastPanelTitle.size() > kMaxNameBytes ||
        HasControlCharacter(table->lastPanelTitle)) {
        last.Fail("\"title\" must be at most " + std::to_string(kMaxNameBytes) +
                  " bytes without control characters");
        return result;
    }
    // Set only here, so a result that carries a table has passed every check.
    result.table = std::move(table);
    return result;
}

ChapterTableResult LoadChapterTable(const std::filesystem::path& file) {
    bool unreadable = false;
    ChapterTableResult result =
        Content::LoadContentFile(file, "chapter content", ParseChapterTable, &unreadable);
    // The search path is added only if the loader flagged the file as unreadable and there is no
    // content directory. For a file that was read but refused, the place would explain nothing.
    if (unreadable && Engine::ContentDirectory().empty()) {
        result.error += Content::Escaped(" (no content folder found; looked in " +
                                         Engine::ContentSearchPath() + ")");
    }
    return result;
}

std::filesystem::path DefaultChapterFile() { return Engine::ContentFile("chapters.json"); }

// Replaces the stored result even when loading fails, so an earlier good table does not survive a
// failed reload. Returns nothing on success and the message otherwise.
std::optional<std::string> LoadGameContent(const std::filesystem::path& file) {
    Content::TheGameContent().chapters = LoadChapterTable(file);
    if (*Content::TheGameContent().chapters) return std::nullopt;
    return Content::TheGameContent().chapters->error;
}

// A failed load is stored too, so later calls return the same error without reading the file
// again. Callers must check the result before they use its table.
const ChapterTableResult& GameChapters() {
    if (!Content::TheGameContent().chapters) LoadGameContent();
    return *Content::TheGameContent().chapters;
}

}  // namespace Scenes
