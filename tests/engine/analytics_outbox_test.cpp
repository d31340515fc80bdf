/*
 * Checks that analytics events are kept in a SQLite file and read back as JSON rows, in order and
 * across reopenings. The fixture supplies a temporary folder, a list that collects error lines and
 * a clock that advances by fixed steps, so whole rows can be compared as text. Files that cannot
 * serve as an outbox must cost the events and one error line, not a crash. The last test covers a
 * wrapper that forwards events and also remembers them until asked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/analytics_outbox.h"
#include "engine/store/data_dir.h"

using Engine::AnalyticsEvent;
using Engine::SqliteAnalyticsOutbox;
using Json = nlohmann::ordered_json;

namespace {

class OutboxTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::vector<std::string> errors;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ringfolio_outbox_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since old rows would
        // shift the ids and counts.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The clock adds 0.5 before it returns, so its first reading is 1000.5, and each call to Open
    // starts it again from 1000. The error callback writes to the fixture's list, so an outbox
    // must not outlive the test.
    std::unique_ptr<SqliteAnalyticsOutbox> Open(const std::filesystem::path& file) {
        double now = 1000;
        return std::make_unique<SqliteAnalyticsOutbox>(
            file, "1.2.3", [this](const std::string& line) { errors.push_back(line); },
            [now]() mutable { return now += 0.5; });
    }
};

const AnalyticsEvent kLevel{"LevelCompleted",
                            {{"ChapterName", std::string("Dogs")},
                             {"LevelNumber", 0},
                             {"Difficulty", std::string("hard")},
                             {"NumberOfStars", 2}}};
// The quotes, semicolon and dashes would break an SQL statement built by joining strings.
const AnalyticsEvent kChapter{"ChapterEasyCompleted",
                              {{"ChapterName", std::string("It's \"x\"; --")}}};

}  // namespace

TEST_F(OutboxTest, KeepsOneRowPerEventWithItsParametersInOrder) {
    const auto file = dir / "events.db";
    {
        // The inner scope closes this outbox before the file is opened a second time.
        auto outbox = Open(file);
        outbox->SendCustomEvent(kLevel);
        outbox->SendCustomEvent(kChapter);
    }
    // A new run adds to what is there.
    Open(file)->SendCustomEvent(kLevel);
    std::vector<Json> rows;
    // The result is an optional error, so false means the read succeeded.
    ASSERT_FALSE(Engine::ReadAnalyticsOutbox(file, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(
        rows[0].dump(),
        R"({"id":1,"name":"LevelCompleted","parameters":{"ChapterName":"Dogs","LevelNumber":0,)"
        R"("Difficulty":"hard","NumberOfStars":2},"time":1000.5,"build":"1.2.3"})");
    EXPECT_EQ(rows[1]["parameters"]["ChapterName"], "It's \"x\"; --");  // bound, not spliced
    // Ids go on from the stored rows after reopening, while the test clock has started over, so it
    // is the id that tells the runs apart.
    EXPECT_EQ(rows[2]["id"], 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(OutboxTest, ABrokenOrForeignFileLosesEventsAndSaysSoOnce) {
    struct Case {
        const char* what;
        // Prepares the obstacle in the given folder and returns the path to open.
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& d) {
             std::ofstream(d / "events.db") << "this is not sqlite, just text that is long enough";
             return d / "events.db";
         }},
        {"a folder in the way",
         [](const std::filesystem::path& d) {
             std::filesystem::create_directories(d / "events.db");
             return d / "events.db";
         }},
        {"no folder", [](const std::filesystem::path&) { return std::filesystem::path(); }},
    };
    for (const Case& each : cases) {
        // The cases put a file and then a folder at the same path, so each starts from an empty
        // folder and an empty error list.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        errors.clear();
        const auto file = each.make(dir);
        auto outbox = Open(file);
        EXPECT_FALSE(outbox->IsOpen()) << each.what;
        outbox->SendCustomEvent(kLevel);
        outbox->SendCustomEvent(kChapter);
        // Opening and both sends together give one line, so the failure is reported once and later
        // events are dropped silently.
        ASSERT_EQ(errors.size(), 1u) << each.what;
        EXPECT_NE(errors[0].find("analytics events are not kept"), std::string::npos) << errors[0];
    }
}

TEST_F(OutboxTest, ReadingReportsAFileThatIsNotAnOutbox) {
    std::vector<Json> rows;
    // A missing file is no error, just an outbox without rows, unlike the garbage file below.
    EXPECT_FALSE(Engine::ReadAnalyticsOutbox(dir / "missing.db", rows));  // none yet
    EXPECT_TRUE(rows.empty());
    std::ofstream(dir / "events.db") << "garbage garbage garbage garbage garbage garbage";
    const auto error = Engine::ReadAnalyticsOutbox(dir / "events.db", rows);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("events.db"), std::string::npos);
}

TEST_F(OutboxTest, TheOutboxLivesBesideTheStoreInItsOwnFile) {
    EXPECT_EQ(Engine::AnalyticsOutboxFile(dir), dir / "events.db");
    // SetUp does not create "new", so opening must make the folder itself.
    auto outbox = Engine::OpenAnalyticsOutbox(
        dir / "new", "1", [this](const std::string& line) { errors.push_back(line); });
    EXPECT_TRUE(outbox->IsOpen());
    outbox->SendCustomEvent(kChapter);
    std::vector<Json> rows;
    // The outbox is still open here, so the row must be readable from the file as soon as
    // SendCustomEvent returns.
    ASSERT_FALSE(Engine::ReadAnalyticsOutbox(dir / "new" / "events.db", rows));
    EXPECT_EQ(rows.size(), 1u);
}

TEST(AnalyticsTap, PassesEventsOnAndHandsOverWhatWasSentSinceLastAsked) {
    auto inner = std::make_unique<Engine::MemoryAnalytics>();
    // Taken before the move below: moving the unique_ptr hands over ownership but leaves the
    // object where it is, so the reference stays valid while the tap keeps it.
    Engine::MemoryAnalytics& memory = *inner;
    Engine::AnalyticsTap tap(std::move(inner));
    tap.SendCustomEvent(kLevel);
    tap.SendCustomEvent(kChapter);
    EXPECT_EQ(tap.TakeSent(), (std::vector<AnalyticsEvent>{kLevel, kChapter}));
    // Taking the events empties the tap's list, so a second call gives nothing, while the inner
    // sink still holds both.
    EXPECT_TRUE(tap.TakeSent().empty());
    EXPECT_EQ(memory.events.size(), 2u);
}
