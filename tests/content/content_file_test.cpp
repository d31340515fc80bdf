/*
 * Holds the four content readers (chapters, pages, music, service settings) to the same rules for
 * bad input. One table pairs each reader's file loader and text parser with the words its errors
 * use, and the tests loop over it, so a reader added there gets the shared checks. Tests that need
 * real files write them into a temporary folder of their own. The last test checks the escaping of
 * control characters directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/chapters.h"
#include "content/content_file.h"
#include "content/music_list.h"
#include "content/pages.h"
#include "content/service_settings.h"

namespace Content {
namespace {

// Gives each test an empty folder, made before it and removed with everything in it afterwards.
class ContentFolder : public testing::Test {
protected:
    void SetUp() override {
        // The test's own name too: under node every process has the same pid.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("ringfolio_content_" + std::to_string(getpid()) + "_" + test->test_suite_name() +
                   "_" + test->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out. Binary mode keeps the byte count exact, which the size
        // cap test depends on.
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return folder_ / name;
    }
    std::filesystem::path folder_;
};

// Every content file's reader, by the words its errors use.
struct Reader {
    // Used to build the expected messages, so it must match the reader's wording exactly.
    const char* what;
    std::function<std::string(const std::filesystem::path&)> load;
    std::function<std::string(std::string_view)> parse;
};
const Reader kReaders[] = {
    {"chapter content", [](const auto& file) { return Scenes::LoadChapterTable(file).error; },
     [](std::string_view text) { return Scenes::ParseChapterTable(text).error; }},
    {"page settings", [](const auto& file) { return Scenes::LoadPageAddresses(file).error; },
     [](std::string_view text) { return Scenes::ParsePageAddresses(text).error; }},
    {"music list", [](const auto& file) { return Scenes::LoadMusicList(file).error; },
     [](std::string_view text) { return Scenes::ParseMusicList(text).error; }},
    {"service settings", [](const auto& file) { return Services::LoadServiceSettings(file).error; },
     [](std::string_view text) { return Services::ParseServiceSettings(text).error; }},
};

TEST(ContentJson, ANumberBeyondADoubleIsRefusedLikeAnyBadValue) {
    // A double ends near 1.8e308, so 1e400 cannot be held. Each text suits at most one reader's
    // layout, yet all readers must refuse it as invalid JSON, before they look at its entries.
    for (const char* text :
         {R"({"about": 1e400})", R"({"chapters": [1e400]})", R"({"tracks": [{"seed": -1e400}]})",
          R"({"ads": {"applicationId": 1e400}})", "[1e400]"}) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(reader.what) + ": " + text);
            EXPECT_NE(reader.parse(text).find("not valid JSON"), std::string::npos);
        }
    }
}

TEST_F(ContentFolder, AFileAboveTheCapIsRefusedUnparsed) {
    // Valid JSON, only too long: the cap is on bytes, whatever they hold.
    std::string padded(Engine::kMaxTextFileBytes, ' ');
    padded += "{}";
    const auto big = Write("big.json", padded);
    // Exactly at the cap, with two bytes taken off the spaces for the braces; the padded text
    // above is two bytes over.
    const auto fits = Write("fits.json", std::string(Engine::kMaxTextFileBytes - 2, ' ') + "{}");
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        // The number is spelled out as 4 * 1024 * 1024, so a change to kMaxTextFileBytes has to be
        // made here too.
        EXPECT_EQ(reader.load(big),
                  "bad " + std::string(reader.what) + " in " + big.string() +
                      ": holds more than the 4194304 bytes a file of the game may have");
        // An empty object may still be refused for other reasons, so only the size message is
        // ruled out.
        EXPECT_EQ(reader.load(fits).find("holds more than"), std::string::npos)
            << reader.load(fits);
    }
}

TEST_F(ContentFolder, APipeOrAFolderInPlaceOfAFileCannotBeRead) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        EXPECT_EQ(reader.load(folder_),
                  "cannot read the " + std::string(reader.what) + " " + folder_.string());
    }
#ifdef __EMSCRIPTEN__
    // The skip returns from the test here, after the folder checks have run.
    GTEST_SKIP() << "node's file system, under the wasm tests, shows a pipe as a plain file";
#endif
    // Opening a pipe for reading normally blocks until someone writes, so a reader that simply
    // opened it would hang. Mode 0600 lets the owner read it, which rules out permissions as the
    // cause.
    const auto pipe = folder_ / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        EXPECT_EQ(reader.load(pipe),
                  "cannot read the " + std::string(reader.what) + " " + pipe.string());
    }
}

TEST_F(ContentFolder, ControlCharactersInAMessageAreShownEscaped) {
    // An unknown entry's name is echoed; here it would clear the terminal.
    const auto file = Write("bad.json", "{\"x\\u001b[2J\\n\": 1}");
    // The music list gets the odd name inside a track, the other readers at the top level. JSON
    // decodes the escapes, so the name really holds an escape character and a newline.
    const auto tracks = Write("tracks.json", "{\"tracks\": [{\"x\\u001b[2J\\n\": 1}]}");
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        const std::string error =
            reader.load(std::string(reader.what) == "music list" ? tracks : file);
        EXPECT_NE(error.find("x\\u001b[2J\\n"), std::string::npos) << error;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would fail the check.
        for (char c : error) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << error;
    }
}

TEST(ContentJson, EscapesEveryControlCharacterAndKeepsTheRest) {
    EXPECT_EQ(Escaped("plain \"text\" \xc3\xa9"), "plain \"text\" \xc3\xa9");
    EXPECT_EQ(Escaped(std::string("a\tb\nc\rd\x1b\x7f\0e", 11)),
              "a\\tb\\nc\\rd\\u001b\\u007f\\u0000e");
}

}  // namespace
}  // namespace Content
