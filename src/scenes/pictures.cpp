#include "scenes/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "engine/core/content_dir.h"
#include "scenes/chapter_art.h"

namespace Scenes {

namespace {

// Generated pictures for chapters and panels without drawn art. Each picture is
// made from a seed (chapter name, picture index) alone, so every run and
// every machine shows the same pictures.

constexpr int kSize = 160;

struct Rgb {
    float r, g, b;
};

std::uint32_t Hash(const std::string& text, std::uint32_t salt) {
    std::uint32_t hash = 2166136261u ^ salt;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    hash ^= hash >> 15;
    hash *= 0x2c1b3c6du;
    hash ^= hash >> 12;
    return hash;
}

Rgb FromHsv(float hue, float saturation, float value) {
    hue = hue - std::floor(hue);
    const float h = hue * 6;
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1 - saturation), q = value * (1 - saturation * f),
                t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0:
            return {value, t, p};
        case 1:
            return {q, value, p};
        case 2:
            return {p, value, t};
        case 3:
            return {p, q, value};
        case 4:
            return {t, p, value};
        default:
            return {value, p, q};
    }
}

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float Grey(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

class Canvas {
public:
    Canvas() : pixels_(static_cast<size_t>(kSize * kSize)) {}
    Rgb& At(int x, int y) { return pixels_[static_cast<size_t>(y * kSize + x)]; }
    // u and v in [0, 1), v from the top.
    template <class Paint>
    void Each(Paint paint) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                paint(At(x, y), (x + 0.5f) / kSize, (y + 0.5f) / kSize);
            }
        }
    }
    void Fill(Engine::Texture& texture) const {
        texture.width = kSize;
        texture.height = kSize;
        texture.pixels.resize(static_cast<size_t>(kSize * kSize * 4));
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const Rgb c = pixels_[i];
            texture.pixels[i * 4 + 0] = Byte(c.r);
            texture.pixels[i * 4 + 1] = Byte(c.g);
            texture.pixels[i * 4 + 2] = Byte(c.b);
            texture.pixels[i * 4 + 3] = 255;
        }
    }

private:
    static std::uint8_t Byte(float value) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    }
    std::vector<Rgb> pixels_;
};

// A white shape over the middle band, one of five by picture index, a
// little larger each round, so neighbouring pictures never look alike.
bool InMotif(int index, float u, float v) {
    const float size = 0.1f + 0.015f * static_cast<float>(index / 5 % 4);
    const float x = (u - 0.5f) / size, y = (v - 0.47f) / size;
    switch (index % 5) {
        case 0:
            return std::hypot(x, y) < 1;  // disc
        case 1:
            return std::abs(x) < 0.85f && std::abs(y) < 0.85f;  // square
        case 2:
            return std::abs(x) + std::abs(y) < 1.1f;  // diamond
        case 3:
            return y < 0.8f && y > -1 && std::abs(x) < (y + 1) * 0.55f;  // triangle
        default:
            return (std::abs(x) < 0.3f && std::abs(y) < 1) ||
                   (std::abs(y) < 0.3f && std::abs(x) < 1);  // cross
    }
}

// A padlock centred at (cx, cy), `size` high.
bool InLock(float u, float v, float cx, float cy, float size) {
    const float x = (u - cx) / size, y = (v - cy) / size;
    const bool body = std::abs(x) < 0.38f && y > -0.05f && y < 0.5f;
    const float shackle = std::hypot(x, (y + 0.05f) * 1.1f);
    const bool arc = y < -0.05f && shackle > 0.2f && shackle < 0.32f;
    const bool keyhole =
        std::hypot(x, y - 0.17f) < 0.07f || (std::abs(x) < 0.03f && y > 0.17f && y < 0.36f);
    return (body && !keyhole) || arc;
}

