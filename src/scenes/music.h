#pragma once
// The game's background music: the track list of assets/music.json, each
// track composed from its seed while it plays (scenes/music_composer.h).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "content/music_list.h"

namespace Scenes {

// One clip per track in list order, made once per process. Only the scores
// are drawn here; a track's samples are composed as it plays.
const std::vector<std::shared_ptr<Engine::AudioClip>>& MusicClips(Engine::Runtime& runtime);

// An object with a music source (group "Music", not looping) and its
// MusicManager over the game's tracks.
Engine::GameObject& AddMusic(Engine::Scene& scene);

}  // namespace Scenes
