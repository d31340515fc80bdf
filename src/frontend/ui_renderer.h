#pragma once
// Draws the UI of the current scene over the 3D view: top-level canvases in
// sort order, then scene order; inside a canvas, objects depth first (the
// order the engine hit-tests in, reversed). Scroll views and masks clip
// their panels; animated objects are drawn in their animation's pose. Open
// dropdown lists go on top of everything. Widgets are drawn in screen
// pixels, so text stays sharp at any window size.

#include "frontend/gl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/font.h"
#include "frontend/gpu_cache.h"
#include "platform/engine/engine.h"

namespace Frontend {

class UiRenderer {
public:
    UiRenderer(TextureCache& textures, Font& font) : textures_(textures), font_(font) {}
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string* error);
    // Draws onto the bound framebuffer of `width` x `height` pixels;
    // `pixelRatio` is framebuffer pixels per window pixel. `overClear`: the
    // framebuffer holds only a clear so far, so a first opaque plain fill
    // of all of it can be a clear too (far cheaper on software rasterisers).
    void Draw(Engine::Runtime& runtime, int width, int height, float pixelRatio,
              bool overClear = false);
    // A block of text lines at the top left, on a dark panel.
    void DrawOverlay(const std::vector<std::string>& lines, int width, int height,
                     float pixelRatio);

    int DrawCalls() const { return drawCalls_; }
    // A window's opening frame samples the glyph atlas as it samples the
    // pictures (four bytes a texel, every mipmap level, sides not a power of
    // two): a software rasteriser compiles one shader variant per kind of
    // texture sampled, so that frame waits for one. Later frames take the
    // one-byte atlas, cheaper per pixel there, whose variant CompileAhead
    // makes after the opening frame.
    void SetAtlasLikePictures(bool like) { atlasLikePictures_ = like; }
    void CompileAhead();

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float localX, localY, halfWidth, halfHeight;
        float radius, mode;
    };
    struct Style {
        float dim = 0;  // 0..1 toward grey and transparent (not interactable)
    };
    struct Popup {
        const Engine::Dropdown* dropdown;
        Style style;
    };
    // Quads [first, first + count) of the frame's vertices, drawn with one
    // texture.
    struct Batch {
        GLuint texture;
        GLint first;
        GLsizei count;
    };

    void Begin(int width, int height);
    void End();
    void Flush();
    void FollowAtlasGrowth();
    void Fill(const Engine::Rect& rect, Engine::Color color, float radius, GLuint texture = 0,
              Engine::Rect uv = {0, 0, 1, 1});
    void Label(const std::string& text, const Engine::Rect& rect, float pixelSize,
               const Engine::Color& color, Engine::Text::Align align);
    Engine::Rect ToScreen(const Engine::Rect& canvasRect) const;
    Engine::Color Styled(Engine::Color color, const Style& style) const;

    void DrawObject(const Engine::GameObject& object, Style style);
    // Layer 0 backgrounds, 1 slider and dropdown bodies, 2 text.
    void DrawComponent(const Engine::Component& component, int layer, const Engine::Rect& rect,
                       const Style& style);
    // Rounded corners of widget backgrounds, in framebuffer pixels.
    float CornerRadius(const Engine::Rect& rect) const;
    void DrawImage(const Engine::Image& image, const Engine::Rect& rect, const Style& style);
    // Square pieces centred on `rect`'s middle (screen pixels), each turned
    // about its own middle.
    void DrawParticles(const std::vector<Engine::AnimationParticle>& particles,
                       const std::vector<std::shared_ptr<Engine::Texture>>& sprites,
                       const Engine::Rect& rect);
    void DrawSlider(const Engine::Slider& slider, const Engine::Rect& rect, const Style& style);
    void DrawDropdown(const Engine::Dropdown& dropdown, const Engine::Rect& rect,
                      const Style& style);
    void DrawDropdownList(const Popup& popup);

    TextureCache& textures_;
    Font& font_;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0;
    // Two GPU copies of the glyph atlas, drawn from in turn, each with the
    // rows it has still to receive: new glyphs go into the one the last pass
    // did not use, which a software rasteriser may still be drawing from.
    struct AtlasCopy {
        GLuint texture = 0;
        int size = 0;
        RowSpan pending;
        bool likePictures = false;
    };
    void SizeAtlasCopy(AtlasCopy& copy);
    void UploadAtlasRows(AtlasCopy& copy);
    void UpdateAtlasMipmaps(RowSpan rows);
    void ChooseAtlasCopy();
    AtlasCopy& PassAtlasCopy();
    AtlasCopy atlasCopies_[2];
    // The opening frame's copy, four bytes a texel with every mipmap level
    // as the pictures are; levels 1 and down of its coverage, and the rows
    // going up.
    AtlasCopy pictureLike_;
    bool atlasLikePictures_ = false;
    bool compiledAhead_ = false;
    std::vector<std::vector<std::uint8_t>> atlasMipmaps_;
    int atlasMipmapsSize_ = 0;
    std::vector<std::uint8_t> atlasUpload_;
    int atlasCopy_ = 0;
    GLuint atlas_ = 0;  // this pass's copy
    GLint uScreen_ = -1, uTexture_ = -1;
    std::uint64_t atlasVersion_ = 0;
    int quadsAtlasSize_ = 0;  // the atlas size the frame's quads' UVs are in
    // The whole frame's quads, drawn at End in batches.
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    GLuint batchTexture_ = 0;
    int drawCalls_ = 0;
    // Per frame.
    const Engine::Runtime* runtime_ = nullptr;
    const Engine::CanvasScaler* scaler_ = nullptr;
    // Per object, from clipping scroll views and masks above it (screen
    // pixels) and from the poses of animated objects (canvas units, then a
    // turn about a screen point).
    std::optional<Engine::Rect> clip_;
    float poseScale_ = 1;
    Engine::Vec2 poseOffset_{0};
    float poseAngle_ = 0;
    Engine::Vec2 posePivot_{0};
    float poseAlpha_ = 1;
    float pixelRatio_ = 1;
    int width_ = 0, height_ = 0;
    bool overClear_ = false;
    std::vector<Popup> popups_;
};

}  // namespace Frontend
