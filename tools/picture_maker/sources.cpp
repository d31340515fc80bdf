/*
 * Turns emoji SVGs and font glyphs into pixels for drawing. An emoji goes from SVG through a child
 * process to a scratch PNG, then into a texture kept for later requests; a glyph is rendered
 * afresh on each call and copied into a coverage mask. Failures detected here end the process
 * through Stop, so callers get no error value.
 */
#include "sources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/image_io.h"

extern char** environ;

namespace PictureMaker {

// Exits without unwinding the stack, so destructors of the callers' locals do not run.
void Stop(const std::string& message) {
    std::fprintf(stderr, "picture_maker: %s\n", message.c_str());
    std::exit(1);
}

EmojiSource::EmojiSource(std::filesystem::path svgFolder, std::filesystem::path scratch)
    : svgFolder_(std::move(svgFolder)), scratch_(std::move(scratch)) {
    std::filesystem::create_directories(scratch_);
}

const Engine::Texture& EmojiSource::Get(const std::string& code, int side) {
    // Size is part of the key, as in "1f436@64", so each size has its own texture and PNG name.
    const std::string key = code + "@" + std::to_string(side);
    if (auto found = made_.find(key); found != made_.end()) return *found->second;
    const std::filesystem::path svg = svgFolder_ / (code + ".svg");
    if (!std::filesystem::is_regular_file(svg)) Stop("no emoji " + svg.string());
    const std::filesystem::path png = scratch_ / (key + ".png");
    // Run without a shell: the arguments never pass through one.
    const std::string sideText = std::to_string(side);
    const std::string in = svg.string(), out = png.string();
    const char* argv[] = {"rsvg-convert", "-w",        sideText.c_str(), "-h",   sideText.c_str(),
                          "-o",           out.c_str(), in.c_str(),       nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "rsvg-convert", nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
        Stop("cannot run rsvg-convert (apt-get install librsvg2-bin)");
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED must be tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Stop("rsvg-convert failed on " + in);
    std::string error;
    auto texture = Engine::LoadPng(out, &error);
    if (!texture) Stop(error);
    return *(made_[key] = std::move(texture));
}

struct FontSource::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontSource::FontSource(const std::filesystem::path& file) : library_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&library_->library) != 0) Stop("FreeType does not start");
    if (FT_New_Face(library_->library, file.c_str(), 0, &library_->face) != 0) {
        Stop("cannot read the font " + file.string());
    }
}

FontSource::~FontSource() {
    // Face before library: FT_Done_FreeType also frees its remaining faces, so the reverse order
    // would release this one twice.
    if (library_->face) FT_Done_Face(library_->face);
    if (library_->library) FT_Done_FreeType(library_->library);
}

GlyphMask FontSource::Glyph(char32_t character, int pixelHeight) {
    FT_Face face = library_->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0) Stop("the font has no such letter");
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphMask mask;
    mask.width = static_cast<int>(bitmap.width);
    mask.height = static_cast<int>(bitmap.rows);
    mask.left = face->glyph->bitmap_left;
    // FreeType counts up from the baseline, the mask counts down: 20 becomes -20.
    mask.top = -face->glyph->bitmap_top;
    // Advance is in 64ths of a pixel: 1664 >> 6 gives 26.
    mask.advance = static_cast<int>(face->glyph->advance.x >> 6);
    mask.cover.resize(static_cast<size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            // Source rows are pitch bytes apart, mask rows exactly width; a byte of 51 becomes
            // 0.2.
            mask.cover[static_cast<size_t>(y * mask.width + x)] =
                bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
        }
    }
    return mask;
}

}  // namespace PictureMaker
