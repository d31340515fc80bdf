#pragma once
// What the pictures are drawn from: emoji SVGs rasterised by rsvg-convert and
// glyphs of a display font rasterised by FreeType.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"

namespace PictureMaker {

class EmojiSource {
public:
    EmojiSource(std::filesystem::path svgFolder, std::filesystem::path scratch);
    // The emoji with this code point name ("1f436") at side x side pixels;
    // stops the tool with a message when it cannot be made.
    const Engine::Texture& Get(const std::string& code, int side);

private:
    std::filesystem::path svgFolder_, scratch_;
    std::map<std::string, std::shared_ptr<Engine::Texture>> made_;
};

struct GlyphMask {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position, y down
    int advance = 0;
    std::vector<float> cover;
};

class FontSource {
public:
    explicit FontSource(const std::filesystem::path& file);
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;
    GlyphMask Glyph(char32_t character, int pixelHeight);

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

[[noreturn]] void Stop(const std::string& message);

}  // namespace PictureMaker
