#include "scenes/music.h"


#include "engine/content_dir.h"
#include "engine/ogg_vorbis.h"
#include "services/music_manager.h"
#include "engine/text_file.h"

namespace Scenes {

namespace {

std::optional<MusicListResult>& ListSlot() {
    static std::optional<MusicListResult> slot;
    return slot;
}

std::filesystem::path& FolderSlot() {
    static std::filesystem::path folder = DefaultMusicFolder();
    return folder;
}

}  // namespace

std::filesystem::path DefaultMusicListFile() { return Engine::ContentFile("music.json"); }

std::filesystem::path DefaultMusicFolder() { return Engine::ContentFile("music"); }

MusicListResult LoadMusicList(const std::filesystem::path& listFile, const std::filesystem::path& folder) {
    MusicListResult result;
    const std::optional<std::string> text = Engine::ReadTextFile(listFile);
    if (!text) {
        result.error = "cannot read the music list " + listFile.string();
        return result;
    }
    result = ParseMusicList(*text);
    if (!result) {
        result.error = "bad music list in " + listFile.string() + ": " + result.error;
        return result;
    }
    for (const MusicTrack& track : result.tracks) {
        const std::filesystem::path file = folder / (track.file + ".ogg");
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            result.error = "the music track " + file.string() + " is missing; the build composes it";
            result.tracks.clear();
            return result;
        }
    }
    return result;
}

std::optional<std::string> LoadGameMusic(const std::filesystem::path& listFile,
                                         const std::filesystem::path& folder) {
    ListSlot() = LoadMusicList(listFile, folder);
    FolderSlot() = folder;
    if (*ListSlot()) return std::nullopt;
    return ListSlot()->error;
}

const std::vector<std::shared_ptr<Engine::AudioClip>>& MusicClips(Engine::Runtime& runtime) {
    Engine::Log& log = runtime.log;
    // With nothing to hear (headless, tests) only the lengths are read.
    const bool audible = runtime.Audio().IsAudible();
    static std::optional<std::vector<std::shared_ptr<Engine::AudioClip>>> playable, lengthsOnly;
    auto& clips = audible ? playable : lengthsOnly;
    if (clips) return *clips;
    if (!ListSlot()) LoadGameMusic();
    clips.emplace();
    if (!*ListSlot()) {
        log.Error(ListSlot()->error);
        return *clips;
    }
    for (const MusicTrack& track : ListSlot()->tracks) {
        std::string problem;
        const std::filesystem::path file = FolderSlot() / (track.file + ".ogg");
        // Only the header is read here; an audible run decodes a track when it first plays.
        if (auto clip = Engine::DecodeOggVorbis(file, problem, false)) {
            if (audible) {
                clip->makeSamples = [file](Engine::AudioClip& unloaded) {
                    std::string decodeProblem;
                    auto whole = Engine::DecodeOggVorbis(file, decodeProblem, true);
                    if (!whole) return decodeProblem;
                    unloaded.samples = std::move(whole->samples);
                    unloaded.sampleRate = whole->sampleRate;
                    unloaded.unloadedLength = -1;
                    return std::string();
                };
            }
            clips->push_back(std::move(clip));
        } else {
            log.Error(problem);
        }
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
