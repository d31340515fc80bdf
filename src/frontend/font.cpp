/*
 * Turns UTF-8 strings into textured quads, rendering each glyph the first time it is asked for.
 * Layout and LargestFitting decode the text, wrap it with BreakLines and measure it with Width,
 * which goes through GetGlyph, so merely measuring text fills the atlas too. GetGlyph packs
 * bitmaps on shelves and notes the touched rows for TakeDirtyRows. When a glyph finds no room,
 * GrowAtlas doubles the side; once that fails, the glyph stays blank until the next BeginFrame
 * clears the atlas. One FreeType face serves every size, so SetSize has to run before metrics are
 * read.
 */
#include "frontend/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace Frontend {
namespace {

// The solid block's side: wide enough that filtering at its middle reads
// only full texels.
constexpr int kSolidBlock = 4;
constexpr int kLargestAtlas = 1088;

}  // namespace

struct Font::FreeTypeState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first: FT_Done_FreeType frees its library's faces as well, so the other order
    // would release the face twice. The null checks cover a Load that failed halfway.
    ~FreeTypeState() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Bad input never fails the call: a byte that cannot start a complete sequence becomes U+FFFD and
// decoding resumes at the very next byte, so C3 41 gives U+FFFD and then 'A'.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string result;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        if (extra < 0 || i + extra >= text.size()) {
            result.push_back(U'\uFFFD');  // stray or cut-off byte
            ++i;
            continue;
        }
        // The mask is 0x1F, 0x0F or 0x07 for one, two or three following bytes, each of which adds
        // six bits. C3 A9 starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            result.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        result.push_back(code);
        i += extra + 1;
    }
    return result;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::unique_ptr<Font> font(new Font());
    font->freeType_ = std::make_unique<FreeTypeState>();
    if (FT_Init_FreeType(&font->freeType_->library) != 0) {
        if (error) *error = "FreeType did not start";
        return nullptr;
    }
    if (FT_New_Face(font->freeType_->library, path.c_str(), 0, &font->freeType_->face) != 0) {
        if (error) *error = path + ": not a font FreeType can open";
        return nullptr;
    }
    font->atlas_ = ClearAtlas(font->atlasSize_);
    if (!font->atlas_) {
        if (error) *error = "no memory for the glyph atlas";
        return nullptr;
    }
    font->PlaceSolidBlock();
    return font;
}

Font::Pixels Font::ClearAtlas(int size) {
    return Pixels(static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(size) * size, 1)));
}

// Needs a zeroed atlas. The block fills texels 1 to 4 each way, and glyphs continue on its shelf
// from x = 6, after a blank column. Rows 0 to 5 are marked dirty to include the gutters.
void Font::PlaceSolidBlock() {
    for (int row = 1; row <= kSolidBlock; ++row)
        std::fill_n(atlas_.get() + static_cast<size_t>(row) * atlasSize_ + 1, kSolidBlock, 255);
    shelfX_ = 1 + kSolidBlock + 1;
    shelfY_ = 1;
    shelfHeight_ = kSolidBlock;
    dirty_.Add(0, kSolidBlock + 2);
    ++atlasVersion_;
}

Engine::Rect Font::SolidUv() const {
    // With a side of 544 this is 3 / 544, the edge between texels 2 and 3, both inside the block.
    // The value changes when the atlas grows.
    const float middle = (1 + kSolidBlock / 2.0f) / static_cast<float>(atlasSize_);
    return {middle, middle, 0, 0};
}

// Defined here, where FreeTypeState is complete, as unique_ptr needs for deleting it.
Font::~Font() = default;

void Font::SetSize(int pixelSize) {
    if (pixelSize == currentSize_) return;
    FT_Set_Pixel_Sizes(freeType_->face, 0, static_cast<FT_UInt>(pixelSize));
    currentSize_ = pixelSize;
}

// A full atlas is emptied only here, since quads laid out earlier still point at its texels.
// Dropping the cached glyphs gives unplaced ones another try, and ends every reference GetGlyph
// handed out.
void Font::BeginFrame() {
    if (!atlasFull_) return;
    glyphs_.clear();
    std::fill_n(atlas_.get(), static_cast<size_t>(atlasSize_) * atlasSize_, 0);
    atlasFull_ = false;
    dirty_.Add(0, atlasSize_);
    PlaceSolidBlock();
}

