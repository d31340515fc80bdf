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

// Whether the chapter has a drawn file for these arguments (not an unknown
// chapter or an index past its files). Reads no pixels; each folder's
// files are listed once, as content does not change while the game runs.
bool HasDrawnPicture(const std::string& chapterName, PictureKind kind, int pictureIndex,
                     const std::filesystem::path& folder = PictureFolder());
// The drawn picture's file (whether or not there is one).
std::filesystem::path DrawnPicturePath(const std::string& chapterName, PictureKind kind,
                                       int pictureIndex,
                                       const std::filesystem::path& folder = PictureFolder());
// Decodes the drawn picture into `into`, in the look of `kind`; false when
// there is none or its file does not decode. Shares nothing, so it may run
// off the main thread.
bool MakeDrawnPicture(const std::string& chapterName, PictureKind kind, int pictureIndex,
                      Engine::Texture& into, const std::filesystem::path& folder = PictureFolder());

// The locked look of a picture: grey, dimmed and softened to a quarter of
// its size, so a locked level still hints at what it hides.
std::shared_ptr<Engine::Texture> LockedLook(const Engine::Texture& picture);
// The wall's look: the picture in a thin dark frame.
std::shared_ptr<Engine::Texture> FramedLook(const Engine::Texture& picture);

}  // namespace Scenes
