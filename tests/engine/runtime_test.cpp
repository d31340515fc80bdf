/*
 * Drives the runtime through frames or direct calls and checks scene changes, preference commits,
 * random draws, address filtering, quality levels, audio, the log and shutdown. Where an effect is
 * out of sight, a test hands the runtime a small store, audio output or analytics service that
 * records or reacts to what it is asked. The runtime then owns that object, and the test reads it
 * through a reference or a shared struct. Timed checks count frames of 1/60 s, so they do not
 * depend on the real clock.
 */
#include <gtest/gtest.h>

#include <map>

#include <set>

#include "engine/store/memory_store.h"
#include "engine_fixtures.h"

using Engine::HeadlessRunner;
using Engine::Scene;

namespace {

// The journal is declared ahead of the runner and so outlives it. The recorders hold its address
// and may still write to it while the runner is being destroyed.
struct SceneLoadTest : ::testing::Test {
    std::vector<std::string> journal;
    HeadlessRunner runner;
    void SetUp() override {
        for (int index : {0, 1}) {
            // The index is captured by value, because the function runs when the scene is loaded,
            // after this loop variable has gone.
            runner.runtime.RegisterScene(index, [this, index](Scene& scene) {
                scene.CreateObject("s" + std::to_string(index))
                    .AddComponent<EngineTest::Recorder>(&journal, "s" + std::to_string(index));
            });
        }
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
        // Drops what the first load and frame wrote, so an "s0.frame" found by a test was written
        // after its own request.
        journal.clear();
    }
};

}  // namespace

TEST_F(SceneLoadTest, AsyncLoadLetsTheOldSceneRunOneMoreFrame) {
    EXPECT_FALSE(runner.runtime.SceneReplacedByNextFrame());
    runner.runtime.LoadSceneAsync(1);
    EXPECT_FALSE(runner.runtime.SceneReplacedByNextFrame()) << "asked between frames: two more";
    runner.Frames(1);
    EXPECT_EQ(runner.runtime.CurrentScene().Index(), 0) << "not in the frame it was asked for";
    EXPECT_TRUE(runner.runtime.SceneReplacedByNextFrame());
    // The replacement takes place during this second frame: the first still ran scene 0, and scene
    // 1 is current once this one is over.
    runner.Frames(1);
    EXPECT_EQ(runner.runtime.CurrentScene().Index(), 1);
    EXPECT_FALSE(runner.runtime.SceneReplacedByNextFrame());
    // The setup cleared the journal, so this line proves that the old scene ran a frame after the
    // load was requested.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "s0.frame"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "s0.destroy"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "s1.load"), journal.end());
}

TEST_F(SceneLoadTest, SyncLoadReplacesAtTheEndOfTheFrameAndUnknownScenesAreRefused) {
    // Unlike the async load, this one needs a single frame, so the runtime announces the
    // replacement straight away.
    runner.runtime.LoadScene(1);
    EXPECT_TRUE(runner.runtime.SceneReplacedByNextFrame());
    runner.Frames(1);
    EXPECT_EQ(runner.runtime.CurrentScene().Index(), 1);
    // No scene has index 9. Two frames are as long as an async load takes, so the unchanged scene
    // shows a refusal and not a delay. The refusal is logged as an error.
    runner.runtime.LoadSceneAsync(9);
    runner.Frames(2);
    EXPECT_EQ(runner.runtime.CurrentScene().Index(), 1);
    const auto lines = runner.runtime.log.TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, Engine::Log::Level::Error);
}