// Rows are copied to the same x and y, so placed glyphs keep their texel positions and only
// normalised UVs change. On a refusal or a failed allocation the old atlas stays as it was.
bool Font::GrowAtlas() {
    if (atlasSize_ >= kLargestAtlas) return false;
    const int size = atlasSize_ * 2;
    Pixels grown = ClearAtlas(size);
    if (!grown) return false;
    const int used = std::min(atlasSize_, shelfY_ + shelfHeight_ + 1);
    for (int row = 0; row < used; ++row) {
        std::copy_n(atlas_.get() + static_cast<size_t>(row) * atlasSize_, atlasSize_,
                    grown.get() + static_cast<size_t>(row) * size);
    }
    atlas_ = std::move(grown);
    atlasSize_ = size;
    // A GPU copy of the new size starts empty: every row in use goes again.
    dirty_.Add(0, used);
    ++atlasVersion_;
    return true;
}

std::pair<int, int> Font::TakeDirtyRows() {
    const std::pair<int, int> rows{dirty_.first, dirty_.end};
    dirty_ = {};
    return rows;
}

// The entry is cached before anything can fail, so a character that cannot be loaded or placed
// comes back blank without being rendered again on each call. Later insertions leave the reference
// valid, as std::map does not move its nodes.
const Font::Glyph& Font::GetGlyph(char32_t code, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto [found, inserted] = glyphs_.try_emplace({pixelSize, code});
    Glyph& glyph = found->second;
    if (!inserted) return glyph;
    SetSize(pixelSize);
    FT_Face face = freeType_->face;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // FreeType counts in 1/64 pixel: 640 is an advance of 10. It is stored ahead of the early
    // returns below so that spaces, and glyphs without room, still move the pen.
    glyph.advance = face->glyph->advance.x / 64.0f;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    if (glyph.width == 0 || glyph.height == 0) return glyph;
    // Shelf packing with a one-pixel gutter against bleeding.
    if (shelfX_ + glyph.width + 1 > atlasSize_) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    // A glyph 30 high at y = 520 needs 551 of 544 rows, so the atlas doubles and the test runs
    // again. The loop ends because GrowAtlas refuses at kLargestAtlas.
    while (shelfY_ + glyph.height + 1 > atlasSize_ || glyph.width + 2 > atlasSize_) {
        if (!GrowAtlas()) {
            atlasFull_ = true;
            return glyph;
        }
    }
    glyph.x = shelfX_;
    glyph.y = shelfY_;
    for (int row = 0; row < glyph.height; ++row) {
        const std::uint8_t* source = bitmap.buffer + row * bitmap.pitch;
        std::copy(source, source + glyph.width,
                  atlas_.get() + static_cast<size_t>(glyph.y + row) * atlasSize_ + glyph.x);
    }
    // The gutter rows above and below go too: filtering reads them, and the
    // GPU copy starts with nothing in it.
    dirty_.Add(glyph.y - 1, std::min(atlasSize_, glyph.y + glyph.height + 1));
    shelfX_ += glyph.width + 1;
    shelfHeight_ = std::max(shelfHeight_, glyph.height);
    glyph.placed = true;
    ++atlasVersion_;
    return glyph;
}

float Font::LineHeight(int pixelSize) {
    SetSize(std::clamp(pixelSize, 1, 512));
    return freeType_->face->size->metrics.height / 64.0f;
}

float Font::Ascender(int pixelSize) {
    SetSize(std::clamp(pixelSize, 1, 512));
    return freeType_->face->size->metrics.ascender / 64.0f;
}

float Font::Width(const std::u32string& text, int pixelSize) {
    float width = 0;
    for (char32_t code : text) width += GetGlyph(code, pixelSize).advance;
    return width;
}

