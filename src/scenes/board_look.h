#pragma once
// How a chapter's board is lit and staged: the sky behind it, the
// stage the towers stand on, the key light and the ambient from the sky and
// from the stage below. One table for every chapter, so a new chapter gets
// its look in one place.

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace Scenes {

struct BoardLook {
    Engine::Color skyTop;     // the sky behind the board at the view's top
    Engine::Color skyBottom;  // and at its bottom
    Engine::Color stage;      // the floor and the shelf
    Engine::Color keyLight;
    Engine::Color skyAmbient;     // on faces turned up
    Engine::Color groundAmbient;  // on faces turned down: the stage's bounce
};

// The look of a chapter by its name; an unknown one gets the first's.
const BoardLook& BoardLookOf(const std::string& chapterName);

// A soft round shadow, black and fading to nothing at its rim.
std::shared_ptr<Engine::Texture> BlobShadowPicture(Engine::AssetLibrary& assets);

}  // namespace Scenes
