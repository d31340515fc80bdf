#include "scenes/board_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Scenes {

namespace {

using Engine::Color;

struct NamedLook {
    const char* chapter;
    BoardLook look;
};

// Each in the colours of its chapter's pictures, the sky light at the top
// where the HUD's dark text sits. The stage's bounce tints what faces down.
const NamedLook kLooks[] = {
    // A park on a spring day: pink sky over a meadow, a wooden stage.
    {"Dogs",
     {{0.99f, 0.86f, 0.90f, 1},
      {0.70f, 0.85f, 0.60f, 1},
      {0.80f, 0.63f, 0.45f, 1},
      {1.0f, 0.96f, 0.88f, 1},
      {0.44f, 0.44f, 0.50f, 1},
      {0.38f, 0.31f, 0.26f, 1}}},
    // A painted wall at dusk: pale concrete down to slate, a stage sprayed
    // the teal of the pictures' walls.
    {"SprayPaints",
     {{0.84f, 0.89f, 0.89f, 1},
      {0.34f, 0.42f, 0.49f, 1},
      {0.22f, 0.50f, 0.54f, 1},
      {1.0f, 0.97f, 0.92f, 1},
      {0.40f, 0.43f, 0.50f, 1},
      {0.24f, 0.33f, 0.35f, 1}}},
    // A print shop: cream paper warming to orange, a purple type case.
    {"Letters",
     {{1.0f, 0.95f, 0.82f, 1},
      {0.97f, 0.70f, 0.40f, 1},
      {0.47f, 0.38f, 0.64f, 1},
      {1.0f, 0.96f, 0.90f, 1},
      {0.44f, 0.42f, 0.48f, 1},
      {0.33f, 0.29f, 0.39f, 1}}},
};

std::uint8_t Byte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255.0f), 0L, 255L));
}

}  // namespace

const BoardLook& BoardLookOf(const std::string& chapterName) {
    for (const NamedLook& named : kLooks) {
        if (chapterName == named.chapter) return named.look;
    }
    return kLooks[0].look;
}

std::shared_ptr<Engine::Texture> BlobShadowPicture(Engine::AssetLibrary& assets) {
    if (auto made = assets.Find<Engine::Texture>("blobShadow")) return made;
    constexpr int kSize = 64;
    auto picture = std::make_shared<Engine::Texture>();
    picture->name = "blobShadow";
    picture->width = picture->height = kSize;
    picture->pixels.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float r =
                std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
            // Dark under the base, a soft falloff to nothing at the rim.
            const float t = std::clamp((r - 0.55f) / 0.45f, 0.0f, 1.0f);
            const float alpha = r >= 1 ? 0 : std::pow(1 - t * t * (3 - 2 * t), 1.4f);
            picture->pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = Byte(alpha);
        }
    }
    assets.Add(picture);
    return picture;
}

}  // namespace Scenes
