/*
 * Checks how chapter content written as JSON becomes a table, and how bad content is refused with
 * a message that says why. The bad cases take a fresh good document, damage it, turn it into text
 * and hand that to the parser, so the parser gets what a file would hold. A result tests as true
 * when the table can be read from it, and otherwise `error` has the reason. The last test loads
 * from disk, where the outcome is also kept for the whole process, so it has to finish by loading
 * the shipped content again.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "content/chapters.h"

using Json = nlohmann::json;

namespace {

// Two small chapters that pass every check; each bad case spoils one thing.
Json GoodContent() {
    // The numbers depend on one another. A chapter has one level fewer than it has pictures, so 3
    // pictures need the two difficulty entries given and 2 pictures need the one. The chapter with
    // "mechanics" 0 must turn by 180. A changed value here can make a bad case below fail for a
    // reason other than the one it names.
    return Json::parse(R"({
      "chapters": [
        {"name": "Dogs", "price": 500, "pictures": 3, "levelStartCoast": 1, "levelC": 1,
         "mechanics": 1, "rotationAngle": 90,
         "difficultyLevels": [{"numberOfColumns": 3, "numberOfColors": 2, "moneyCoef": 1},
                              {"numberOfColumns": 5, "numberOfColors": 4, "moneyCoef": 1.5}]},
        {"name": "SprayPaints", "price": 0, "pictures": 2, "levelStartCoast": 0, "levelC": 0,
         "mechanics": 0, "rotationAngle": 180,
         "difficultyLevels": [{"numberOfColumns": 4, "numberOfColors": 1, "moneyCoef": 0}]}
      ],
      "lastPanel": {"title": "Soon"}
    })");
}

}  // namespace

TEST(ChapterContent, GoodContentReadsInChapterOrder) {
    const Scenes::ChapterTableResult result = Scenes::ParseChapterTable(GoodContent().dump());
    // Stops the test on a refusal, since the next line reads the table out of the result.
    ASSERT_TRUE(result) << result.error;
    const Scenes::ChapterTable& table = *result.table;
    ASSERT_EQ(table.chapters.size(), 2u);
    EXPECT_EQ(table.chapters[0].name, "Dogs");
    EXPECT_EQ(table.chapters[0].rotationAngle, 90);
    EXPECT_EQ(table.chapters[0].difficultyLevels[1].numberOfColumns, 5);
    EXPECT_FLOAT_EQ(table.chapters[0].difficultyLevels[1].moneyCoef, 1.5f);
    EXPECT_EQ(table.chapters[1].mechanics, 0);
    EXPECT_EQ(table.lastPanelTitle, "Soon");
    // Two chapters and the last panel that follows them.
    EXPECT_EQ(table.PanelCount(), 3);
    // There is one price per panel, in panel order. The last panel has no price in the content and
    // is listed as 0, which gives the third number.
    EXPECT_EQ(table.ChapterCoasts(), (std::vector<int>{500, 0, 0}));
}

TEST(ChapterContent, TheShippedContentIsGood) {
    const Scenes::ChapterTableResult result =
        Scenes::LoadChapterTable(Scenes::DefaultChapterFile());
    ASSERT_TRUE(result) << result.error;
    std::vector<std::string> names;
    for (const auto& chapter : result.table->chapters) names.push_back(chapter.name);
    // The whole list is compared, so adding, renaming or reordering a shipped chapter means
    // changing this line and the panel count below it.
    EXPECT_EQ(names, (std::vector<std::string>{"Dogs", "SprayPaints", "Letters"}));
    EXPECT_EQ(result.table->PanelCount(), 4);
}

TEST(ChapterContent, BadContentIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        // Changes the document in place. It gets the root, so a case can also replace the whole
        // document, as "root not an object" does.
        std::function<void(Json&)> spoil;
        // A part of the message that must appear, so a case may leave out the chapter named at its
        // start.
        const char* error;
    };
    // Several limits are tried just past their edge: 1 and 1001 pictures for a range of 2 to 1000,
    // and 65 bytes for a name of at most 64. The price 4294967296 is 2 to the power 32, whose low
    // 32 bits are 0, so a check made after cutting it to 32 bits would let it through.
    const Case cases[] = {
        {"digit at the end of a name", [](Json& j) { j["chapters"][1]["name"] = "Letters2"; },
         "chapter 1 (\"Letters2\") has a name that ends in a decimal digit"},
        {"a fixed chapter out of place", [](Json& j) { j["chapters"][1]["name"] = "Letters"; },
         "chapter 1 (\"Letters\") must be chapter 2"},
        {"two chapters of one name",
         [](Json& j) {
             // Both chapters get a name outside the shipped three, so the repeat is what gets
             // reported and not a chapter out of its fixed place, as with "Letters" above.
             j["chapters"][1]["name"] = "Cats";
             j["chapters"][0]["name"] = "Cats";
         },
         "chapter 1 (\"Cats\") has the name of an earlier chapter"},
        {"empty name", [](Json& j) { j["chapters"][0]["name"] = ""; },
         "chapter 0 \"name\" must be a text that is not empty"},
        {"name not a text", [](Json& j) { j["chapters"][0]["name"] = 7; },
         "chapter 0 \"name\" must be a text"},
        {"missing price", [](Json& j) { j["chapters"][0].erase("price"); },
         "chapter 0 (\"Dogs\") has no \"price\""},
        {"negative price", [](Json& j) { j["chapters"][0]["price"] = -1; },
         "\"price\" must be at least 0, not -1"},
        {"fractional price", [](Json& j) { j["chapters"][0]["price"] = 2.5; },
         "\"price\" must be a whole number"},
        {"price beyond 32 bits", [](Json& j) { j["chapters"][0]["price"] = 4294967296ULL; },
         "\"price\" must be at least 0, not 4294967296"},
        {"a chapter with no level", [](Json& j) { j["chapters"][1]["pictures"] = 1; },
         "\"pictures\" must be from 2 to 1000, not 1"},
        {"too few difficulty levels", [](Json& j) { j["chapters"][0]["pictures"] = 4; },
         "chapter 0 (\"Dogs\") has 3 levels but only 2 \"difficultyLevels\""},
        {"unknown mechanics", [](Json& j) { j["chapters"][0]["mechanics"] = 2; },
         "\"mechanics\" must be from 0 to 1, not 2"},
        {"no turning step", [](Json& j) { j["chapters"][0]["rotationAngle"] = 0; },
         "\"rotationAngle\" must be from 1 to 360, not 0"},
        {"step not dividing a turn", [](Json& j) { j["chapters"][0]["rotationAngle"] = 70; },
         "\"rotationAngle\" must divide a full turn (360), not 70"},
        {"flip with a quarter turn", [](Json& j) { j["chapters"][1]["rotationAngle"] = 90; },
         "chapter 1 (\"SprayPaints\") flips rings (\"mechanics\" 0), so \"rotationAngle\" must be "
         "180"},
        {"too many towers",
         [](Json& j) { j["chapters"][0]["difficultyLevels"][0]["numberOfColumns"] = 6; },
         "chapter 0 (\"Dogs\") difficulty level 0 \"numberOfColumns\" must be from 3 to 5, not 6"},
        {"a full board",
         [](Json& j) { j["chapters"][0]["difficultyLevels"][1]["numberOfColors"] = 5; },
         "difficulty level 1 \"numberOfColors\" must be from 1 to 4, not 5"},
        {"no colour",
         [](Json& j) { j["chapters"][0]["difficultyLevels"][1]["numberOfColors"] = 0; },
         "\"numberOfColors\" must be from 1 to 4, not 0"},
        {"negative money factor",
         [](Json& j) { j["chapters"][0]["difficultyLevels"][0]["moneyCoef"] = -0.5; },
         "\"moneyCoef\" must be at least 0"},
        {"money factor as text",
         [](Json& j) { j["chapters"][0]["difficultyLevels"][0]["moneyCoef"] = "1"; },
         "\"moneyCoef\" must be a number"},
        {"a misspelt entry", [](Json& j) { j["chapters"][0]["levelCoast"] = 1; },
         "chapter 0 (\"Dogs\") has an unknown entry \"levelCoast\""},
        {"a chapter that is not an object", [](Json& j) { j["chapters"][1] = 3; },
         "chapter 1 must be a JSON object"},
        {"steps not a list", [](Json& j) { j["chapters"][0]["difficultyLevels"] = Json::object(); },
         "\"difficultyLevels\" must be a list"},
        {"no chapters", [](Json& j) { j["chapters"] = Json::array(); },
         "the content lists no chapters"},
        {"chapters not a list", [](Json& j) { j["chapters"] = "Dogs"; },
         "the content \"chapters\" must be a list"},
        {"no last panel", [](Json& j) { j.erase("lastPanel"); },
         "the content has no \"lastPanel\""},
        {"last panel without a title", [](Json& j) { j["lastPanel"] = Json::object(); },
         "the last panel has no \"title\""},
        {"root not an object", [](Json& j) { j = Json::array(); },
         "the content must be a JSON object"},
        // Names go into store keys, which hold 1 to 256 bytes and no control
        // characters, and onto panels; counts are bounded so start-up stays quick.
        {"a control character in a name", [](Json& j) { j["chapters"][0]["name"] = "Do\ngs"; },
         "chapter 0 (\"Do\\ngs\") has a name with a control character"},
        {"a delete character in a name", [](Json& j) { j["chapters"][0]["name"] = "Dogs\x7f"; },
         "has a name with a control character"},
        {"a name of a megabyte",
         [](Json& j) { j["chapters"][0]["name"] = std::string(1 << 20, 'D'); },
         "has a name of 1048576 bytes; at most 64 are allowed"},
        {"a name one byte too long",
         [](Json& j) { j["chapters"][0]["name"] = std::string(65, 'D'); },
         "has a name of 65 bytes; at most 64 are allowed"},
        {"five thousand chapters",
         [](Json& j) {
             // Copied before the list is replaced, because the replacement destroys the chapter it
             // comes from.
             const Json first = j["chapters"][0];
             j["chapters"] = Json::array();
             for (int i = 0; i < 5000; ++i) {
                 j["chapters"].push_back(first);
                 // Names end in a letter, so the rule on digits does not apply. They repeat after
                 // 26: entries 0 and 26 are both "Ca". The count must therefore be what is
                 // reported, ahead of the repeated names.
                 j["chapters"].back()["name"] =
                     "C" + std::string(static_cast<size_t>(i % 26 + 1), 'a');
             }
         },
         "the content lists 5000 chapters; at most 100 are allowed"},
        {"too many pictures", [](Json& j) { j["chapters"][0]["pictures"] = 1001; },
         "\"pictures\" must be from 2 to 1000, not 1001"},
        {"a last panel title with a control character",
         [](Json& j) { j["lastPanel"]["title"] = "So\ton"; },
         "the last panel \"title\" must be at most 64 bytes without control characters"},
    };
    for (const Case& each : cases) {
        // A fresh document for each case, so that no damage carries over to the next.
        Json content = GoodContent();
        each.spoil(content);
        // Writing the document out escapes control characters, so a line break in a name is still
        // valid JSON and has to be caught by the check on names, not by the syntax.
        const Scenes::ChapterTableResult result = Scenes::ParseChapterTable(content.dump());
        EXPECT_FALSE(result) << each.what;
        // A search in the message, not an equality. A mismatch does not end the loop, so one run
        // shows every case that fails.
        EXPECT_NE(result.error.find(each.error), std::string::npos)
            << each.what << ": " << result.error;
    }
}

TEST(ChapterContent, TextThatIsNotJsonIsRefused) {
    // A number no double holds is refused like bad syntax (found by fuzzing).
    for (const char* text : {"", "{", "{\"chapters\": [}", "chapters", "{\"chapters\": 1e400}"}) {
        const Scenes::ChapterTableResult result = Scenes::ParseChapterTable(text);
        EXPECT_FALSE(result);
        // A search backwards from position 0 can match at the very start and nowhere else, so this
        // asks for a prefix. What follows it is left open.
        EXPECT_EQ(result.error.rfind("is not valid JSON: ", 0), 0u) << result.error;
    }
}

TEST(ChapterContent, LoadingNamesTheFileAndTheGameContentKeepsTheError) {
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("ringfolio_chapters_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path bad = folder / "chapters.json";
    Json content = GoodContent();
    content["chapters"][0]["name"] = "Dogs9";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(bad) << content.dump();

    // Here a value means failure: the optional holds the message, and is empty after a good load.
    const std::optional<std::string> error = Scenes::LoadGameContent(bad);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("bad chapter content in " + bad.string() + ": chapter 0 (\"Dogs9\")"),
              std::string::npos)
        << *error;
    EXPECT_FALSE(Scenes::GameChapters());
    // The failed load replaces what the game had before, and the kept error is the same text that
    // was returned.
    EXPECT_EQ(Scenes::GameChapters().error, *error);

    // The folder exists but this file was not written, so the failure is in reading and not in the
    // content.
    const std::optional<std::string> missing = Scenes::LoadGameContent(folder / "none.json");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("cannot read the chapter content"), std::string::npos);
    EXPECT_TRUE(Scenes::LoadGameContent(folder).has_value());  // a folder is no file

    // Back to the shipped content for the tests that follow in this process.
    EXPECT_FALSE(Scenes::LoadGameContent());
    // A good load clears the earlier failure, so a refusal does not stick for the rest of the
    // process.
    EXPECT_TRUE(Scenes::GameChapters());
    std::filesystem::remove_all(folder);
}
