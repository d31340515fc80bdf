#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/headless.h"
#include "engine/ogg_vorbis.h"
#include "scenes/music.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"
#include "services/music_manager.h"

TEST(MusicList, RefusesWhatWouldBreakTheMusic) {
    struct Case {
        const char* text;
        const char* errorPart;  // null: accepted
    };
    const Case cases[] = {
        {R"({"tracks":[{"file":"a-1","seed":1,"seconds":60},{"file":"b","seed":4294967295,"seconds":120}]})", nullptr},
        {R"({"tracks":[]})", "lists no tracks"},
        {R"({"tracks":{}})", "\"tracks\", a list"},
        {R"({"tracks":[],"more":1})", "one entry"},
        {R"({"tracks":[{"file":"../x","seed":1,"seconds":90}]})", "\"file\""},
        {R"({"tracks":[{"file":"A","seed":1,"seconds":90}]})", "\"file\""},
        {R"({"tracks":[{"file":"-a","seed":1,"seconds":90}]})", "\"file\""},
        {R"({"tracks":[{"file":"a","seed":1,"seconds":90},{"file":"a","seed":2,"seconds":90}]})", "earlier track"},
        {R"({"tracks":[{"file":"a","seed":-1,"seconds":90}]})", "\"seed\""},
        {R"({"tracks":[{"file":"a","seed":4294967296,"seconds":90}]})", "\"seed\""},
        {R"({"tracks":[{"file":"a","seed":1,"seconds":59}]})", "\"seconds\""},
        {R"({"tracks":[{"file":"a","seed":1,"seconds":121}]})", "\"seconds\""},
        {R"({"tracks":[{"file":"a","seed":1,"seconds":90,"tempo":80}]})", "unknown entry"},
        {R"({"tracks":[1]})", "must be an object"},
        {"{", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const Scenes::MusicListResult result = Scenes::ParseMusicList(c.text);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(result) << c.text << ": " << result.error;
            EXPECT_EQ(result.tracks.size(), 2u);
        } else {
            EXPECT_FALSE(result) << c.text;
            EXPECT_TRUE(result.tracks.empty()) << c.text;
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.text << " gave: " << result.error;
        }
    }
}

TEST(MusicList, TheShippedTracksAreThereAndLastOneToTwoMinutes) {
    const Scenes::MusicListResult list =
        Scenes::LoadMusicList(Scenes::DefaultMusicListFile(), Scenes::DefaultMusicFolder());
    ASSERT_TRUE(list) << list.error;
    ASSERT_GE(list.tracks.size(), 3u);
    std::vector<std::vector<float>> openings;
    for (const Scenes::MusicTrack& track : list.tracks) {
        const auto file = Scenes::DefaultMusicFolder() / (track.file + ".ogg");
        std::string problem;
        const auto header = Engine::DecodeOggVorbis(file, problem, false);
        ASSERT_TRUE(header) << problem;
        EXPECT_TRUE(header->samples.empty());
        const auto clip = Engine::DecodeOggVorbis(file, problem);
        ASSERT_TRUE(clip) << problem;
        EXPECT_EQ(clip->LengthSeconds(), header->LengthSeconds()) << track.file;
        EXPECT_GE(clip->LengthSeconds(), 60) << track.file;
        EXPECT_LE(clip->LengthSeconds(), 120) << track.file;
        float peak = 0;
        for (float sample : clip->samples) peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.3f) << track.file;
        EXPECT_LE(peak, 1.0f) << track.file;
        // Twenty seconds in, past the intros.
        openings.emplace_back(clip->samples.begin() + clip->sampleRate * 20,
                              clip->samples.begin() + clip->sampleRate * 21);
    }
    for (size_t i = 1; i < openings.size(); ++i) EXPECT_NE(openings[i], openings[0]) << "tracks alike";
}

TEST(MusicList, AMissingTrackOrBadFileIsReported) {
    const auto folder = std::filesystem::temp_directory_path() / ("ringfolio_music_list_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "list.json") << R"({"tracks":[{"file":"gone","seed":1,"seconds":90}]})";
    const auto missing = Scenes::LoadMusicList(folder / "list.json", folder);
    EXPECT_NE(missing.error.find("gone.ogg is missing"), std::string::npos) << missing.error;
    std::ofstream(folder / "gone.ogg") << "not a vorbis file";
    std::string problem;
    EXPECT_EQ(Engine::DecodeOggVorbis(folder / "gone.ogg", problem), nullptr);
    EXPECT_NE(problem.find("not a readable Ogg Vorbis file"), std::string::npos) << problem;
    std::filesystem::remove_all(folder);
}

TEST(MusicList, MenuAndPuzzleScenesEachCarryTheirMusicOnTheMusicGroup) {
    for (const char* puzzle : {"", "columns=3,colors=2"}) {
        Engine::HeadlessRunner runner;
        ASSERT_EQ(Scenes::StartScene(runner.runtime, puzzle), std::nullopt);
        for (int frame = 0; frame < 30 && runner.runtime.CurrentScene().Index() == Scenes::kBootScene; ++frame) {
            runner.Frames(1);
        }
        runner.Frames(1);
        Engine::GameObject* object = runner.runtime.CurrentScene().Find("Music");
        ASSERT_NE(object, nullptr) << puzzle;
        auto* music = object->GetComponent<Kelvaro::MusicManager>();
        auto* source = object->GetComponent<Engine::AudioSource>();
        ASSERT_NE(music, nullptr);
        ASSERT_NE(source, nullptr);
        EXPECT_GE(music->audioClips.size(), 3u);
        EXPECT_EQ(source->group, "Music");
        EXPECT_FALSE(source->loop);
        EXPECT_TRUE(source->IsPlaying()) << puzzle;
    }
}
