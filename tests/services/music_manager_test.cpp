/*
 * Runs the music manager in a headless scene, with an audio source on the same object, and checks
 * which clips start and when. `Music` builds and loads that one-object scene, and `TracksOver`
 * steps it frame by frame, turning rises in the source's play count into a list of clip names for
 * the tests to compare. Every sample has the same value, so only a clip's name and length matter
 * here.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "services/music_manager.h"

using Kelvaro::MusicManager;

namespace {

// At 1000 samples a second the length is easy to read: 0.25 s gives 250 samples.
std::shared_ptr<Engine::AudioClip> Clip(const char* name, float seconds) {
    auto clip = std::make_shared<Engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(static_cast<size_t>(seconds * 1000), 0.1f);
    return clip;
}

struct Music {
    Engine::HeadlessRunner runner;
    MusicManager* music = nullptr;
    Engine::AudioSource* source = nullptr;

    explicit Music(std::vector<std::shared_ptr<Engine::AudioClip>> clips) {
        // The lambda refers to the constructor's own `clips`, so the scene may be loaded only
        // while the constructor runs.
        runner.runtime.RegisterScene(0, [&](Engine::Scene& scene) {
            Engine::GameObject& object = scene.CreateObject("Music");
            source = &object.AddComponent<Engine::AudioSource>();
            source->group = "Music";
            music = &object.AddComponent<MusicManager>();
            music->audioClips = clips;
        });
        runner.runtime.LoadSceneNow(0);
    }

    // The clip each time a new track starts, over `frames` frames.
    std::vector<std::string> TracksOver(int frames) {
        std::vector<std::string> tracks;
        // Read before the first step, so a track that starts on the very first frame is counted
        // too.
        int plays = source->PlayCount();
        for (int i = 0; i < frames; ++i) {
            runner.Frames(1);
            if (source->PlayCount() != plays) {
                plays = source->PlayCount();
                tracks.push_back(source->clip->name);
            }
        }
        return tracks;
    }
};

}  // namespace

TEST(MusicManager, OneTrackPlaysAgainAndAgainRestartingAsItEnds) {
    Music fixture({Clip("only", 0.25f)});
    const std::vector<std::string> tracks = fixture.TracksOver(60);  // one second
    // On the first frame, then each time a quarter second has gone by.
    ASSERT_EQ(tracks.size(), 4u);
    for (const std::string& track : tracks) EXPECT_EQ(track, "only");
    EXPECT_TRUE(fixture.source->IsPlaying());
}

TEST(MusicManager, WithSeveralTracksEachPickIsUniformSoRepeatsHappen) {
    Music fixture({Clip("a", 0.05f), Clip("b", 0.05f), Clip("c", 0.05f)});
    const std::vector<std::string> tracks = fixture.TracksOver(600);
    ASSERT_GT(tracks.size(), 60u);
    std::map<std::string, int> counts;
    int repeats = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        ++counts[tracks[i]];
        if (i > 0 && tracks[i] == tracks[i - 1]) ++repeats;
    }
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_GT(repeats, 0);
    // An even share is a third; half of that is demanded. With 200 tracks each clip needs more
    // than 33, where about 67 are expected.
    for (const auto& [name, count] : counts)
        EXPECT_GT(count, static_cast<int>(tracks.size()) / 6) << name;
}

TEST(MusicManager, AStoppedSourceGetsANewTrackOnTheNextFrame) {
    Music fixture({Clip("long", 60)});
    fixture.runner.Frames(2);
    EXPECT_EQ(fixture.source->PlayCount(), 1);
    fixture.source->Stop();
    fixture.runner.Frames(1);
    EXPECT_EQ(fixture.source->PlayCount(), 2);
}

TEST(MusicManager, WithNoTracksNothingPlaysAndNothingBreaks) {
    Music fixture({});
    fixture.runner.Frames(10);
    EXPECT_EQ(fixture.source->PlayCount(), 0);
}
