#include "scenes/content.h"

#include <algorithm>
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

// A picture in neutral tones, so the rings' colours stay easy to tell apart:
// a pale sky, a white moon and a dark ridge that cross every slice, so a
// slice out of place or turned breaks the outline.
std::shared_ptr<Texture> TestPicture() {
    constexpr int kSize = 256;
    auto texture = std::make_shared<Texture>();
    texture->name = "testPicture";
    texture->width = kSize;
    texture->height = kSize;
    texture->pixels.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize;
            const float v = 1 - (y + 0.5f) / kSize;  // 0 at the bottom
            const float ridge = 0.18f + 0.42f * (1 - std::abs(u * 2.2f - 1.1f)) +
                                0.05f * std::sin(u * 19);
            const float moon = std::hypot(u - 0.72f, v - 0.74f);
            float shade = 0.80f + 0.16f * v;  // sky
            if (moon < 0.14f) shade = moon > 0.125f ? 0.35f : 1.0f;
            if (v < ridge) shade = v > ridge - 0.025f ? 0.95f : 0.22f + 0.1f * v;
            const std::uint8_t grey = static_cast<std::uint8_t>(std::clamp(shade, 0.0f, 1.0f) * 255);
            std::uint8_t* pixel = &texture->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            pixel[0] = grey;
            pixel[1] = grey;
            pixel[2] = static_cast<std::uint8_t>(std::min(255, grey + 12));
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

// Animation states of the UI: the locked level panels' "menu1" (a short
// pulse with a tilt), and the win screen's "StarPop".
static void RegisterAnimations(Engine::AnimationLibrary& animations) {
    animations.Add("menu1", {0.8f, [](float t) {
                                 constexpr float kPi = 3.14159265f;
                                 const float phase = t / 0.8f;
                                 Engine::AnimationPose pose;
                                 pose.scale = 1 + 0.06f * std::sin(kPi * phase);
                                 pose.angle = 3.5f * std::sin(2 * kPi * phase) * (1 - phase);
                                 return pose;
                             }});
    animations.Add("StarPop", {0.35f, [](float t) {
                                   Engine::AnimationPose pose;
                                   pose.scale = t < 0.2f ? 0.2f + t / 0.2f : 1.2f - (t - 0.2f) / 0.75f;
                                   return pose;
                               }});
}

void RegisterContent(Engine::Runtime& runtime) {
    if (!runtime.animations.Find("menu1")) RegisterAnimations(runtime.animations);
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
