#pragma once
// Every picture a chapter shows, in one place: the carousels, the level
// record's wall and the ring bands all ask here, so the art can change
// without touching the scenes.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Scenes {

enum class PictureKind {
    Level,              // the picture the rings of a level carry, by picture index
    Locked,             // the same level's locked variant, by picture index
    Wall,               // the wall behind the board, by picture index
    ChapterCard,        // the chapter carousel's bought card (index unused)
    ChapterCardLocked,  // the chapter carousel's card before purchase (index unused)
};

// The drawn pictures' folder in the content, "pictures/<chapter>/NN.png".
std::filesystem::path PictureFolder();

// The same texture object for the same arguments; never null. Textures are
// named "<chapter>/<kind><index>" so scenes and tests can find them by name.
// `folder` holds the drawn pictures (a menu's build looks it up once for
// its two hundred pictures).
std::shared_ptr<Engine::Texture> ChapterPicture(
    const std::string& chapterName, PictureKind kind, int pictureIndex,
    const std::filesystem::path& folder = PictureFolder());

}  // namespace Scenes
