#pragma once
// The menu's tutorial screen: pages of a picture (made with the game's own
// renderer, tools/tutorial/make_pictures.py) and a short text, with next and
// previous buttons.

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace Kelvaro {
class MenuManagerPuzzle;
}

namespace Scenes {

// The picture of a page from the content folder (tutorial/pageN.png), or
// null with `problem` set. Only its size is read here: the pixels are
// decoded when it is first shown.
std::shared_ptr<Engine::Texture> TutorialPicture(int page, std::string& problem);

Engine::GameObject& BuildTutorialScreen(Engine::GameObject& canvas,
                                        Kelvaro::MenuManagerPuzzle& manager);

}  // namespace Scenes
