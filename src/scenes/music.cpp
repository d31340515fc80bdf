/*
 * Reads the track list and turns it into clips for a scene's music object. The parsed list sits in
 * one static slot, filled by LoadGameMusic or, failing that, by the first MusicClips call. The
 * clips are composed from it once and then kept, so a different list must be loaded before that
 * first call to have an effect.
 */
#include "scenes/music.h"

#include "engine/content_dir.h"
#include "engine/text_file.h"
#include "scenes/music_composer.h"
#include "services/music_manager.h"

namespace Scenes {

namespace {

// An empty slot means no load was tried yet; a failed load fills it too, with the error.
std::optional<MusicListResult>& ListSlot() {
    static std::optional<MusicListResult> slot;
    return slot;
}

}  // namespace

std::filesystem::path DefaultMusicListFile() { return Engine::ContentFile("music.json"); }

MusicListResult LoadMusicList(const std::filesystem::path& listFile) {
    MusicListResult result;
    const std::optional<std::string> text = Engine::ReadTextFile(listFile);
    if (!text) {
        result.error = "cannot read the music list " + listFile.string();
        return result;
    }
    result = ParseMusicList(*text);
    if (!result) result.error = "bad music list in " + listFile.string() + ": " + result.error;
    return result;
}

std::optional<std::string> LoadGameMusic(const std::filesystem::path& listFile) {
    ListSlot() = LoadMusicList(listFile);
    if (*ListSlot()) return std::nullopt;
    return ListSlot()->error;
}

const std::vector<std::shared_ptr<Engine::AudioClip>>& MusicClips(Engine::Runtime& runtime) {
    static std::optional<std::vector<std::shared_ptr<Engine::AudioClip>>> clips;
    if (clips) return *clips;
    if (!ListSlot()) LoadGameMusic();
    // Set before the check, so after a bad list later calls return the empty list without logging
    // or trying again.
    clips.emplace();
    if (!*ListSlot()) {
        runtime.log.Error(ListSlot()->error);
        return *clips;
    }
    for (const MusicTrack& track : ListSlot()->tracks) {
        // Clips are composed from the track's seed and length, not read from sound files.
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
    music.audioClips = MusicClips(scene.GetRuntime());
    return object;
}

}  // namespace Scenes
