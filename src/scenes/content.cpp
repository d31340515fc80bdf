#include "scenes/content.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/meshes.h"
#include "platform/engine/engine.h"
#include "scenes/animations.h"
#include "scenes/reward_flight.h"
#include "scenes/sounds.h"

namespace Scenes {

namespace {

using Engine::Material;
using Engine::Texture;

// A picture in neutral tones, so the rings' colours stay easy to tell apart:
// a pale sky, a white moon and a dark ridge that cross every slice, so a
// slice out of place or turned breaks the outline.
void DrawTestPicture(Texture& texture) {
    constexpr int kSize = 256;
    texture.width = kSize;
    texture.height = kSize;
    texture.pixels.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize;
            const float v = 1 - (y + 0.5f) / kSize;  // 0 at the bottom
            const float ridge =
                0.18f + 0.42f * (1 - std::abs(u * 2.2f - 1.1f)) + 0.05f * std::sin(u * 19);
            const float moon = std::hypot(u - 0.72f, v - 0.74f);
            float shade = 0.80f + 0.16f * v;  // sky
            if (moon < 0.14f) shade = moon > 0.125f ? 0.35f : 1.0f;
            if (v < ridge) shade = v > ridge - 0.025f ? 0.95f : 0.22f + 0.1f * v;
            const std::uint8_t grey =
                static_cast<std::uint8_t>(std::clamp(shade, 0.0f, 1.0f) * 255);
            std::uint8_t* pixel = &texture.pixels[static_cast<size_t>((y * kSize + x) * 4)];
            pixel[0] = grey;
            pixel[1] = grey;
            pixel[2] = static_cast<std::uint8_t>(std::min(255, grey + 12));
            pixel[3] = 255;
        }
    }
}

// Made on a board's first frame, like the ring marks.
std::shared_ptr<Texture> TestPicture() {
    auto texture = std::make_shared<Texture>();
    texture->name = "testPicture";
    texture->width = texture->height = 256;
    texture->make = [](Texture& into) {
        DrawTestPicture(into);
        return true;
    };
    return texture;
}

// Signed distance (negative inside) to the symbol of colour number
// `symbol`, in units of the symbol's radius.
float SymbolDistance(int symbol, float x, float y) {
    switch (symbol % 5) {
        case 0:
            return std::hypot(x, y) - 0.85f;  // circle
        case 1:                               // triangle, point up (y grows downward)
            return std::max(y - 0.6f, 0.865f * std::abs(x) - 0.502f * (y + 0.95f));
        case 2:
            return std::max(std::abs(x), std::abs(y)) - 0.7f;  // square
        case 3:
            return (std::abs(x) + std::abs(y)) / std::sqrt(2.0f) - 0.62f;  // diamond
        default:                                                           // plus
            return std::min(std::max(std::abs(x) - 0.85f, std::abs(y) - 0.3f),
                            std::max(std::abs(x) - 0.3f, std::abs(y) - 0.85f));
    }
}

constexpr int kWidth = 1024, kHeight = 96;
constexpr float kRadius = 22;  // pixels
// High-contrast rings: larger symbols with a wider light edge and a dark
// rim round it, so the edge reads on the palest ring too.
constexpr float kBoldRadius = 30;
constexpr float kEdge = 3, kBoldEdge = 6, kBoldRim = 3;
constexpr float kSymbolCentres[] = {0.5f - 0.2f, 0.5f + 0.2f, 0.5f - 0.3f, 0.5f + 0.3f,
                                    0.5f - 0.4f, 0.5f + 0.4f, 0.0f};

// The marks round a ring of colour number `symbol`: its symbol, dark with a
// light edge so it reads on every ring colour, at intervals beside and
// behind the picture band, and a light arrow in the top rim above the
// band's middle that shows the home orientation. Transparent elsewhere.
void DrawRingSymbols(int symbol, bool bold, Texture& texture) {
    const float radius = bold ? kBoldRadius : kRadius;
    const float edgeWidth = bold ? kBoldEdge : kEdge;
    const float rimWidth = bold ? kBoldRim : 0;
    texture.width = kWidth;
    texture.height = kHeight;
    texture.pixels.assign(static_cast<size_t>(kWidth * kHeight * 4), 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float best = 1e9f;
            for (float u : kSymbolCentres) {
                float dx = px - u * kWidth;
                if (dx > kWidth / 2) dx -= kWidth;
                if (dx < -kWidth / 2) dx += kWidth;
                best = std::min(
                    best, SymbolDistance(symbol, dx / radius, (py - kHeight / 2.0f) / radius));
            }
            const float inside = std::clamp(0.5f - best * radius, 0.0f, 1.0f);
            const float edge = std::clamp(0.5f - (best * radius - edgeWidth), 0.0f, 1.0f);
            const float rim =
                rimWidth > 0 ? std::clamp(0.5f - (best * radius - edgeWidth - rimWidth), 0.0f, 1.0f)
                             : 0;
            // The home arrow: a light triangle in the top rim, pointing up.
            const float arrowHalf = 26 * std::clamp((py - 2) / 14, 0.0f, 1.0f);
            const float arrow =
                (py >= 2 && py <= 16)
                    ? std::clamp(arrowHalf - std::abs(px - kWidth / 2.0f) + 0.5f, 0.0f, 1.0f)
                    : 0.0f;
            const float light = std::max(edge - inside, arrow);
            const float dark = std::max(inside, (rim - edge) * (1 - arrow));
            std::uint8_t* pixel = &texture.pixels[static_cast<size_t>((y * kWidth + x) * 4)];
            const float alpha = std::max(light, dark);
            const float grey = alpha > 0 ? (light * 0.98f + dark * 0.1f) / (light + dark) : 0;
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(grey * 255);
            pixel[3] = static_cast<std::uint8_t>(alpha * 255);
        }
    }
}

