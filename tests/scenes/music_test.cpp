/*
 * Follows the music from its JSON list to a playing source. A list is parsed into tracks or
 * refused with a reason, a track's seed and seconds are composed into samples, and the same
 * samples are read back through a clip's stream. Composing must depend on nothing but the seed and
 * the length, so results are compared exactly, both between runs and against fixed figures. The
 * last tests load lists from disk and start real scenes. The loaded game music outlives a single
 * test, so the test that loads a bad list ends by loading the shipped one again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/headless.h"
#include "scenes/music.h"
#include "scenes/music_composer.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#include "services/music_manager.h"

TEST(MusicList, RefusesWhatWouldBreakTheMusic) {
    struct Case {
        const char* text;
        const char* errorPart;  // null: accepted
    };
    // The accepted row sits on the limits, seeds 0 and 4294967295 and lengths 60 and 120. Refused
    // rows step one past them, with seeds -1 and 4294967296 and lengths 59 and 121.
    const Case cases[] = {
        {R"({"tracks":[{"name":"a-1","seed":0,"seconds":60},{"name":"b","seed":4294967295,"seconds":120}]})",
         nullptr},
        {R"({"tracks":[]})", "lists no tracks"},
        {R"({"tracks":{}})", "\"tracks\", a list"},
        {R"({"tracks":[],"more":1})", "one entry"},
        {R"({"tracks":[{"name":"../x","seed":1,"seconds":90}]})", "track 0 needs \"name\""},
        {R"({"tracks":[{"name":"A","seed":1,"seconds":90}]})", "\"name\""},
        {R"({"tracks":[{"name":"-a","seed":1,"seconds":90}]})", "\"name\""},
        {R"({"tracks":[{"seed":1,"seconds":90}]})", "\"name\""},
        {R"({"tracks":[{"name":"a","seed":1,"seconds":90},{"name":"a","seed":2,"seconds":90}]})",
         "earlier track"},
        {R"({"tracks":[{"name":"a","seed":-1,"seconds":90}]})",
         "track 0 (a) needs \"seed\", a whole number from 0 to 4294967295"},
        {R"({"tracks":[{"name":"a","seed":4294967296,"seconds":90}]})", "\"seed\""},
        {R"({"tracks":[{"name":"a","seed":1.5,"seconds":90}]})", "\"seed\""},
        {R"({"tracks":[{"name":"a","seconds":90}]})", "\"seed\""},
        {R"({"tracks":[{"name":"a","seed":1,"seconds":59}]})",
         "track 0 (a) needs \"seconds\", a whole number from 60 to 120"},
        {R"({"tracks":[{"name":"a","seed":1,"seconds":121}]})", "\"seconds\""},
        {R"({"tracks":[{"name":"a","seed":1,"seconds":"90"}]})", "\"seconds\""},
        {R"({"tracks":[{"name":"a","seed":1,"seconds":90,"tempo":80}]})", "unknown entry"},
        // The list once named files of tracks the build made.
        {R"({"tracks":[{"file":"a","seed":1,"seconds":90}]})", "unknown entry \"file\""},
        {R"({"tracks":[1]})", "must be an object"},
        {"{", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const Scenes::MusicListResult result = Scenes::ParseMusicList(c.text);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(result) << c.text << ": " << result.error;
            // The one accepted row lists two tracks, hence the fixed count.
            EXPECT_EQ(result.tracks.size(), 2u);
        } else {
            EXPECT_FALSE(result) << c.text;
            // A refusal hands out no tracks, not even the good ones read before the fault: in the
            // row with two tracks named "a", the first is valid and must still be dropped.
            EXPECT_TRUE(result.tracks.empty()) << c.text;
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
                << c.text << " gave: " << result.error;
        }
    }
}

TEST(MusicList, TheShippedTracksLastOneToTwoMinutesNearMinusThreeDecibelsAndDiffer) {
    const Scenes::MusicListResult list = Scenes::LoadMusicList(Scenes::DefaultMusicListFile());
    ASSERT_TRUE(list) << list.error;
    ASSERT_GE(list.tracks.size(), 3u);
    std::vector<std::vector<float>> openings;
    for (const Scenes::MusicTrack& track : list.tracks) {
        // The clip and the plain sample list are made from the same seed and seconds, so their
        // lengths must agree to the sample.
        const auto clip = Scenes::ComposedMusicClip(track.seed, track.seconds);
        const std::vector<float> samples = Scenes::ComposeTrack(track.seed, track.seconds);
        EXPECT_EQ(clip->Length(), static_cast<std::int64_t>(samples.size())) << track.name;
        // The finished clip is measured, not the listed seconds, because a track can run longer
        // than asked: the composer test asks for 20 seconds and expects more than 24.
        EXPECT_GE(clip->LengthSeconds(), 60) << track.name;
        EXPECT_LE(clip->LengthSeconds(), 120) << track.name;
        // Every track has the same level, so a seed could come out too loud
        // (clipped) or too quiet; the shipped ones peak near 0.7.
        float peak = 0;
        // The absolute value makes downward swings count as much as upward ones. A peak of 0.7 is
        // about -3 decibels, and the bounds 0.6 and 0.8 are about -4.4 and -1.9.
        for (float sample : samples) peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.6f) << track.name;
        EXPECT_LT(peak, 0.8f) << track.name;
        // Twenty seconds in, past the intros.
        openings.emplace_back(samples.begin() + clip->sampleRate * 20,
                              samples.begin() + clip->sampleRate * 21);
    }
    for (size_t i = 1; i < openings.size(); ++i)
        EXPECT_NE(openings[i], openings[0]) << "tracks alike";
}

TEST(MusicComposer, ASeedGivesTheSameSamplesHoweverTheTrackIsRead) {
    // The shortest track the composer makes: eight bars and the tail.
    const std::vector<float> whole = Scenes::ComposeTrack(7, 20);
    ASSERT_GT(whole.size(), 24u * Scenes::kMusicSampleRate);
    // Vectors of floats are compared value by value with no tolerance, so a second run must give
    // exactly the same samples, while a neighbouring seed must not.
    EXPECT_EQ(Scenes::ComposeTrack(7, 20), whole);
    EXPECT_NE(Scenes::ComposeTrack(8, 20), whole);
    // A nearly silent track could meet the equality checks too, so the peak has to show that there
    // is sound.
    EXPECT_GT(*std::max_element(whole.begin(), whole.end()), 0.3f);

    // In the blocks a sound device asks for, and in odd ones that cut notes,
    // filters and fades anywhere; past the end the stream is silent.
    for (const std::vector<std::size_t>& blocks : std::vector<std::vector<std::size_t>>{
             {1024}, {683}, {1, 4097, 333, 31999}, {whole.size() - 5, 7}}) {
        auto clip = Scenes::ComposedMusicClip(7, 20);
        const auto stream = clip->openStream();
        // Ten samples longer than the track, and filled with -2 so that a sample the stream fails
        // to write differs from the silence expected at the end.
        std::vector<float> read(whole.size() + 10, -2.0f);
        for (std::size_t at = 0, next = 0; at < read.size(); ++next) {
            // The block sizes are used in turn and the last read is cut to the room left. With the
            // pair size - 5 and 7, the first read stops 5 samples before the end, the second takes
            // those 5 and 2 of silence, and the third is cut to the 8 that remain.
            const std::size_t count = std::min(blocks[next % blocks.size()], read.size() - at);
            stream->Read(read.data() + at, count);
            at += count;
        }
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), read.begin()))
            << "first block " << blocks[0];
        EXPECT_TRUE(std::all_of(read.begin() + static_cast<std::ptrdiff_t>(whole.size()),
                                read.end(), [](float sample) { return sample == 0.0f; }));
    }
}

TEST(MusicComposer, ASeedDrawsTheSameScoreWithEveryStandardLibrary) {
    // <random>'s distributions differ between standard libraries (the page's
    // and the desktop's), which once gave the page other tracks from the
    // same seeds. These are the shipped tracks as they have always been.
    struct Case {
        std::uint32_t seed;
        int seconds;
        std::int64_t length;
        std::size_t notes;
        long lastNoteAt;
    };
    // Length, note count and last note are matched exactly. A change in the number or order of the
    // draws from a seed can move them, and with them the shipped tracks.
    for (const Case& c :
         {Case{1203, 96, 3001945, 259, 2880000}, Case{5077, 104, 3557408, 317, 3420845},
          Case{9311, 88, 3124732, 256, 2920563}}) {
        const auto score = Scenes::ScoreTrack(c.seed, c.seconds);
        EXPECT_EQ(score->length, c.length) << c.seed;
        EXPECT_EQ(score->notes.size(), c.notes) << c.seed;
        // Calling back() on an empty list is undefined, so the test stops here if there are no
        // notes.
        ASSERT_FALSE(score->notes.empty());
        EXPECT_EQ(score->notes.back().first, c.lastNoteAt) << c.seed;
    }
}

TEST(MusicList, AnUnreadableOrBadListIsRefusedWithItsFileNamed) {
    // The process id in the folder's name keeps test processes that run at the same time out of
    // each other's files.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ringfolio_music_list_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto missing = Scenes::LoadMusicList(folder / "gone.json");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("cannot read the music list"), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("gone.json"), std::string::npos) << missing.error;
    // The stream is a temporary that closes at the end of this statement, so the list is fully
    // written before it is loaded. Its 600 seconds lie over the limit of 120.
    std::ofstream(folder / "list.json") << R"({"tracks":[{"name":"calm","seed":1,"seconds":600}]})";
    const auto bad = Scenes::LoadGameMusic(folder / "list.json");
    // The loader returns its error text, so a value means refusal and an empty result means
    // success.
    ASSERT_TRUE(bad.has_value());
    EXPECT_NE(bad->find("bad music list in " + (folder / "list.json").string() +
                        ": track 0 (calm) needs \"seconds\", a whole number from 60 to 120"),
              std::string::npos)
        << *bad;
    EXPECT_EQ(Scenes::LoadGameMusic(),
              std::nullopt);  // the shipped list again, for the other tests
    std::filesystem::remove_all(folder);
}

TEST(MusicList, MenuAndPuzzleScenesEachCarryTheirMusicOnTheMusicGroup) {
    // The empty text starts the menu and the other one a puzzle. Each gets a fresh runner, so
    // music from the first cannot pass for the second's.
    for (const char* puzzle : {"", "columns=3,colors=2"}) {
        Engine::HeadlessRunner runner;
        ASSERT_EQ(Scenes::StartScene(runner.runtime, puzzle), std::nullopt);
        // Waits up to 30 frames for the boot scene to give way, then one frame more, before
        // looking for the music object.
        for (int frame = 0;
             frame < 30 && runner.runtime.CurrentScene().Index() == Scenes::kBootScene; ++frame) {
            runner.Frames(1);
        }
        runner.Frames(1);
        Engine::GameObject* object = runner.runtime.CurrentScene().Find("Music");
        ASSERT_NE(object, nullptr) << puzzle;
        auto* music = object->GetComponent<Kelvaro::MusicManager>();
        auto* source = object->GetComponent<Engine::AudioSource>();
        ASSERT_NE(music, nullptr);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(music->audioClips.size(), 3u);
        EXPECT_EQ(music->audioClips[0]->name, "harbour-morning");
        EXPECT_TRUE(music->audioClips[0]->openStream);
        EXPECT_EQ(source->group, "Music");
        // With looping off, the source does not repeat a track by itself.
        EXPECT_FALSE(source->loop);
        EXPECT_TRUE(source->IsPlaying()) << puzzle;
    }
}
