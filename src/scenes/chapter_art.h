#pragma once
// The drawn chapter pictures in assets/pictures/<chapter>/ (made by
// tools/make_pictures.sh): "NN.png" for each picture index and "card.png"
// for the chapter card. Locked variants and walls are derived here from
// those files, so the folder holds each picture once.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/assets.h"
#include "scenes/pictures.h"

namespace Scenes {

std::filesystem::path PictureFolder();

// The drawn picture, or null when the chapter has none for these arguments
// (an unknown chapter, an index past its files, a file that does not
// decode). Each file is decoded once while anything holds the result.
std::shared_ptr<Engine::Texture> DrawnPicture(const std::string& chapterName, PictureKind kind,
                                              int pictureIndex,
                                              const std::filesystem::path& folder = PictureFolder());

// The locked look of a picture: grey, dimmed and softened to a quarter of
// its size, so a locked level still hints at what it hides.
std::shared_ptr<Engine::Texture> LockedLook(const Engine::Texture& picture);
// The wall's look: the picture in a thin dark frame.
std::shared_ptr<Engine::Texture> FramedLook(const Engine::Texture& picture);

}  // namespace Scenes
