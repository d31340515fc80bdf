#include "frontend/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Frontend {
namespace {

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
    EXPECT_EQ(DecodeUtf8("Ab"), U"Ab");
    EXPECT_EQ(DecodeUtf8("\xD0\xAF\xE2\x96\xBC\xF0\x9F\x99\x82"), U"\u042F\u25BC\U0001F642");
    EXPECT_EQ(DecodeUtf8("a\xFF"), U"a\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xE2\x96"), U"\uFFFD\uFFFD");  // cut off
    EXPECT_EQ(DecodeUtf8("\xC3("), U"\uFFFD(");
}

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load(kDefaultFontPath, &error);
        if (!font) GTEST_SKIP() << "no DejaVu Sans (fonts-dejavu-core): " << error;
    }
    std::unique_ptr<Font> font;
};

TEST_F(FontTest, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(Font::Load("/no/such/font.ttf", &error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
}

TEST_F(FontTest, LaysOutInsideTheBoxWithTheAskedAlignment) {
    const Engine::Rect box{100, 50, 400, 80};
    float lefts[3];
    int i = 0;
    for (auto align :
         {Engine::Text::Align::Left, Engine::Text::Align::Center, Engine::Text::Align::Right}) {
        const auto quads = font->Layout("Play", 32, box, align);
        ASSERT_EQ(quads.size(), 4u);
        lefts[i++] = quads.front().x0;
        for (const auto& quad : quads) {
            EXPECT_GE(quad.x0, box.x - 2);
            EXPECT_LE(quad.x1, box.x + box.width + 2);
            EXPECT_GE(quad.y0, box.y);
            EXPECT_LE(quad.y1, box.y + box.height);
            EXPECT_GT(quad.u1, quad.u0);
            EXPECT_LE(quad.u1, 1.0f);
        }
    }
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
}

TEST_F(FontTest, WrapsAtSpacesAndKeepsALongWordWhole) {
    const Engine::Rect narrow{0, 0, 120, 400};
    const auto wrapped = font->Layout("one two three", 30, narrow, Engine::Text::Align::Left);
    float top = wrapped.front().y0, bottom = wrapped.front().y0;
    for (const auto& quad : wrapped) {
        top = std::min(top, quad.y0);
        bottom = std::max(bottom, quad.y0);
        EXPECT_LE(quad.x1, narrow.width + 2);
    }
    EXPECT_GT(bottom - top, 30.0f);  // more than one line

    const auto whole = font->Layout("Incomprehensibilities", 30, narrow, Engine::Text::Align::Left);
    for (const auto& quad : whole) EXPECT_NEAR(quad.y1 - quad.y0, whole[0].y1 - whole[0].y0, 30);
    float first = whole.front().y0;
    for (const auto& quad : whole) EXPECT_NEAR(quad.y0, first, 12);  // one line
}

TEST_F(FontTest, GlyphsLandInTheAtlasOnce) {
    const auto version = font->AtlasVersion();
    const Font::Glyph& a = font->GetGlyph(U'A', 40);
    EXPECT_TRUE(a.placed);
    EXPECT_GT(a.width, 0);
    const auto after = font->AtlasVersion();
    EXPECT_GT(after, version);
    font->GetGlyph(U'A', 40);
    EXPECT_EQ(font->AtlasVersion(), after);
    EXPECT_FALSE(font->GetGlyph(U' ', 40).placed);  // blank, nothing to draw
    EXPECT_GT(font->GetGlyph(U' ', 40).advance, 0);
}

// Only the rows a new glyph went into need uploading, once: with the gutter
// rows either side, which filtering at the glyph's edges reads.
TEST_F(FontTest, ANewGlyphMarksOnlyItsRowsForUpload) {
    font->TakeDirtyRows();
    const Font::Glyph& b = font->GetGlyph(U'B', 30);
    ASSERT_TRUE(b.placed);
    const auto [first, end] = font->TakeDirtyRows();
    EXPECT_LE(first, b.y - 1);
    EXPECT_GE(end, b.y + b.height + 1);
    EXPECT_LT(end - first, font->AtlasSize() / 4);
    font->GetGlyph(U'B', 30);
    const auto again = font->TakeDirtyRows();
    EXPECT_EQ(again.first, again.second);
}

// The atlas starts small and doubles once when it fills: every glyph keeps
// its place and pixels, and all rows in use go up again (the GPU copy of the
// new size starts empty). When the larger one fills, the next frame starts
// it afresh at that size.
TEST_F(FontTest, TheAtlasGrowsOnceKeepingItsGlyphs) {
    const int first = font->AtlasSize();
    const Font::Glyph a = font->GetGlyph(U'A', 40);
    ASSERT_TRUE(a.placed);
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < a.height; ++row) {
        const std::uint8_t* at = font->AtlasPixels() + static_cast<size_t>(a.y + row) * first + a.x;
        pixels.insert(pixels.end(), at, at + a.width);
    }
    font->TakeDirtyRows();
    // Ever larger printable characters.
    auto placeNext = [&, size = 100, code = U' ']() mutable -> const Font::Glyph& {
        if (++code > U'~') code = U'!';
        return font->GetGlyph(code, size++);
    };
    while (font->AtlasSize() == first) placeNext();
    const int grown = font->AtlasSize();
    EXPECT_EQ(grown, 2 * first);
    const Font::Glyph& again = font->GetGlyph(U'A', 40);
    EXPECT_EQ(again.x, a.x);
    EXPECT_EQ(again.y, a.y);
    std::vector<std::uint8_t> after;
    for (int row = 0; row < a.height; ++row) {
        const std::uint8_t* at = font->AtlasPixels() + static_cast<size_t>(a.y + row) * grown + a.x;
        after.insert(after.end(), at, at + a.width);
    }
    EXPECT_EQ(after, pixels);
    const auto [from, to] = font->TakeDirtyRows();
    EXPECT_EQ(from, 0);
    EXPECT_GE(to, first - 200) << "the rows in use before the growth go up again";

    // Laid out now, the glyph's UVs are in the new size.
    const auto quads = font->Layout("A", 40, {0, 0, 200, 100}, Engine::Text::Align::Left);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].u0, static_cast<float>(a.x) / grown);

    while (placeNext().placed) {
    }
    font->BeginFrame();
    EXPECT_EQ(font->AtlasSize(), grown);
    EXPECT_TRUE(font->GetGlyph(U'B', 60).placed);
}

}  // namespace
}  // namespace Frontend