// Where the marks texture is not see-through, with room for what mipmaps
// blur into the clear parts as rings turn away: the marks mesh covers only
// these. The widest symbol (the triangle) reaches 0.9 radii beside its centre,
// its light edge 3 pixels further; the arrow 26 pixels beside the middle,
// 16 rows down from the top.
std::vector<Engine::TextureArea> RingSymbolAreas() {
    constexpr float kBlur = 32;  // pixels
    constexpr float kSymbolHalf =
        0.9f * kBoldRadius + kBoldEdge + kBoldRim + 1;  // the larger of the two sets
    std::vector<Engine::TextureArea> areas;
    for (float centre : kSymbolCentres) {
        const float half = (kSymbolHalf + kBlur) / kWidth;
        for (float turn : {-1.0f, 0.0f, 1.0f})
            areas.push_back({centre + turn - half, centre + turn + half, 0, 1});
    }
    const float arrowHalf = (27 + kBlur) / kWidth;
    areas.push_back({0.5f - arrowHalf, 0.5f + arrowHalf, 1 - (17 + kBlur) / kHeight, 1});
    return areas;
}

// Made on a board's first frame: the menu never shows them.
std::shared_ptr<Texture> RingSymbols(int symbol, bool bold) {
    auto texture = std::make_shared<Texture>();
    texture->name = RingSymbolsName(symbol, bold);
    texture->make = [symbol, bold](Texture& into) {
        DrawRingSymbols(symbol, bold, into);
        return true;
    };
    return texture;
}

std::shared_ptr<Material> MakeMaterial(const char* name, Engine::Color color,
                                       bool transparent = false) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    material->transparent = transparent;
    return material;
}

// What the content generates, made once per process: painting and
// synthesising cost far more than copying, and every runtime (each test,
// each headless set-up such as a dealt board) asks for the same assets.
struct Generated {
    Texture picture;
    std::vector<Texture> symbols;
    std::vector<Engine::AudioClip> sounds;
};

const Generated& GeneratedOnce() {
    static const Generated generated = [] {
        Generated made;
        made.picture = *TestPicture();
        for (bool bold : {false, true}) {
            for (int symbol = 0; symbol < kRingSymbolCount; ++symbol)
                made.symbols.push_back(*RingSymbols(symbol, bold));
        }
        for (const char* sound : kSoundNames) made.sounds.push_back(*DeferredSound(sound));
        return made;
    }();
    return generated;
}

}  // namespace

std::string RingSymbolsName(int symbol, bool bold) {
    return (bold ? "ringSymbolsBold" : "ringSymbols") + std::to_string(symbol);
}

void RegisterContent(Engine::Runtime& runtime) {
    if (!runtime.animations.Find("menu1")) {
        RegisterAnimations(runtime.animations);
        RegisterRewardFlights(runtime.animations);
    }
    Engine::AssetLibrary& assets = runtime.assets;
    if (assets.FindAny("testPicture")) return;

    // Each runtime gets its own copies, so nothing one changes reaches another.
    const Generated& generated = GeneratedOnce();
    auto picture = std::make_shared<Texture>(generated.picture);
    assets.Add(picture);
    assets.Add(MakeMaterial("ringBody", Engine::kWhite));
    auto ringPicture = MakeMaterial("ringPicture", Engine::kWhite);
    ringPicture->SetTexture("_BaseMap", picture);
    assets.Add(ringPicture);
    assets.Add(MakeMaterial("marker", {1, 1, 1, 0.35f}, true));
    for (const Texture& symbols : generated.symbols) assets.Add(std::make_shared<Texture>(symbols));
    assets.Add(MakeMaterial("ringMarks", Engine::kWhite, true));
    assets.Add(MakeMaterial("homeArrow", {0.98f, 0.98f, 0.96f, 1}));
    assets.Add(MakeMaterial("tower", {0.85f, 0.85f, 0.82f, 1}));
    auto wall = MakeMaterial("wall", Engine::kWhite);
    wall->unlit = true;
    wall->SetTexture("_BaseMap", picture);
    assets.Add(wall);

    for (const Engine::AudioClip& sound : generated.sounds)
        assets.Add(std::make_shared<Engine::AudioClip>(sound));

    auto named = [&assets](std::shared_ptr<Engine::Mesh> mesh, std::string name) {
        mesh->name = std::move(name);
        assets.Add(std::move(mesh));
    };
    const Engine::RingShape ring;
    named(Engine::MakeRing(ring), "ring");
    for (int slice = 0; slice < 3; ++slice) {
        named(Engine::MakeRingBand(ring, slice, 3), "ringBand" + std::to_string(slice));
    }
    named(Engine::MakeRingMarks(ring, RingSymbolAreas()), "ringMarks");
    named(Engine::MakeHomeArrow(ring), "homeArrow");
    named(Engine::MakeTower(), "tower");
    named(Engine::MakeBox(), "box");
    named(Engine::MakeQuad(), "quad");
}

}  // namespace Scenes
