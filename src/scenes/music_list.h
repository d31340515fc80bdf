#pragma once
// The background-music tracks: assets/music.json lists each track's name,
// the seed its composition is drawn from and its length. The game composes
// them as they play (scenes/music_composer.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Scenes {

struct MusicTrack {
    std::string name;  // lower-case letters, digits and '-'; unique
    std::uint32_t seed = 0;
    int seconds = 0;   // 60 to 120
};

struct MusicListResult {
    std::vector<MusicTrack> tracks;  // at least one on success
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

MusicListResult ParseMusicList(std::string_view jsonText);

}  // namespace Scenes