namespace {

// Counts commits and what was written before each.
class CountingStore final : public Engine::PreferencesStore {
public:
    // Holds the real values, so reads return what was written and a test can look at the stored
    // result.
    Engine::MemoryPreferencesStore inner;
    int commits = 0;
    // Counts the Set calls since the last commit, including those that store an unchanged value.
    int writesSinceCommit = 0;
    std::vector<int> writesPerCommit;
    int GetInt(std::string_view key, int value) const override { return inner.GetInt(key, value); }
    void SetInt(std::string_view key, int value) override {
        ++writesSinceCommit;
        inner.SetInt(key, value);
    }
    float GetFloat(std::string_view key, float value) const override {
        return inner.GetFloat(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        ++writesSinceCommit;
        inner.SetFloat(key, value);
    }
    std::vector<Entry> Entries() const override { return inner.Entries(); }
    void Commit() override {
        ++commits;
        // Notes the count and sets it back to 0 in one step, so each entry covers one commit's
        // writes alone.
        writesPerCommit.push_back(std::exchange(writesSinceCommit, 0));
    }
};

}  // namespace

TEST(Runtime, WritesOfAFrameAreCommittedTogetherAtItsEnd) {
    HeadlessRunner runner;
    auto store = std::make_unique<CountingStore>();
    // Taken before the pointer is moved away. It stays valid as long as the runtime keeps this
    // store.
    CountingStore& counting = *store;
    runner.runtime.SetStore(std::move(store));
    EngineTest::LoadScene(runner, [](Scene& scene) {
        auto& writer = scene.CreateObject("writer").AddComponent<EngineTest::Recorder>();
        writer.onFrame = [](EngineTest::Recorder& self) {
            self.GetRuntime().Prefs().SetInt("a", self.GetRuntime().time.frameCount);
            self.GetRuntime().Prefs().SetInt("b", self.GetRuntime().time.frameCount);
        };
    });
    runner.Frames(3);
    // Three frames of two writes each. A commit after every write would have given six entries of
    // 1 instead.
    EXPECT_EQ(counting.writesPerCommit, (std::vector<int>{2, 2, 2}));
    // The third frame wrote its frameCount, 3, last.
    EXPECT_EQ(counting.inner.GetInt("a", 0), 3);
}

TEST(Runtime, RandomDrawsAreUniformOverTheHalfOpenRangeAndReproducible) {
    // Two generators with one seed are drawn in step. Each must be asked the same way the same
    // number of times, or they drift apart.
    Engine::Random first(42), second(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = first.Range(0, 5);
        EXPECT_EQ(value, second.Range(0, 5));
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 5);
        seen.insert(value);
    }
    // Of 0 to 4 every value has turned up. The upper bound 5 is shut out by the check in the loop.
    EXPECT_EQ(seen.size(), 5u);
    // An empty range gives back its start instead of failing, and a range one wide, from -2 to -1,
    // can give nothing but -2.
    EXPECT_EQ(first.Range(3, 3), 3);
    EXPECT_EQ(first.Range(-2, -1), -2);
}