// A level picture: three horizontal bands that differ in shade and pattern,
// a sun and a diagonal that cross the bands, and the level's number.
Canvas LevelCanvas(const std::string& chapter, int index) {
    const std::uint32_t seed = Hash(chapter, static_cast<std::uint32_t>(index) * 7919u + 1);
    const float chapterHue = static_cast<float>(Hash(chapter, 0) % 1000) / 1000.0f;
    const float hue = chapterHue + 0.618034f * static_cast<float>(index);
    const Rgb sky = FromHsv(hue, 0.35f, 0.97f);
    const Rgb middle = FromHsv(hue + 0.08f, 0.65f, 0.80f);
    const Rgb ground = FromHsv(hue + 0.5f, 0.70f, 0.45f);
    const Rgb accent = FromHsv(hue + 0.33f, 0.85f, 0.95f);
    const int pattern = static_cast<int>(seed % 4);
    const float sunU = 0.2f + static_cast<float>((seed >> 4) % 60) / 100.0f;
    const float slope = (seed >> 12) % 2 == 0 ? 1.0f : -1.0f;

    Canvas canvas;
    canvas.Each([&](Rgb& pixel, float u, float v) {
        if (v < 1.0f / 3) {
            pixel = Mix(sky, {1, 1, 1}, v * 1.2f);
            if (std::hypot(u - sunU, v - 0.16f) < 0.11f) pixel = accent;
        } else if (v < 2.0f / 3) {
            pixel = middle;
            const float wave = 0.5f + 0.06f * std::sin(u * 18 + static_cast<float>(index));
            if (v > wave) pixel = Mix(middle, ground, 0.35f);
        } else {
            pixel = ground;
            bool mark = false;
            switch (pattern) {
                case 0:
                    mark = static_cast<int>(u * 10) % 2 == 0;
                    break;  // stripes
                case 1:
                    mark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
                    break;  // checks
                case 2:
                    mark = std::hypot(std::fmod(u * 6, 1.0f) - 0.5f,
                                      std::fmod(v * 6, 1.0f) - 0.5f) < 0.25f;
                    break;
                default:
                    mark = std::fmod(v * 12 + std::sin(u * 12), 1.0f) < 0.45f;
                    break;  // waves
            }
            if (mark) pixel = Mix(ground, {1, 1, 1}, 0.22f);
        }
        // A band from corner to corner: every slice carries part of it.
        const float line = slope > 0 ? u - v : u - (1 - v);
        if (std::abs(line) < 0.045f) pixel = Mix(accent, {0, 0, 0}, 0.25f);
        if (InMotif(index, u, v)) pixel = {1, 1, 1};
        if (u < 0.02f || u > 0.98f || v < 0.02f || v > 0.98f) pixel = Mix(ground, {0, 0, 0}, 0.4f);
    });
    return canvas;
}

