#pragma once
// Shared content: textures, materials, meshes, audio clips and render settings.
// Assets are shared by pointer; renderers copy a material on first change so a
// change reaches only that renderer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace Engine {

class Asset {
public:
    virtual ~Asset() = default;
    static const char* KindName() { return "Asset"; }
    virtual const char* Kind() const = 0;

    std::string name;
};

template <class Derived>
class AssetOf : public Asset {
public:
    const char* Kind() const override { return Derived::KindName(); }
};

// RGBA8 pixels, rows from the top.
class Texture final : public AssetOf<Texture> {
public:
    static const char* KindName() { return "Texture"; }
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // Set on pictures that are many and big but seldom all in view: their
    // pixels are made only when they are shown, and renderers keep their own
    // copy, not one here. It fills the texture it is given (a scratch one,
    // possibly on another thread), so it must touch nothing shared; false
    // when it cannot.
    using Maker = std::function<bool(Texture& into)>;
    Maker make;
    // True while the file `make` reads has not arrived (the page fetches
    // most pictures after its first menu frame): drawn as the placeholder
    // until then, and made once it is there.
    std::function<bool()> stillArriving;
    // Small pictures that are quick to make (icons) are made on the spot the
    // first time they are drawn, so they never show a placeholder; the rest
    // are made in the background.
    bool makeWhenDrawn = false;

    bool IsDeferred() const { return static_cast<bool>(make); }
    bool HasPixels() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
    // Makes the pixels here and now if they are missing (tests, tools);
    // false when there are none to be had.
    bool Load() {
        if (HasPixels()) return true;
        if (!make) return false;
        Texture made;
        if (!make(made) || !made.HasPixels()) return false;
        width = made.width;
        height = made.height;
        pixels = std::move(made.pixels);
        return true;
    }
};

class Material final : public AssetOf<Material> {
public:
    static const char* KindName() { return "Material"; }

    Color color = kWhite;
    // Drawn blended, after the opaque pass (target markers).
    bool transparent = false;
    // Unlit materials ignore the light (pictures on the wall and UI-like quads).
    bool unlit = false;

    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
        textures[property] = std::move(texture);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& property) const {
        auto found = textures.find(property);
        return found == textures.end() ? nullptr : found->second;
    }

    std::map<std::string, std::shared_ptr<Texture>> textures;
};

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh final : public AssetOf<Mesh> {
public:
    static const char* KindName() { return "Mesh"; }
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    Vec3 boundsMin{0};
    Vec3 boundsMax{0};
};

// Samples made as they play (long music), read in order a block at a time.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // The next `count` samples; silence past the end.
    virtual void Read(float* out, std::size_t count) = 0;
};

// Mono float samples; length is what decides "is playing".
class AudioClip final : public AssetOf<AudioClip> {
public:
    static const char* KindName() { return "AudioClip"; }
    int sampleRate = 44100;
    std::vector<float> samples;
    // The length in samples of a clip whose samples are not made yet; else -1.
    std::int64_t unloadedLength = -1;
    // Sound effects are synthesised when first played rather than when a
    // scene is built, so a start-up does not wait for sounds nobody hears
    // yet. The maker fills the samples and answers a problem, empty when it
    // worked.
    std::function<std::string(AudioClip&)> makeSamples;
    // Runs the maker once; answers the problem it met, empty when none.
    std::string MakeSamplesIfDeferred() {
        if (!makeSamples) return {};
        auto make = std::move(makeSamples);
        makeSamples = nullptr;
        return make(*this);
    }
    // A streamed clip holds no samples: each play opens its own stream of
    // `streamLength` samples, which the sound output reads as it needs them,
    // so a long track is neither held whole nor waited for.
    std::function<std::unique_ptr<AudioStream>()> openStream;
    std::int64_t streamLength = 0;
    std::int64_t Length() const {
        if (openStream) return streamLength;
        return samples.empty() && unloadedLength >= 0 ? unloadedLength
                                                      : static_cast<std::int64_t>(samples.size());
    }
    float LengthSeconds() const {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(Length()) / sampleRate)
                              : 0.0f;
    }
};

// What a quality level asks of the renderer.
class RenderSettings final : public AssetOf<RenderSettings> {
public:
    static const char* KindName() { return "RenderSettings"; }
    int msaaSamples = 4;
    float renderScale = 1.0f;
};

}  // namespace Engine