TEST(Runtime, OnlyAllowedHttpsAddressesAndShippedPagesReachTheOpener) {
    Engine::Runtime runtime;
    runtime.log.echoToStderr = false;
    runtime.allowedHosts = {"play.example.org"};
    runtime.allowedPages = {"file:///usr/share/ringfolio/about/index.html"};
    std::vector<std::string> opened;
    // Records the address instead of opening it, so the count at the end shows what got past the
    // filter.
    runtime.urlOpener = [&](const std::string& address) { opened.push_back(address); };
    // Hosts are compared whole and without regard to case: "PLAY.example.org" passes, but a longer
    // host that merely begins with the allowed name does not. Plain http and a user name before
    // the host are refused. A file address must equal a listed page exactly, so adding "?x" is
    // enough to refuse it.
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://play.example.org/store?id=1", true},
        {"https://PLAY.example.org", true},
        {"http://play.example.org/", false},
        {"https://play.example.org.evil.test/", false},
        {"https://user@play.example.org/", false},
        {"https://other.example.org/", false},
        {"file:///etc/passwd", false},
        {"file:///usr/share/ringfolio/about/index.html", true},
        {"file:///usr/share/ringfolio/about/index.html?x", false},
        {"file:///usr/share/ringfolio/about/../../../../etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(runtime.OpenURL(c.address), c.opens) << c.address;
    // Matches the three rows marked true; refused addresses must not reach the opener at all.
    EXPECT_EQ(opened.size(), 3u);
}

TEST(Runtime, QualityLevelsApplyTheirRenderSettings) {
    Engine::Runtime runtime;
    runtime.quality.SetLevel(0);
    ASSERT_TRUE(runtime.quality.activeRenderSettings);
    EXPECT_EQ(runtime.quality.activeRenderSettings->name, "Low");
    // Past the last level, so it is brought down to the highest, 2, and that level's settings are
    // applied.
    runtime.quality.SetLevel(9);
    EXPECT_EQ(runtime.quality.Level(), 2);
    EXPECT_EQ(runtime.quality.activeRenderSettings->name, "High");
}

TEST(Runtime, AudioSourcePlaysForTheClipLengthAndMixerKnowsItsGroups) {
    HeadlessRunner runner;
    Engine::AudioSource* source = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        source = &scene.CreateObject("speaker").AddComponent<Engine::AudioSource>();
        auto clip = std::make_shared<Engine::AudioClip>();
        // The length is samples divided by rate: 100 / 1000 = 0.1 s. After 5 frames 0.083 s have
        // passed and the clip still plays; after 7 it is 0.117 s and it has ended.
        clip->sampleRate = 1000;
        clip->samples.resize(100);  // 0.1 s
        source->clip = clip;
    });
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    runner.Frames(5);
    EXPECT_TRUE(source->IsPlaying());
    runner.Frames(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(runner.runtime.mixer.SetFloat("Sound", 40));
    // An unknown group is refused with false, so a misspelt name can be noticed by the caller.
    EXPECT_FALSE(runner.runtime.mixer.SetFloat("Nothing", 1));
    EXPECT_EQ(runner.runtime.mixer.GetFloat("Sound"), 40.0f);
}

// An output that says what it was asked to play.
class ListeningOutput final : public Engine::AudioOutput {
public:
    struct Played {
        float volume;
        bool loop;
        std::string group;
    };
    std::vector<Played> played;
    std::map<std::string, float> groups;
    // Uses the number of sounds so far as the handle, so handles start at 1 and each differs from
    // the others.
    std::uint64_t Play(const Engine::AudioClip&, float volume, bool loop,
                       const std::string& group) override {
        played.push_back({volume, loop, group});
        return played.size();
    }
    void Stop(std::uint64_t) override {}
    void SetMuted(std::uint64_t, bool) override {}
    // Keeps the latest value for each group, whatever was set before.
    void SetGroupVolume(const std::string& group, float value) override { groups[group] = value; }
};

// The device opens after the first frame: the music and any sound still
// playing then start on it, at the mixer's volumes; what has ended does not.
TEST(Runtime, AnOutputSetWhileSoundsPlayTakesThemOver) {
    HeadlessRunner runner;
    Engine::AudioSource *music = nullptr, *muted = nullptr, *ended = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->sampleRate = 1000;
        clip->samples.resize(100);  // 0.1 s
        music = &scene.CreateObject("music").AddComponent<Engine::AudioSource>();
        muted = &scene.CreateObject("muted").AddComponent<Engine::AudioSource>();
        ended = &scene.CreateObject("ended").AddComponent<Engine::AudioSource>();
        for (Engine::AudioSource* source : {music, muted, ended}) source->clip = clip;
        music->loop = true;
        music->group = "Music";
        music->volume = 0.5f;
        muted->mute = true;
    });
    // Set while there is no listening output yet, so the runtime has to remember the value and
    // pass it on later.
    ASSERT_TRUE(runner.runtime.mixer.SetFloat("Music", 30));
    ended->Play();
    // 10 frames are 0.167 s, beyond the 0.1 s clip, so this source is over before the output
    // arrives.
    runner.Frames(10);  // past its length
    music->Play();
    muted->Play();
    auto output = std::make_unique<ListeningOutput>();
    ListeningOutput& listening = *output;
    runner.runtime.SetAudioOutput(std::move(output));
    // Two and not three: the ended source is left out. The order is that of the music and then the
    // muted source.
    ASSERT_EQ(listening.played.size(), 2u);
    EXPECT_EQ(listening.played[0].volume, 0.5f);
    EXPECT_TRUE(listening.played[0].loop);
    EXPECT_EQ(listening.played[0].group, "Music");
    // A muted source is handed over as well, at volume 0, instead of being skipped.
    EXPECT_EQ(listening.played[1].volume, 0.0f);
    EXPECT_EQ(listening.groups["Music"], 30.0f);
}