// Locked: the same picture coarse, grey and dim under a padlock, so it
// hints at what a purchase may bring without giving it away.
Rgb PixelOf(const Engine::Texture& texture, int x, int y) {
    const std::uint8_t* p = &texture.pixels[static_cast<size_t>((y * texture.width + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

Canvas LockedCanvas(const Engine::Texture& level) {
    Canvas canvas;
    constexpr int kBlock = 20;
    canvas.Each([&](Rgb& pixel, float u, float v) {
        const int bx = static_cast<int>(u * kSize) / kBlock * kBlock + kBlock / 2;
        const int by = static_cast<int>(v * kSize) / kBlock * kBlock + kBlock / 2;
        const float grey = Grey(PixelOf(level, bx, by));
        pixel = Mix({0.16f, 0.17f, 0.2f}, {grey, grey, grey * 1.05f}, 0.45f);
        if (InLock(u, v, 0.5f, 0.45f, 0.42f)) pixel = {0.93f, 0.93f, 0.95f};
    });
    return canvas;
}

// The wall: the level's picture in a frame on a pale wall, so the target
// stays in view behind the board.
Canvas WallCanvas(const std::string& chapter, const Engine::Texture& level) {
    const float chapterHue = static_cast<float>(Hash(chapter, 0) % 1000) / 1000.0f;
    const Rgb wall = FromHsv(chapterHue, 0.12f, 0.9f);
    const Rgb frame{0.33f, 0.24f, 0.17f};
    Canvas canvas;
    constexpr float kInset = 0.12f, kFrame = 0.035f;
    canvas.Each([&](Rgb& pixel, float u, float v) {
        pixel = Mix(wall, {1, 1, 1}, 0.1f * std::sin(u * 40) * std::sin(v * 40));
        const float du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
        if (du >= kInset - kFrame && dv >= kInset - kFrame) pixel = frame;
        if (du >= kInset && dv >= kInset) {
            const float s = (u - kInset) / (1 - 2 * kInset), t = (v - kInset) / (1 - 2 * kInset);
            pixel = PixelOf(level, std::min(kSize - 1, static_cast<int>(s * kSize)),
                            std::min(kSize - 1, static_cast<int>(t * kSize)));
        }
    });
    return canvas;
}

// A chapter's card: rings in the chapter's colours around its first letter's
// place; the locked card is the same in grey under a padlock.
Canvas CardCanvas(const std::string& chapter, bool locked) {
    const float hue = static_cast<float>(Hash(chapter, 0) % 1000) / 1000.0f;
    Canvas canvas;
    canvas.Each([&](Rgb& pixel, float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f);
        const int ring = static_cast<int>(r * 14);
        Rgb color = FromHsv(hue + 0.07f * static_cast<float>(ring), 0.6f, ring % 2 ? 0.95f : 0.75f);
        if (r > 0.46f) color = FromHsv(hue, 0.25f, 0.98f);
        if (locked) {
            const float grey = Grey(color);
            color = Mix({0.2f, 0.21f, 0.24f}, {grey, grey, grey}, 0.5f);
            if (InLock(u, v, 0.5f, 0.47f, 0.4f)) color = {0.95f, 0.95f, 0.96f};
        }
        pixel = color;
    });
    return canvas;
}

const char* KindLabel(PictureKind kind) {
    switch (kind) {
        case PictureKind::Level:
            return "level";
        case PictureKind::Locked:
            return "locked";
        case PictureKind::Wall:
            return "wall";
        case PictureKind::ChapterCard:
            return "card";
        case PictureKind::ChapterCardLocked:
            return "cardLocked";
    }
    return "picture";
}

// The generated picture, made from its seed alone (no cache, nothing
// shared), so it can stand in from any thread.
void Generate(const std::string& chapterName, PictureKind kind, int pictureIndex,
              Engine::Texture& into) {
    switch (kind) {
        case PictureKind::Level:
            LevelCanvas(chapterName, pictureIndex).Fill(into);
            return;
        // Both are made from the level picture.
        case PictureKind::Locked:
        case PictureKind::Wall: {
            Engine::Texture level;
            LevelCanvas(chapterName, pictureIndex).Fill(level);
            (kind == PictureKind::Locked ? LockedCanvas(level) : WallCanvas(chapterName, level))
                .Fill(into);
            return;
        }
        case PictureKind::ChapterCard:
            CardCanvas(chapterName, false).Fill(into);
            return;
        case PictureKind::ChapterCardLocked:
            CardCanvas(chapterName, true).Fill(into);
            return;
    }
}

}  // namespace

std::shared_ptr<Engine::Texture> ChapterPicture(const std::string& chapterName, PictureKind kind,
                                                int pictureIndex,
                                                const std::filesystem::path& folder) {
    const bool card = kind == PictureKind::ChapterCard || kind == PictureKind::ChapterCardLocked;
    if (card) pictureIndex = 0;
    pictureIndex = std::max(0, pictureIndex);
    // Only the texture objects are kept for good: the pixels (4 MiB and
    // more each for drawn art, over two hundred pictures) are made when shown.
    static std::map<std::tuple<std::string, PictureKind, int>, std::shared_ptr<Engine::Texture>>
        cache;
    auto& slot = cache[{chapterName, kind, pictureIndex}];
    if (slot) return slot;
    slot = std::make_shared<Engine::Texture>();
    slot->name = chapterName + "/" + KindLabel(kind);
    if (!card) slot->name += std::to_string(pictureIndex);
    // The drawn art (assets/pictures/) where the chapter has it; a generated
    // picture for any other chapter or panel, and for a file that does not
    // decode.
    if (HasDrawnPicture(chapterName, kind, pictureIndex, folder)) {
        const std::string path = DrawnPicturePath(chapterName, kind, pictureIndex, folder).string();
        slot->make = [chapterName, kind, pictureIndex, folder, path](Engine::Texture& into) {
            // The page let its decoded copy go before this was made: made
            // when it is there again, never stood in for.
            if (Engine::ContentStillArriving(path)) return false;
            if (!MakeDrawnPicture(chapterName, kind, pictureIndex, into, folder))
                Generate(chapterName, kind, pictureIndex, into);
            return true;
        };
        // On the page the browser decodes them: the cards before the game
        // starts, the levels' pictures after they arrive, which is later.
        slot->stillArriving = [path] { return Engine::ContentStillArriving(path); };
    } else {
        // Generated ones too: a menu builds over two hundred and shows a few.
        slot->width = slot->height = kSize;
        slot->make = [chapterName, kind, pictureIndex](Engine::Texture& into) {
            Generate(chapterName, kind, pictureIndex, into);
            return true;
        };
    }
    return slot;
}

}  // namespace Scenes
