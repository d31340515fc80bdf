#pragma once
// The chapters of the menu, in chapter-index order, with their prices and
// per-chapter settings, read from assets/chapters.json. The content is
// checked when it is read; the game does not start on bad content.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Scenes {

// One step of a chapter's difficulty progression, by level number.
struct DifficultyStep {
    int numberOfColumns = 3;
    int numberOfColors = 1;
    float moneyCoef = 1;
};

struct ChapterData {
    std::string name;                              // part of every key of the chapter
    int price = 0;                                 // money
    int pictures = 0;                              // pictures of the chapter; one fewer levels
    int levelStartCoast = 1;                       // tokens for the first level bought
    int levelC = 1;                                // added to the level price with each purchase
    int mechanics = 0;                             // 0 flip, 1 turn about the vertical axis
    int rotationAngle = 180;                       // degrees per turning step
    std::vector<DifficultyStep> difficultyLevels;  // at least pictures - 1
};

struct ChapterTable {
    std::vector<ChapterData> chapters;  // by chapter index
    // The carousel's last panel, after the chapters, which can never be bought.
    std::string lastPanelTitle;

    int PanelCount() const { return static_cast<int>(chapters.size()) + 1; }
    // The price of every panel; the last panel's is never asked.
    std::vector<int> ChapterCoasts() const;
};

// The table, or why there is none.
struct ChapterTableResult {
    std::shared_ptr<const ChapterTable> table;
    std::string error;
    explicit operator bool() const { return table != nullptr; }
};

ChapterTableResult ParseChapterTable(std::string_view jsonText);
// Errors name the file.
ChapterTableResult LoadChapterTable(const std::filesystem::path& file);
std::filesystem::path DefaultChapterFile();

// Reads the table the menu scene is built from, for the rest of the process.
// The app calls it at start-up and stops on the error it returns.
std::optional<std::string> LoadGameContent(
    const std::filesystem::path& file = DefaultChapterFile());
// The table read by LoadGameContent; read from the default file if nothing
// was loaded yet.
const ChapterTableResult& GameChapters();

}  // namespace Scenes