TEST(Runtime, ADeferredClipIsMadeOnceWhenFirstPlayedAndItsProblemLogged) {
    HeadlessRunner runner;
    runner.runtime.log.echoToStderr = false;
    Engine::AudioSource* good = nullptr;
    Engine::AudioSource* bad = nullptr;
    int makes = 0;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        good = &scene.CreateObject("music").AddComponent<Engine::AudioSource>();
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->sampleRate = 1000;
        // Gives the length while there are no samples yet, so LengthSeconds can answer 100 / 1000
        // = 0.1 s without making them.
        clip->unloadedLength = 100;
        // Fills in the samples, sets unloadedLength to -1 now that they exist, and returns an
        // empty string for success. Any other text is the problem to log.
        clip->makeSamples = [&makes](Engine::AudioClip& unloaded) {
            ++makes;
            unloaded.samples.assign(100, 0.5f);
            unloaded.unloadedLength = -1;
            return std::string();
        };
        good->clip = clip;
        bad = &scene.CreateObject("broken").AddComponent<Engine::AudioSource>();
        auto broken = std::make_shared<Engine::AudioClip>();
        broken->makeSamples = [](Engine::AudioClip&) {
            return std::string("the lift sound cannot be made");
        };
        bad->clip = broken;
    });
    EXPECT_EQ(makes, 0);
    EXPECT_FLOAT_EQ(good->clip->LengthSeconds(), 0.1f);
    good->Play();
    // The second Play finds the samples already there, so the count stays at 1.
    good->Play();
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(good->clip->samples.size(), 100u);
    EXPECT_FLOAT_EQ(good->clip->LengthSeconds(), 0.1f);
    // Takes away the lines logged so far, so the count below covers the broken clip alone.
    runner.runtime.log.TakeLines();
    bad->Play();
    bad->Play();
    const auto lines = runner.runtime.log.TakeLines();
    // Two plays but one line: a clip that could not be made is not reported again on every play.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Engine::Log::Level::Error);
    EXPECT_NE(lines[0].text.find("the lift sound cannot be made"), std::string::npos)
        << lines[0].text;
}

TEST(Runtime, AStreamedClipPlaysForItsLengthAndTheSilentOutputMakesNoSamples) {
    struct Silence final : Engine::AudioStream {
        void Read(float* out, std::size_t count) override { std::fill(out, out + count, 0.0f); }
    };
    HeadlessRunner runner;
    Engine::AudioSource* source = nullptr;
    int opened = 0;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        source = &scene.CreateObject("music").AddComponent<Engine::AudioSource>();
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->sampleRate = 1000;
        // The length of a streamed clip comes from this count, as its samples stay empty: 100 /
        // 1000 = 0.1 s.
        clip->streamLength = 100;
        // Counts how often a stream is asked for. The source has to start and end on time even
        // though this is not called.
        clip->openStream = [&opened] {
            ++opened;
            return std::make_unique<Silence>();
        };
        source->clip = clip;
    });
    EXPECT_FLOAT_EQ(source->clip->LengthSeconds(), 0.1f);
    EXPECT_TRUE(source->clip->samples.empty());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    runner.Frames(7);  // 1/60 s each: past the tenth of a second
    EXPECT_FALSE(source->IsPlaying());
    // Nothing hears the headless output, so nothing was composed for it.
    EXPECT_EQ(opened, 0);
}

