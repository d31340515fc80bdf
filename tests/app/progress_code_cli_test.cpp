// --export-progress and --import-progress between two fresh data folders:
// every key arrives, the level in progress included; a refused code names
// why and leaves the folder as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/store/sqlite_store.h"
#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Ok;
using AppTest::Session;
using AppTest::TempDir;

namespace {

using Entries = std::vector<Engine::PreferencesStore::Entry>;

// Reads the database file directly, without the game. The store exists only for this call, so the
// file is closed again before the next run of the program uses it.
Entries Stored(const std::string& file) {
    Engine::SqlitePreferencesStore store(file, [](bool, const std::string&) {});
    return store.Entries();
}

// One line for each entry, with the type in front of the value, so an int 1 and a float 1 differ:
// a volume of 40.5 becomes "soundVolume=f40.500000". The entries' order counts in a comparison
// too.
std::string Text(const Entries& entries) {
    std::string text;
    for (const auto& e : entries)
        text += e.key +
                (e.type == Engine::PreferencesStore::ValueType::Int
                     ? "=i" + std::to_string(e.intValue)
                     : "=f" + std::to_string(e.floatValue)) +
                "\n";
    return text;
}

// Replaces the file's whole content. The temporary stream closes at the end of the statement, so
// the text is on disk before the program reads it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(ProgressCodeCli, EveryKeyCrossesBetweenTwoFreshFoldersAndRefusedCodesChangeNothing) {
    TempDir dir;
    {
        // Progress of every kind: balances, a chapter, settings, and a level
        // in progress two moves in.
        Session game({"--headless", "--data-dir", dir / "a", "--seed", "7", "--puzzle",
                      "columns=4,colors=2,mechanics=1,angle=90,chapter=Dogs,level=1,money=1.1"},
                     dir / "stderr");
        // The float covers the second value type; the money and the chapter come back in the
        // summary as "12,450 coins, 1 chapter".
        Ok(game, {{"cmd", "setprefs"},
                  {"int", {{"money", 12450}, {"isChapterBought0", 1}, {"chapterDogsLevels1", 1}}},
                  {"float", {{"soundVolume", 40.5}}}});
        game.Send(R"({"cmd":"frames","n":3})");
        // The second pair is tried only when the first move is not made, as with an empty tower 0,
        // which returns false without recording a failure.
        ASSERT_TRUE(AppTest::MoveByTaps(game, "EasyBoard", 0, 1) ||
                    AppTest::MoveByTaps(game, "EasyBoard", 1, 2));
        Ok(game, {{"cmd", "quit"}});
    }
    const Entries original = Stored(dir / "a/prefs.db");
    // The test itself set only four keys, so this makes sure the comparison also covers keys
    // written by the game.
    ASSERT_GT(original.size(), 10u);
    std::string out, err;
    ASSERT_EQ(AppTest::Run({"--data-dir", dir / "a", "--export-progress", dir / "code.txt"}, "",
                           &out, &err),
              0)
        << err;
    EXPECT_NE(out.find("12,450 coins, 1 chapter"), std::string::npos) << out;
    ASSERT_EQ(AppTest::Run({"--data-dir", dir / "b", "--import-progress", dir / "code.txt"}, "",
                           &out, &err),
              0)
        << err;
    // Folder b has never been played in, yet its progress counts as the start balance of 3000
    // coins.
    EXPECT_EQ(out, "Replaced 3000 coins, 0 chapters with 12,450 coins, 1 chapter\n");
    EXPECT_EQ(Text(Stored(dir / "b/prefs.db")), Text(original));

    const std::string code = AppTest::ReadFile(dir / "code.txt");
    std::string changed = code;
    // Always puts a different character in the middle and keeps the length, so this case tests a
    // changed code and the next one a shortened code.
    changed[code.size() / 2] = changed[code.size() / 2] == 'A' ? 'B' : 'A';
    // The newer-game case replaces just the first four characters; the rest is still the good
    // code, so the prefix alone must decide the message.
    const struct {
        std::string text, message;
    } refused[] = {
        {changed, "This code is damaged. It may be cut short or changed."},
        {code.substr(0, code.size() / 2), "This code is damaged. It may be cut short or changed."},
        {"RFP2" + code.substr(4), "A code from a newer game. Update Ringfolio to restore it."},
        {"", "No progress code. Copy a code first, then restore it."},
        {"ringfolio", "Not a progress code. This is not a Ringfolio progress code."},
    };
    // Into a third folder whose progress must stay as it is.
    ASSERT_EQ(AppTest::Run({"--data-dir", dir / "c", "--import-progress", dir / "code.txt"}, "",
                           &out, &err),
              0);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        Write(dir / "bad.txt", c.text);
        // A refused code exits with 1, unlike a malformed option, which exits with 2.
        EXPECT_EQ(AppTest::Run({"--data-dir", dir / "c", "--import-progress", dir / "bad.txt"}, "",
                               &out, &err),
                  1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        // Folder c already holds the imported progress, so both a wiped folder and a partly
        // written one would show here.
        EXPECT_EQ(Text(Stored(dir / "c/prefs.db")), Text(original));
    }
    // The level in progress came along: the card offers it in folder b.
    Session game({"--headless", "--data-dir", dir / "b", "--seed", "7"}, dir / "stderr2");
    ASSERT_TRUE(AppTest::ReachScene(game, 1, 60));
    EXPECT_TRUE(AppTest::ActiveObject(game, "Canvas/MainScreen/ResumeOffer"));
}
