/*
 * Builds the game's clips from its track list on first use, keeps them in a function-local static,
 * and gives them to each scene's music object.
 */
#include "scenes/music.h"

#include "scenes/music_composer.h"
#include "services/music_manager.h"

namespace Scenes {

const std::vector<std::shared_ptr<Engine::AudioClip>>& MusicClips(Engine::Runtime& runtime) {
    static std::optional<std::vector<std::shared_ptr<Engine::AudioClip>>> clips;
    if (clips) return *clips;
    const MusicListResult& list = GameMusicList();
    // Set before the check, so a failed list is remembered as empty: the error is logged once and
    // later calls return no clips.
    clips.emplace();
    if (!list) {
        runtime.log.Error(list.error);
        return *clips;
    }
    for (const MusicTrack& track : list.tracks) {
        auto clip = ComposedMusicClip(track.seed, track.seconds);
        clip->name = track.name;
        clips->push_back(std::move(clip));
    }
    return *clips;
}

Engine::GameObject& AddMusic(Engine::Scene& scene) {
    Engine::GameObject& object = scene.CreateObject("Music");
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.group = "Music";
    source.loop = false;  // a looping source never falls silent, so no next track
    auto& music = object.AddComponent<Kelvaro::MusicManager>();
    // The first call draws every track's score here; later scenes get the cached list.
    music.audioClips = MusicClips(scene.GetRuntime());
    return object;
}

}  // namespace Scenes
