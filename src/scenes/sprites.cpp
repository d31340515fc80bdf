#include "scenes/sprites.h"

#include "scenes/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace Scenes {

namespace {

using Rgba = std::array<float, 4>;

void Paint(Engine::Texture& texture, int width, int height,
           const std::function<Rgba(float, float)>& paint) {
    texture.width = width;
    texture.height = height;
    texture.pixels.resize(static_cast<size_t>(width * height * 4));
    // Four samples a pixel, so edges come out smooth.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const float u = (x + 0.25f + 0.5f * static_cast<float>(s % 2)) / width;
                const float v = (y + 0.25f + 0.5f * static_cast<float>(s / 2)) / height;
                const Rgba c = paint(u, v);
                for (int k = 0; k < 4; ++k)
                    sum[static_cast<size_t>(k)] += c[static_cast<size_t>(k)] / 4;
            }
            for (int k = 0; k < 4; ++k) {
                texture.pixels[static_cast<size_t>((y * width + x) * 4 + k)] =
                    static_cast<std::uint8_t>(
                        std::lround(std::clamp(sum[static_cast<size_t>(k)], 0.0f, 1.0f) * 255));
            }
        }
    }
}

// Painted when first drawn, like the icons: the faces belong to a screen
// the menu does not open on.
std::shared_ptr<Engine::Texture> Paint(const std::string& name, int width, int height,
                                       std::function<Rgba(float, float)> paint) {
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    // The painter is moved into the closure because it runs long after this call returns. The
    // texture comes in as a parameter; capturing the shared pointer here would make it own itself
    // and never be freed.
    texture->make = [width, height, paint = std::move(paint)](Engine::Texture& into) {
        Paint(into, width, height, paint);
        return true;
    };
    texture->makeWhenDrawn = true;
    return texture;
}

// The big start face: two rounded halves; the chosen one lit.
Rgba Face(float u, float v, int lit) {
    const Rgba plain{0.86f, 0.88f, 0.92f, 1}, easy{0.30f, 0.69f, 0.38f, 1},
        hard{0.83f, 0.33f, 0.25f, 1};
    // No frame: the face is drawn rounded, and a dark rim stretched across
    // it reads as strips at its ends. A light line between the halves.
    const bool left = u < 0.5f;
    if (std::abs(u - 0.5f) < 0.004f) return {0.96f, 0.95f, 0.92f, 1};
    Rgba base = left ? easy : hard;
    if ((lit == 1 && !left) || (lit == 2 && left)) base = plain;
    if (lit == 1 && left) base = {0.20f, 0.80f, 0.35f, 1};
    if (lit == 2 && !left) base = {0.95f, 0.30f, 0.20f, 1};
    const float shade = 1 - 0.12f * v;
    return {base[0] * shade, base[1] * shade, base[2] * shade, 1};
}

}  // namespace

std::shared_ptr<Engine::Texture> UiSprite(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Engine::Texture>> cache;
    // An unseen name gets a null slot here, which the branches below fill. Map references stay
    // valid when other names are added later.
    auto& slot = cache[name];
    if (slot) return slot;
    // One look for these on every screen: the game's smooth icons.
    if (name == "star" || name == "lock") {
        slot = Icon(name);
    } else if (name == "startFace" || name == "startFaceEasy" || name == "startFaceHard") {
        const int lit = name == "startFaceEasy" ? 1 : name == "startFaceHard" ? 2 : 0;
        slot = Paint(name, 256, 56, [lit](float u, float v) { return Face(u, v, lit); });
    } else {
        slot = Paint(name, 4, 4, [](float, float) { return Rgba{1, 1, 1, 1}; });
    }
    return slot;
}

}  // namespace Scenes