TEST(Runtime, LogKeepsABoundedTailAndHandsOutEachLineOnce) {
    Engine::Log log;
    log.echoToStderr = false;
    log.Info("first");
    // Takes "first" out of the way, so the later call should hand out lines from the loop.
    EXPECT_EQ(log.TakeLines().size(), 1u);
    // Three times the limit, so old lines have to be dropped and the last number, 3 *
    // kMaxKeptLines - 1, must still be there.
    for (size_t i = 0; i < Engine::Log::kMaxKeptLines * 3; ++i) log.Info(std::to_string(i));
    EXPECT_LE(log.Lines().size(), Engine::Log::kMaxKeptLines);
    const auto lines = log.TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, std::to_string(Engine::Log::kMaxKeptLines * 3 - 1));
    // The lines were handed out by the call before, so a second call in a row gets none.
    EXPECT_TRUE(log.TakeLines().empty());
}

namespace {

// A disk that is full until the analytics outbox lets go of its files.
struct FullDisk {
    // The link between the two classes below: the outbox sets it when destroyed, and the store
    // reads it on each commit. Neither knows of the other.
    bool roomMade = false;
};

class StoreOnAFullDisk final : public Engine::PreferencesStore {
public:
    explicit StoreOnAFullDisk(FullDisk& disk) : disk_(disk) {}
    int GetInt(std::string_view, int value) const override { return value; }
    // Counts the write without keeping the value; this store exists to say how much is still
    // unsaved.
    void SetInt(std::string_view, int) override { ++unsaved_; }
    float GetFloat(std::string_view, float value) const override { return value; }
    void SetFloat(std::string_view, float) override { ++unsaved_; }
    std::vector<Entry> Entries() const override { return {}; }
    void Commit() override {
        // On a full disk the commit leaves the count as it was, so the changes stay unsaved and a
        // later commit can still succeed.
        if (disk_.roomMade) unsaved_ = 0;
    }
    size_t UnsavedChanges() const override { return unsaved_; }

private:
    FullDisk& disk_;
    size_t unsaved_ = 0;
};

class OutboxTakingTheRoom final : public Engine::AnalyticsService {
public:
    explicit OutboxTakingTheRoom(FullDisk& disk) : disk_(disk) {}
    // Room appears when the service is destroyed, not when it is asked to send or stop.
    ~OutboxTakingTheRoom() override { disk_.roomMade = true; }
    void SendCustomEvent(const Engine::AnalyticsEvent&) override {}

private:
    FullDisk& disk_;
};

}  // namespace

// Shutdown's answer is what is true once the process has let go of its
// other files, never an "unsaved" that a later commit then saves.
TEST(Runtime, ShutdownReportsWhatIsSavedOnceTheOtherFilesAreClosed) {
    // Declared before the runtime so that it outlives it: the store and the outbox both keep a
    // reference, and the outbox writes to it in its destructor.
    FullDisk disk;
    Engine::Runtime runtime;
    auto store = std::make_unique<StoreOnAFullDisk>(disk);
    // Leaves one unsaved change, so there is something for the shutdown to save.
    store->SetInt("money", 1);
    runtime.SetStore(std::move(store));
    runtime.SetAnalytics(std::make_unique<OutboxTakingTheRoom>(disk));
    // True needs the right order: a commit made while the outbox is alive leaves the count at 1,
    // so the outbox has to go first and a commit has to follow it.
    EXPECT_TRUE(runtime.Shutdown());
    // The store must still be there after Shutdown, so the answer can be checked against it.
    EXPECT_EQ(runtime.Prefs().UnsavedChanges(), 0u);
}
