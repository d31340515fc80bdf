#pragma once
// The background-music tracks: assets/music.json lists each track's name,
// the seed its composition is drawn from and its length. The game composes
// them as they play (scenes/music_composer.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Scenes {

struct MusicTrack {
    std::string name;  // lower-case letters, digits and '-'; unique
    std::uint32_t seed = 0;
    int seconds = 0;  // 60 to 120
};

struct MusicListResult {
    std::vector<MusicTrack> tracks;  // at least one on success
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

MusicListResult ParseMusicList(std::string_view jsonText);

std::filesystem::path DefaultMusicListFile();

// The list read and checked; errors name the file.
MusicListResult LoadMusicList(const std::filesystem::path& listFile);

// Reads the list for the rest of the process; the app stops on the error.
std::optional<std::string> LoadGameMusic(
    const std::filesystem::path& listFile = DefaultMusicListFile());
// The list read by LoadGameMusic (read from the default file if not yet).
const MusicListResult& GameMusicList();

}  // namespace Scenes
