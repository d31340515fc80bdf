#pragma once
// The game's content, read and checked once at start-up: the chapters
// (chapters.json), the outside pages (pages.json), the music list
// (music.json) and the service settings (services.json). The scenes and the
// services read it through GameChapters(), GamePages(), GameMusicList() and
// GameServiceSettings(); nothing reads a content file after start-up.

#include <optional>
#include <string>

#include "content/chapters.h"
#include "content/music_list.h"
#include "content/pages.h"
#include "content/service_settings.h"

namespace Content {

struct GameContent {
    std::optional<Scenes::ChapterTableResult> chapters;
    std::optional<Scenes::PageAddressesResult> pages;
    std::optional<Scenes::MusicListResult> music;
    std::optional<Services::ServiceSettingsResult> services;
};

// The one content object of the process; a part not yet read is empty.
GameContent& TheGameContent();

// Reads and checks every content file from the content folder; the first
// problem, naming its file, when one is bad (the app then stops).
std::optional<std::string> LoadGameContent();

}  // namespace Content
