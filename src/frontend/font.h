#pragma once
// Text through FreeType: glyphs rasterised on demand into one shared
// single-channel atlas, and line layout inside a rectangle.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ui.h"

namespace Frontend {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::u32string DecodeUtf8(const std::string& text);

// Atlas rows [first, end); empty when end <= first.
struct RowSpan {
    int first = 0, end = 0;
    bool Empty() const { return end <= first; }
    // Grows to cover [from, to) too.
    void Add(int from, int to) {
        first = Empty() ? from : std::min(first, from);
        end = Empty() ? to : std::max(end, to);
    }
};

class Font {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // place in the atlas
        int left = 0, top = 0;                    // bearing from the pen, y up
        float advance = 0;
        bool placed = false;  // false: blank, or no room left in the atlas
    };
    // A glyph's rectangle on screen (y down) and in the atlas (0..1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    // Null, with `error` set, when the file cannot be opened as a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& GetGlyph(char32_t code, int pixelSize);
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    float Width(const std::u32string& text, int pixelSize);

    // Lines break at '\n' and, when `box` has a width, at spaces before a
    // word would cross its right edge; the block is centred vertically.
    std::vector<Quad> Layout(const std::string& text, int pixelSize, const Engine::Rect& box,
                             Engine::Text::Align align);
    // The largest of a few sizes from `largest` down to `smallest` at which
    // the text, wrapped, is no wider and no taller than `box` (or than it
    // already is at `smallest`, when that overflows): larger text that
    // reflows inside its place and never spills onto a neighbour.
    int LargestFitting(const std::string& text, int largest, int smallest, const Engine::Rect& box);

    // The atlas's side in texels. It may grow while glyphs are placed,
    // keeping every glyph where it is: UVs laid out before then scale by the
    // old size over the new.
    int AtlasSize() const { return atlasSize_; }
    // Where the atlas has full coverage (a block kept beside the glyphs), as
    // a point: a quad sampling it there is its plain colour.
    Engine::Rect SolidUv() const;
    // AtlasSize() rows of AtlasSize() bytes.
    const std::uint8_t* AtlasPixels() const { return atlas_.get(); }
    // Bumped whenever atlas pixels change, so the GPU copy knows to follow.
    std::uint64_t AtlasVersion() const { return atlasVersion_; }
    // The atlas rows changed since the last TakeDirtyRows, as [first, end),
    // with the gutter rows around new glyphs; empty when nothing changed.
    // Uploading only these rows keeps a new glyph from sending the whole
    // atlas again, and a GPU copy made empty holds every texel a glyph's
    // quad can sample.
    std::pair<int, int> TakeDirtyRows();
    // When the atlas is full, the next BeginFrame starts it afresh.
    void BeginFrame();

private:
    Font() = default;
    void SetSize(int pixelSize);
    void PlaceSolidBlock();
    bool GrowAtlas();
    std::vector<std::u32string> BreakLines(const std::u32string& text, int pixelSize, float width);

    struct FreeTypeState;
    std::unique_ptr<FreeTypeState> freeType_;
    int currentSize_ = 0;
    std::map<std::pair<int, char32_t>, Glyph> glyphs_;
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    using Pixels = std::unique_ptr<std::uint8_t[], FreeBytes>;
    // From calloc: pages no glyph was written to are never touched, so
    // start-up does not pay for a megabyte of zeros. Null when out of memory.
    static Pixels ClearAtlas(int size);
    Pixels atlas_;
    // 544 square holds what a menu shows at phone sizes (and is a quarter of
    // the memory to make at start-up); it doubles once when it fills, as the
    // larger text of a won level may need, and when 1088 square fills up it
    // starts afresh. Not a power of two, like the pictures: a window's
    // opening frame samples both alike (see UiRenderer).
    int atlasSize_ = 544;
    RowSpan dirty_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool atlasFull_ = false;
    std::uint64_t atlasVersion_ = 1;
};

}  // namespace Frontend