namespace Frontend {
namespace {

// Larger text takes the largest of its sizes that still fits its place
// once wrapped, and never less room than the text had at its own size.
TEST_F(FontTest, LargerTextGrowsOnlyAsFarAsItsPlaceAllows) {
    struct Case {
        const char* what;
        const char* text;
        Engine::Rect box;
        int expectLargest;  // 1: the largest size, 0: the own size, -1: between
    };
    const Case cases[] = {
        {"room to spare", "Play", {0, 0, 400, 100}, 1},
        {"wraps onto a second line it has room for",
         "Graphics quality and more",
         {0, 0, 300, 200},
         1},
        {"one line that would wrap at the largest, with no room below",
         "Restore from a code",
         {0, 0, 380, 40},
         -1},
        {"no room for even a little more", "Restore from a code", {0, 0, 340, 40}, 0},
        {"a lone word already too wide stays as wide", "Unbreakable", {0, 0, 60, 40}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int size = font->LargestFitting(c.text, 40, 32, c.box);
        if (c.expectLargest == 1) {
            EXPECT_EQ(size, 40);
        } else if (c.expectLargest == 0) {
            EXPECT_EQ(size, 32);
        } else {
            EXPECT_TRUE(size > 32 && size < 40) << size;
        }
    }
    EXPECT_EQ(font->LargestFitting("", 40, 32, {0, 0, 10, 10}), 32);
    EXPECT_EQ(font->LargestFitting("Play", 32, 32, {0, 0, 400, 100}), 32);
}

}  // namespace
}  // namespace Frontend
