// libFuzzer target for the chapter content parser: any bytes must give a
// table or a message, never a crash; a table that is accepted must keep the
// rules the rest of the game relies on (levels the board deals, keys the
// store can hold, names unique).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "board/level_rules.h"
#include "platform/engine/store.h"
#include "progress/keys.h"
#include "content/chapters.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Scenes::ChapterTableResult result = Scenes::ParseChapterTable(text);
    if (!result) {
        Require(!result.error.empty());
        return 0;
    }
    std::set<std::string> names;
    for (const Scenes::ChapterData& chapter : result.table->chapters) {
        Require(names.insert(chapter.name).second);
        Require(Kelvaro::Keys::FitsKeys(chapter.name));
        Require(Engine::IsStoreKey(Kelvaro::Keys::IsHardChapterCompleted(chapter.name)));
        Require(
            Engine::IsStoreKey(Kelvaro::Keys::ChapterLevels(chapter.name, chapter.pictures - 1)));
        Require(
            Kelvaro::LevelRules::TurningProblem(chapter.mechanics, chapter.rotationAngle).empty());
        Require(chapter.difficultyLevels.size() + 1 >= static_cast<size_t>(chapter.pictures));
        for (const Scenes::DifficultyStep& step : chapter.difficultyLevels) {
            Require(Kelvaro::LevelRules::BoardSizeProblem(step.numberOfColumns, step.numberOfColors)
                        .empty());
        }
    }
    return 0;
}