std::vector<std::u32string> Font::BreakLines(const std::u32string& text, int pixelSize,
                                             float width) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    // With <= an empty text, or one ending in '\n', still yields a last empty line. There is thus
    // at least one line, which Layout relies on when it subtracts 1 from the unsigned count.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        std::u32string paragraph = text.substr(start, end - start);
        // Greedy wrap: take words while they fit; a lone long word stays whole.
        while (width > 0 && Width(paragraph, pixelSize) > width) {
            // Ends as the last space whose prefix fits: if "one two" fits and "one two three" does
            // not, cut is 7 and "three" is left for the next round. The space itself is dropped.
            size_t cut = std::u32string::npos;
            for (size_t space = paragraph.find(U' '); space != std::u32string::npos;
                 space = paragraph.find(U' ', space + 1)) {
                if (Width(paragraph.substr(0, space), pixelSize) > width) break;
                cut = space;
            }
            if (cut == std::u32string::npos || cut == 0) break;
            lines.push_back(paragraph.substr(0, cut));
            paragraph = paragraph.substr(cut + 1);
        }
        lines.push_back(std::move(paragraph));
        start = end + 1;
    }
    return lines;
}

int Font::LargestFitting(const std::string& text, int largest, int smallest,
                         const Engine::Rect& box) {
    if (largest <= smallest || text.empty()) return smallest;
    const std::u32string codes = DecodeUtf8(text);
    struct Extent {
        float width = 0, height = 0;
    };
    auto extent = [&](int size) {
        Extent block;
        const auto lines = BreakLines(codes, size, box.width);
        for (const auto& line : lines) block.width = std::max(block.width, Width(line, size));
        block.height = LineHeight(size) * static_cast<float>(lines.size());
        return block;
    };
    const Extent base = extent(smallest);
    const float widthRoom = std::max(box.width, base.width),
                heightRoom = std::max(box.height, base.height);
    // A few steps only: each size tried places its glyphs in the atlas.
    constexpr float kSteps[] = {1.0f, 0.92f, 0.85f};
    // For largest 40 and smallest 20 the sizes tried are 40, 37 and 34; if none fits, the answer
    // drops straight to 20.
    for (float step : kSteps) {
        const int size = static_cast<int>(std::lround(static_cast<float>(largest) * step));
        if (size <= smallest) break;
        const Extent tried = extent(size);
        if (tried.width <= widthRoom + 0.5f && tried.height <= heightRoom + 0.5f) return size;
    }
    return smallest;
}

std::vector<Font::Quad> Font::Layout(const std::string& text, int pixelSize,
                                     const Engine::Rect& box, Engine::Text::Align align) {
    std::vector<Quad> quads;
    const auto lines = BreakLines(DecodeUtf8(text), pixelSize, box.width);
    const float lineHeight = LineHeight(pixelSize);
    // Centre on the cap height rather than the full line box so one line
    // sits visually in the middle of a button.
    const float capHeight = pixelSize * 0.73f;
    // Runs from the top of the first line's capitals to the last baseline. One line at size 20 in
    // a box 40 high at y = 0 has capHeight 14.6, so its baseline is 12.7 + 14.6 = 27.3, rounded to
    // 27.
    const float blockHeight = lineHeight * (lines.size() - 1) + capHeight;
    float baseline = std::round(box.y + (box.height - blockHeight) / 2 + capHeight);
    for (const auto& line : lines) {
        const float lineWidth = Width(line, pixelSize);
        float pen = box.x;
        if (align == Engine::Text::Align::Center) pen = box.x + (box.width - lineWidth) / 2;
        if (align == Engine::Text::Align::Right) pen = box.x + box.width - lineWidth;
        pen = std::round(pen);
        for (char32_t code : line) {
            const Glyph& glyph = GetGlyph(code, pixelSize);
            if (glyph.placed) {
                const float x0 = pen + glyph.left;
                const float y0 = baseline - glyph.top;
                quads.push_back({x0, y0, x0 + glyph.width, y0 + glyph.height,
                                 static_cast<float>(glyph.x), static_cast<float>(glyph.y),
                                 static_cast<float>(glyph.x + glyph.width),
                                 static_cast<float>(glyph.y + glyph.height)});
            }
            pen += glyph.advance;
        }
        baseline += lineHeight;
    }
    // In the atlas's size once every glyph is placed: placing one may have
    // grown it.
    const float scale = 1.0f / static_cast<float>(atlasSize_);
    for (Quad& quad : quads) {
        quad.u0 *= scale;
        quad.v0 *= scale;
        quad.u1 *= scale;
        quad.v1 *= scale;
    }
    return quads;
}

}  // namespace Frontend
