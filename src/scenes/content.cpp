#include "scenes/content.h"

#include <cmath>
#include <string>

#include "engine/meshes.h"
#include "platform/engine/engine.h"

namespace Scenes {

namespace {

using Engine::AudioClip;
using Engine::Material;
using Engine::Texture;

// A short tone with a soft attack and decay, so placeholders never click.
std::shared_ptr<AudioClip> Tone(const char* name, float startHz, float endHz, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    const int count = static_cast<int>(seconds * clip->sampleRate);
    clip->samples.resize(static_cast<size_t>(count));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float hz = startHz + (endHz - startHz) * t;
        phase += 2 * M_PI * hz / clip->sampleRate;
        const float envelope = std::min(1.0f, t * 40) * (1 - t) * (1 - t);
        clip->samples[static_cast<size_t>(i)] = 0.4f * envelope * static_cast<float>(std::sin(phase));
    }
    return clip;
}

// Bands of colour from bottom to top with a diagonal stripe, so a ring slice
// out of place or turned is easy to see.
std::shared_ptr<Texture> TestPicture() {
    auto texture = std::make_shared<Texture>();
    texture->name = "testPicture";
    texture->width = 256;
    texture->height = 256;
    texture->pixels.resize(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int band = (255 - y) * 3 / 256;  // 0 at the bottom
            const bool stripe = std::abs((x - (255 - y)) % 64) < 10;
            const std::uint8_t bands[3][3] = {{230, 159, 0}, {86, 180, 233}, {0, 158, 115}};
            std::uint8_t* pixel = &texture->pixels[static_cast<size_t>((y * 256 + x) * 4)];
            for (int c = 0; c < 3; ++c) pixel[c] = stripe ? 250 : bands[band][c];
            pixel[3] = 255;
        }
    }
    return texture;
}

std::shared_ptr<Material> MakeMaterial(const char* name, Engine::Color color, bool transparent = false) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    material->transparent = transparent;
    return material;
}

}  // namespace

void RegisterContent(Engine::Runtime& runtime) {
    Engine::AssetLibrary& assets = runtime.assets;
    if (assets.FindAny("testPicture")) return;

    auto picture = TestPicture();
    assets.Add(picture);
    assets.Add(MakeMaterial("ringBody", Engine::kWhite));
    auto ringPicture = MakeMaterial("ringPicture", Engine::kWhite);
    ringPicture->SetTexture("_BaseMap", picture);
    assets.Add(ringPicture);
    assets.Add(MakeMaterial("marker", {1, 1, 1, 0.35f}, true));
    assets.Add(MakeMaterial("tower", {0.85f, 0.85f, 0.82f, 1}));
    auto wall = MakeMaterial("wall", Engine::kWhite);
    wall->unlit = true;
    wall->SetTexture("_BaseMap", picture);
    assets.Add(wall);

    assets.Add(Tone("lift", 440, 660, 0.12f));
    assets.Add(Tone("drop", 520, 330, 0.12f));
    assets.Add(Tone("win", 523, 1046, 0.8f));
    assets.Add(Tone("oneStar", 660, 660, 0.25f));
    assets.Add(Tone("twoStar", 784, 784, 0.25f));
    assets.Add(Tone("threeStar", 988, 988, 0.3f));
    assets.Add(Tone("click", 1200, 900, 0.05f));

    auto named = [&assets](std::shared_ptr<Engine::Mesh> mesh, std::string name) {
        mesh->name = std::move(name);
        assets.Add(std::move(mesh));
    };
    const Engine::RingShape ring;
    named(Engine::MakeRing(ring), "ring");
    for (int slice = 0; slice < 3; ++slice) {
        named(Engine::MakeRingBand(ring, slice, 3), "ringBand" + std::to_string(slice));
    }
    named(Engine::MakeTower(), "tower");
    named(Engine::MakeBox(), "box");
    named(Engine::MakeQuad(), "quad");
}

}  // namespace Scenes
