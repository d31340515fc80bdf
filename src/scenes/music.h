#pragma once
// The game's background music: the track list of assets/music.json and the
// tracks the build composed (music/<file>.ogg in the content folder), decoded once per
// process when a scene first asks for them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/music_list.h"

namespace Scenes {

std::filesystem::path DefaultMusicListFile();
std::filesystem::path DefaultMusicFolder();

// The list with every track's file checked to exist; errors name the file.
MusicListResult LoadMusicList(const std::filesystem::path& listFile, const std::filesystem::path& folder);

// Reads the list for the rest of the process; the app stops on the error.
std::optional<std::string> LoadGameMusic(const std::filesystem::path& listFile = DefaultMusicListFile(),
                                         const std::filesystem::path& folder = DefaultMusicFolder());

// The decoded tracks in list order, read once per process; a track that
// cannot be decoded is left out and logged. When the runtime's sound output
// is not audible only the tracks' lengths are read.
const std::vector<std::shared_ptr<Engine::AudioClip>>& MusicClips(Engine::Runtime& runtime);

// An object with a music source (group "Music", not looping) and its
// MusicManager over the game's tracks.
Engine::GameObject& AddMusic(Engine::Scene& scene);

}  // namespace Scenes
