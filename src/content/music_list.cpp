#include "content/music_list.h"

#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/content_dir.h"
#include "content/content_file.h"
#include "content/game_content.h"

namespace Scenes {

namespace {

bool IsTrackName(const std::string& text) {
    if (text.empty() || text.size() > 64 || text.front() == '-') return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

}  // namespace

MusicListResult ParseMusicList(std::string_view jsonText) {
    using Json = nlohmann::ordered_json;
    MusicListResult result;
    Json json;
    if (std::string problem; !Content::ParseJson(jsonText, json, problem)) {
        result.error = "is not valid JSON: " + problem;
        return result;
    }
    if (!json.is_object() || json.size() != 1 || !json.contains("tracks") ||
        !json["tracks"].is_array()) {
        result.error = "must be an object with one entry, \"tracks\", a list";
        return result;
    }
    const Json& tracks = json["tracks"];
    if (tracks.empty()) {
        // The music picks a track from the list; an empty one has nothing to pick.
        result.error = "lists no tracks; the music needs at least one";
        return result;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Json& entry = tracks[i];
        std::string where = "track " + std::to_string(i);
        auto fail = [&](const std::string& what) {
            result.error = where + " " + what;
            result.tracks.clear();
            return result;
        };
        if (!entry.is_object()) return fail("must be an object");
        for (const auto& [key, value] : entry.items()) {
            if (key != "name" && key != "seed" && key != "seconds")
                return fail("has an unknown entry \"" + key + "\"");
        }
        MusicTrack track;
        if (!entry.contains("name") || !entry["name"].is_string() ||
            !IsTrackName(track.name = entry["name"].get<std::string>())) {
            return fail("needs \"name\": lower-case letters, digits and '-'");
        }
        if (!names.insert(track.name).second) return fail("has the name of an earlier track");
        where += " (" + track.name + ")";
        if (!entry.contains("seed") || !entry["seed"].is_number_unsigned() ||
            entry["seed"].get<unsigned long long>() > 0xffffffffull) {
            return fail("needs \"seed\", a whole number from 0 to 4294967295");
        }
        track.seed = static_cast<std::uint32_t>(entry["seed"].get<unsigned long long>());
        if (!entry.contains("seconds") || !entry["seconds"].is_number_integer() ||
            entry["seconds"].get<long long>() < 60 || entry["seconds"].get<long long>() > 120) {
            return fail("needs \"seconds\", a whole number from 60 to 120");
        }
        track.seconds = entry["seconds"].get<int>();
        result.tracks.push_back(std::move(track));
    }
    return result;
}

std::filesystem::path DefaultMusicListFile() { return Engine::ContentFile("music.json"); }

MusicListResult LoadMusicList(const std::filesystem::path& listFile) {
    return Content::LoadContentFile(listFile, "music list", ParseMusicList);
}

const MusicListResult& GameMusicList() {
    if (!Content::TheGameContent().music) LoadGameMusic();
    return *Content::TheGameContent().music;
}

std::optional<std::string> LoadGameMusic(const std::filesystem::path& listFile) {
    Content::TheGameContent().music = LoadMusicList(listFile);
    if (*Content::TheGameContent().music) return std::nullopt;
    return Content::TheGameContent().music->error;
}

}  // namespace Scenes
