#pragma once
// Every picture a chapter shows, in one place: the carousels, the level
// record's wall and the ring bands all ask here, so the art can change
// without touching the scenes.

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

// The same texture object for the same arguments; never null. Textures are
// named "<chapter>/<kind><index>" so scenes and tests can find them by name.
std::shared_ptr<Engine::Texture> ChapterPicture(const std::string& chapterName, PictureKind kind,
                                                int pictureIndex);

}  // namespace Scenes
