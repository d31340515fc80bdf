/*
 * Draws the current scene's UI, and a text overlay, as textured triangles over the bound
 * framebuffer. Draw walks the top-level canvases in sort order, DrawObject carries pose, alpha and
 * clip down each subtree, and the widget functions turn components into quads through Fill. Fill
 * only queues vertices, in batches by texture; apart from a clear that stands in for a full-screen
 * fill, drawing waits for End, which uploads new glyph rows first. Each pass therefore runs from
 * Begin to End, since Begin picks the atlas texture that the quads in between refer to.
 */
#include "frontend/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frontend/gl_util.h"

namespace Frontend {
namespace {

// Positions are window pixels with y down, so y is flipped for GL: on an 800 x 600 screen, pixel
// (200, 150) becomes (-0.5, 0.5). aShape carries the offset from the quad's centre and its half
// size for the corner rounding.
const char* kVertexShader = R"(
layout(location = 0) in vec4 aPositionUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aShape;
layout(location = 3) in vec2 aRadiusMode;
uniform vec2 uScreen;
out vec4 vUvLocal;
flat out vec4 vColor;
flat out vec4 vQuad;
void main() {
    vUvLocal = vec4(aPositionUv.zw, aShape.xy);
    vColor = aColor;
    vQuad = vec4(aShape.zw, aRadiusMode);
    vec2 ndc = aPositionUv.xy / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Mode 0 tints a colour texture; mode 1 takes coverage from the glyph
// atlas (plain fills too, from its solid block). A radius rounds the
// corners with a distance field, anti-aliased over one pixel. What is the
// same over a quad (colour, half size, radius, mode) is flat: less for a
// software rasteriser to set up and interpolate.
const char* kFragmentShader = R"(
in vec4 vUvLocal;
flat in vec4 vColor;
flat in vec4 vQuad;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUvLocal.xy);
    vec4 color = vQuad.w > 0.5 ? vec4(vColor.rgb, vColor.a * texel.r) : vColor * texel;
    float radius = vQuad.z;
    if (radius > 0.0) {
        vec2 q = abs(vUvLocal.zw) - (vQuad.xy - vec2(radius));
        float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        color.a *= clamp(0.5 - distance, 0.0, 1.0);
    }
    fragColor = color;
}
)";

constexpr Engine::Color kAccent{0.20f, 0.52f, 0.96f, 1};
constexpr Engine::Color kTrack{0.80f, 0.82f, 0.87f, 1};
constexpr Engine::Color kPlainButton{0.95f, 0.95f, 0.97f, 1};
constexpr Engine::Color kBorder{0.55f, 0.58f, 0.65f, 1};
constexpr Engine::Color kHighlight{0.86f, 0.92f, 1.0f, 1};
constexpr Engine::Color kWidgetText{0.1f, 0.1f, 0.12f, 1};

Engine::Color Scaled(Engine::Color color, float factor) {
    return {color.r * factor, color.g * factor, color.b * factor, color.a};
}

Engine::Rect Inset(const Engine::Rect& rect, float by) {
    return {rect.x + by, rect.y + by, std::max(0.0f, rect.width - 2 * by),
            std::max(0.0f, rect.height - 2 * by)};
}

}  // namespace

UiRenderer::~UiRenderer() {
    if (program_) glDeleteProgram(program_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (const AtlasCopy& copy : atlasCopies_)
        if (copy.texture) glDeleteTextures(1, &copy.texture);
    if (pictureLike_.texture) glDeleteTextures(1, &pictureLike_.texture);
}

bool UiRenderer::Init(std::string* error) {
    program_ = BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    // Each pointer reads consecutive floats starting at the named member, from the buffer bound
    // above. Reordering Vertex's members breaks the shader's inputs without any error, and the
    // corner lambda in Fill relies on the same order.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, localX)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, radius)));
    glBindVertexArray(0);

    atlasVersion_ = 0;  // whatever the font holds already goes up with the first frame
    return true;
}

namespace {

int AtlasLevelSide(int size, int level) { return std::max(1, size >> level); }

// Counts down to the 1 x 1 level, both ends included: size 4 has sides 4, 2 and 1, so 3 levels.
int AtlasLevels(int size) {
    int levels = 1;
    while (AtlasLevelSide(size, levels - 1) > 1) ++levels;
    return levels;
}

// The rows of `level` that rows [first, end) of the level above feed.
RowSpan RowsBelow(RowSpan rows, int side) {
    // The start rounds down and the end rounds up, so a row that is only half touched is still
    // made again: [3, 6) above becomes [1, 3) here.
    return {rows.first / 2, std::min(side, (rows.end + 1) / 2)};
}

}  // namespace

// Made empty at the atlas's size when first used (the second copy is not
// needed before the second frame) and again when the atlas grows: it gets
// the rows glyphs went into before its pass draws.
void UiRenderer::SizeAtlasCopy(AtlasCopy& copy) {
    if (copy.texture != 0 && copy.size == font_.AtlasSize()) return;
    const bool made = copy.texture != 0;
    if (!made) glGenTextures(1, &copy.texture);
    glBindTexture(GL_TEXTURE_2D, copy.texture);
    copy.size = font_.AtlasSize();
    if (copy.likePictures) {
        const int levels = AtlasLevels(copy.size);
        for (int level = 0; level < levels; ++level) {
            const int side = AtlasLevelSide(copy.size, level);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    } else {
        // New storage has undefined texels and the old ones are gone, so the rows in use have to
        // be pending again before the copy is drawn with.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, copy.size, copy.size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    if (made) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    copy.likePictures ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Each level below from the one above by 2 x 2 averages, over the rows
// that new glyphs changed (after a growth, every row in use).
void UiRenderer::UpdateAtlasMipmaps(RowSpan rows) {
    const int size = font_.AtlasSize();
    const int levels = AtlasLevels(size);
    // A changed size blanks all the smaller levels, so the rows passed in must then cover
    // everything the font holds. atlasMipmaps_[n] is level n + 1; level 0 is the font's own
    // pixels.
    if (atlasMipmapsSize_ != size) {
        atlasMipmapsSize_ = size;
        atlasMipmaps_.assign(static_cast<size_t>(levels - 1), {});
        for (int level = 1; level < levels; ++level) {
            const auto side = static_cast<size_t>(AtlasLevelSide(size, level));
            atlasMipmaps_[level - 1].assign(side * side, 0);
        }
    }
    for (int level = 1; level < levels; ++level) {
        const int aboveSide = AtlasLevelSide(size, level - 1), side = AtlasLevelSide(size, level);
        const std::uint8_t* above =
            level == 1 ? font_.AtlasPixels() : atlasMipmaps_[level - 2].data();
        std::uint8_t* below = atlasMipmaps_[level - 1].data();
        // The span carries over from level to level: new rows [8, 24) touch [4, 12), then [2, 6),
        // then [1, 3).
        rows = RowsBelow(rows, side);
        for (int y = rows.first; y < rows.end; ++y) {
            const int y0 = std::min(2 * y, aboveSide - 1), y1 = std::min(2 * y + 1, aboveSide - 1);
            for (int x = 0; x < side; ++x) {
                const int x0 = std::min(2 * x, aboveSide - 1),
                          x1 = std::min(2 * x + 1, aboveSide - 1);
                const auto at = [&](int px, int py) {
                    return above[static_cast<size_t>(py) * aboveSide + px];
                };
                // Adding 2 rounds to nearest instead of down: texels 255, 0, 0 and 0 give 257 / 4
                // = 64. The sum is an int, so four full bytes do not overflow.
                below[static_cast<size_t>(y) * side + x] = static_cast<std::uint8_t>(
                    (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    }
}

// The copy's pending rows: one byte a texel, or for the copy like the
// pictures every level, coverage in all four channels (the shader reads red).
void UiRenderer::UploadAtlasRows(AtlasCopy& copy) {
    // Uploads into whatever is bound to GL_TEXTURE_2D, so the caller binds this copy first. The
    // copy must already have the font's atlas size, as rows are addressed by it.
    RowSpan rows = copy.pending;
    copy.pending = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!copy.likePictures) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.first, copy.size, rows.end - rows.first, GL_RED,
                        GL_UNSIGNED_BYTE,
                        font_.AtlasPixels() + static_cast<size_t>(rows.first) * copy.size);
        return;
    }
    UpdateAtlasMipmaps(rows);
    const int levels = AtlasLevels(copy.size);
    for (int level = 0; level < levels && !rows.Empty(); ++level) {
        const int side = AtlasLevelSide(copy.size, level);
        if (level > 0) rows = RowsBelow(rows, side);
        const std::uint8_t* from =
            (level == 0 ? font_.AtlasPixels() : atlasMipmaps_[level - 1].data()) +
            static_cast<size_t>(rows.first) * side;
        const size_t count = static_cast<size_t>(rows.end - rows.first) * side;
        atlasUpload_.resize(count * 4);
        for (size_t i = 0; i < count; ++i) std::fill_n(atlasUpload_.data() + 4 * i, 4, from[i]);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, rows.first, side, rows.end - rows.first, GL_RGBA,
                        GL_UNSIGNED_BYTE, atlasUpload_.data());
    }
}

// The opening frame draws with a copy like the pictures, made from every
// row glyphs went into so far; later frames with the one-byte copies, and
// the copy like the pictures goes.
void UiRenderer::ChooseAtlasCopy() {
    if (atlasLikePictures_) {
        if (pictureLike_.texture == 0) {
            pictureLike_.likePictures = true;
            const bool copiesUsed = atlasCopies_[0].texture != 0 || atlasCopies_[1].texture != 0;
            // While neither one-byte copy has been made, their pending spans still hold the rows
            // taken from the font so far, because only an upload clears them.
            pictureLike_.pending = atlasCopies_[0].pending;
            pictureLike_.pending.Add(atlasCopies_[1].pending.first, atlasCopies_[1].pending.end);
            // Once a one-byte copy has been made, rows it has uploaded are no longer in its
            // pending span, so the union could miss them and the whole atlas is marked.
            if (copiesUsed) pictureLike_.pending = {0, font_.AtlasSize()};
        }
        SizeAtlasCopy(pictureLike_);
        atlas_ = pictureLike_.texture;
        return;
    }
    if (pictureLike_.texture != 0) {
        glDeleteTextures(1, &pictureLike_.texture);
        pictureLike_ = {};
        atlasMipmaps_ = {};
        atlasMipmapsSize_ = 0;
    }
    // Each pass takes the copy that the one-byte pass before it did not use. Draw and DrawOverlay
    // each begin a pass, so a frame with both switches twice.
    atlasCopy_ = 1 - atlasCopy_;
    SizeAtlasCopy(atlasCopies_[atlasCopy_]);
    atlas_ = atlasCopies_[atlasCopy_].texture;
}

// Names the copy that ChooseAtlasCopy picked. It reads atlasLikePictures_ again, so that flag must
// not change between Begin and End.
UiRenderer::AtlasCopy& UiRenderer::PassAtlasCopy() {
    return atlasLikePictures_ ? pictureLike_ : atlasCopies_[atlasCopy_];
}

// After the opening frame: the one-byte atlas's shader variant, compiled by
// a draw in the UI's state that covers no pixel, before a frame needs it
// (a first press, say).
void UiRenderer::CompileAhead() {
    // Must not run between Begin and End: it unbinds the vertex array and turns blending off, both
    // of which the pass's draws depend on.
    if (compiledAhead_) return;
    compiledAhead_ = true;
    AtlasCopy& copy = atlasCopies_[0];
    SizeAtlasCopy(copy);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, copy.texture);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const Vertex corner{};
    const Vertex corners[3] = {corner, corner, corner};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void UiRenderer::Begin(int width, int height) {
    font_.BeginFrame();
    ChooseAtlasCopy();
    // The size that this pass's UVs are relative to. Laying out text can add glyphs and grow the
    // atlas in the middle of a pass, and FollowAtlasGrowth compares against this to notice.
    quadsAtlasSize_ = font_.AtlasSize();
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    // Later quads must paint over earlier ones, so depth stays out of it. Their corners run
    // clockwise on screen, which is GL's back face by default, so culling would drop them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
}

void UiRenderer::End() {
    Flush();
    // Catches a growth that came after the last atlas quad was added. It runs before the upload of
    // vertices, since it edits them in place, and Flush has already put them all in batches.
    FollowAtlasGrowth();
    // New glyphs go up before the pass's first draw, into this pass's copy:
    // changing a texture a software rasteriser has already drawn from, or is
    // still drawing the last frame from, makes it finish that first and wait.
    if (atlasVersion_ != font_.AtlasVersion()) {
        const auto [first, end] = font_.TakeDirtyRows();
        if (end > first) {
            // Both copies are marked although this pass uploads to one at most; the other keeps
            // the rows pending until its own turn.
            for (AtlasCopy& copy : atlasCopies_) copy.pending.Add(first, end);
            if (pictureLike_.texture != 0) pictureLike_.pending.Add(first, end);
        }
        atlasVersion_ = font_.AtlasVersion();
    }
    AtlasCopy& copy = PassAtlasCopy();
    SizeAtlasCopy(copy);  // grown this pass: the rows in use were marked for both copies then
    glBindTexture(GL_TEXTURE_2D, copy.texture);
    if (!copy.pending.Empty()) UploadAtlasRows(copy);
    if (!vertices_.empty()) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        for (const Batch& batch : batches_) {
            // A picture made beside the frame is waited for only here: the
            // draws before it (the driver compiling their shaders) go first.
            textures_.Fulfil(batch.texture);
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        }
        drawCalls_ += static_cast<int>(batches_.size());
    }
    vertices_.clear();
    batches_.clear();
    // Fill turns texture 0 into the atlas before comparing, so no quad matches this value and the
    // next pass's first quad starts a batch of its own.
    batchTexture_ = 0;
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Quads laid out before the atlas grew keep their texels: their UVs shrink
// by the old size over the new (a power of two, so exactly).
void UiRenderer::FollowAtlasGrowth() {
    if (quadsAtlasSize_ == font_.AtlasSize()) return;
    // A glyph at texel 256 of a 512 atlas has u = 0.5. Grown to 1024, the ratio is 0.5 and u
    // becomes 0.25, which is texel 256 again.
    const float ratio = static_cast<float>(quadsAtlasSize_) / static_cast<float>(font_.AtlasSize());
    quadsAtlasSize_ = font_.AtlasSize();
    auto rescale = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            vertices_[i].u *= ratio;
            vertices_[i].v *= ratio;
        }
    };
    // Ends up as the first vertex that is in no batch yet. Those vertices belong to batchTexture_,
    // which batches_ does not list until the next Flush, so they are checked separately.
    size_t closed = 0;
    for (const Batch& batch : batches_) {
        if (batch.texture == atlas_) rescale(batch.first, batch.first + batch.count);
        closed = batch.first + batch.count;
    }
    if (batchTexture_ == atlas_) rescale(closed, vertices_.size());
}

// Closes the batch of quads that share a texture; End draws them all.
void UiRenderer::Flush() {
    // The batch runs from the end of the last one to the newest vertex: with 12 closed and 30 in
    // all, it starts at 12 and counts 18. With nothing new, no empty batch is added.
    const auto first = batches_.empty() ? 0 : batches_.back().first + batches_.back().count;
    const auto count = static_cast<GLsizei>(vertices_.size()) - first;
    if (count > 0) batches_.push_back({batchTexture_, first, count});
}

void UiRenderer::Fill(const Engine::Rect& rect, Engine::Color color, float radius, GLuint texture,
                      Engine::Rect uv) {
    // Besides skipping what cannot show, this keeps the divisions by width and height below from
    // dividing by zero.
    if (rect.width <= 0 || rect.height <= 0 || color.a * poseAlpha_ <= 0) return;
    // Clipped quads keep their corners' shape: only the covered part is drawn.
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    if (clip_) {
        const std::optional<Engine::Rect> shown = rect.Intersect(*clip_);
        if (!shown) return;
        // The bounds are shares of the rect: one at x = 100, 200 wide, clipped to [150, 250), gets
        // x0 = 0.25 and x1 = 0.75. The corner lambda derives position, UV and shape offset from
        // the same shares, so a cut picture is not squeezed.
        x0 = (shown->x - rect.x) / rect.width;
        y0 = (shown->y - rect.y) / rect.height;
        x1 = (shown->x + shown->width - rect.x) / rect.width;
        y1 = (shown->y + shown->height - rect.y) / rect.height;
    }
    // A picture's stand-in is one colour too.
    if (texture == textures_.Placeholder()) {
        // Multiplying the shade in gives what sampling the one-colour texture would give, and
        // texture 0 then sends the quad down the plain path into the atlas batch.
        const Engine::Color& shade = TextureCache::kPlaceholderColor;
        color = {color.r * shade.r, color.g * shade.g, color.b * shade.b, color.a * shade.a};
        texture = 0;
    }
    // Plain fills take full coverage from the glyph atlas: they share text's
    // texture, so a panel and its label go in one draw, and a software
    // rasteriser compiles no shader variant for another texture.
    const bool plain = texture == 0 || texture == textures_.White();
    if (plain) {
        texture = atlas_;
        uv = font_.SolidUv();
    }
    const float mode = texture == atlas_ ? 1.0f : 0.0f;
    // Must run before this quad is appended: its UVs already fit the grown atlas, and being
    // rescaled with the older ones would shrink them wrongly.
    if (texture == atlas_) FollowAtlasGrowth();
    if (texture != batchTexture_) {
        Flush();
        batchTexture_ = texture;
    }
    const float turn = poseAngle_ * static_cast<float>(M_PI) / 180;
    if (overClear_) {
        // Only the pass's first visible quad can replace the clear. The flag drops even if that
        // quad does not qualify, as later ones would have something beneath them.
        overClear_ = false;
        // Blending an opaque plain colour over everything leaves just that colour.
        if (vertices_.empty() && plain && radius <= 0 && turn == 0 && !clip_ &&
            color.a * poseAlpha_ >= 1 && rect.x <= 0 && rect.y <= 0 &&
            rect.x + rect.width >= static_cast<float>(width_) &&
            rect.y + rect.height >= static_cast<float>(height_)) {
            glClearColor(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
                         std::clamp(color.b, 0.0f, 1.0f), 1);
            // Takes effect at once while quads wait for End, which is why the test above insists
            // that none is queued.
            glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
    }
    const float halfWidth = rect.width / 2, halfHeight = rect.height / 2;
    // More than half the shorter side would make the corners overlap: a 100 x 20 quad asking for
    // radius 30 gets 10.
    radius = std::min({radius, halfWidth, halfHeight});
    const float cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    // A turned quad's edges would be stairs: the shape's distance field
    // smooths them over a pixel, on a quad a pixel larger all round.
    if (turn != 0 && (plain || mode == 0)) {
        // The shader skips the distance field at radius 0, so a square-cornered quad needs a small
        // one. Glyph quads are left out, because a larger quad would sample the atlas beyond the
        // glyph.
        radius = std::max(radius, std::min({1.0f, halfWidth, halfHeight}));
        // Edges a clip cut stay where they are.
        if (x0 == 0) x0 -= 1 / rect.width;
        // One pixel as a share of the width: on a quad 50 wide, x1 goes from 1 to 1.02, and the
        // shader fades the edge within that margin.
        if (x1 == 1) x1 += 1 / rect.width;
        if (y0 == 0) y0 -= 1 / rect.height;
        if (y1 == 1) y1 += 1 / rect.height;
    }
    // Takes shares of the whole rect. Only the position is turned about the pivot; UV and shape
    // offset stay in the quad's own axes, where the distance field is measured.
    auto corner = [&](float cx, float cy) {
        float x = rect.x + cx * rect.width, y = rect.y + cy * rect.height;
        if (turn != 0) {
            const float dx = x - posePivot_.x, dy = y - posePivot_.y;
            x = posePivot_.x + dx * cosTurn - dy * sinTurn;
            y = posePivot_.y + dx * sinTurn + dy * cosTurn;
        }
        return Vertex{x,
                      y,
                      uv.x + cx * uv.width,
                      uv.y + cy * uv.height,
                      color.r,
                      color.g,
                      color.b,
                      color.a * poseAlpha_,
                      (cx - 0.5f) * rect.width,
                      (cy - 0.5f) * rect.height,
                      halfWidth,
                      halfHeight,
                      radius,
                      mode};
    };
    const Vertex a = corner(x0, y0), b = corner(x1, y0), c = corner(x1, y1), d = corner(x0, y1);
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void UiRenderer::Label(const std::string& text, const Engine::Rect& rect, float pixelSize,
                       const Engine::Color& color, Engine::Text::Align align) {
    if (text.empty() || color.a <= 0) return;
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    for (const Font::Quad& quad : font_.Layout(text, size, rect, align)) {
        Fill({quad.x0, quad.y0, quad.x1 - quad.x0, quad.y1 - quad.y0}, color, 0, atlas_,
             {quad.u0, quad.v0, quad.u1 - quad.u0, quad.v1 - quad.v0});
    }
}

// Applies the pose in canvas units first, then the canvas scaling, then the pixel ratio. The
// pose's angle is not included: the rect stays upright, and Fill turns each corner about
// posePivot_.
Engine::Rect UiRenderer::ToScreen(const Engine::Rect& canvasRect) const {
    const Engine::Vec2 topLeft = scaler_->CanvasToScreen(
        Engine::Vec2(canvasRect.x, canvasRect.y) * poseScale_ + poseOffset_);
    const Engine::Vec2 bottomRight = scaler_->CanvasToScreen(
        Engine::Vec2(canvasRect.x + canvasRect.width, canvasRect.y + canvasRect.height) *
            poseScale_ +
        poseOffset_);
    return {topLeft.x * pixelRatio_, topLeft.y * pixelRatio_,
            (bottomRight.x - topLeft.x) * pixelRatio_, (bottomRight.y - topLeft.y) * pixelRatio_};
}

// At dim 1 a colour goes 60 percent of the way to its grey and loses half its alpha: (1, 0, 0, 1)
// has grey 0.3 and becomes (0.58, 0.18, 0.18, 0.5).
Engine::Color UiRenderer::Styled(Engine::Color color, const Style& style) const {
    if (style.dim <= 0) return color;
    const float grey = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    const float t = style.dim * 0.6f;
    return {color.r + (grey - color.r) * t, color.g + (grey - color.g) * t,
            color.b + (grey - color.b) * t, color.a * (1 - 0.5f * style.dim)};
}

void UiRenderer::DrawImage(const Engine::Image& image, const Engine::Rect& rect,
                           const Style& style) {
    Engine::Color color = image.color;
    float radius = 0;
    if (auto* selectable = image.GetGameObject().GetComponent<Engine::Selectable>()) {
        // Widgets' own backgrounds get rounded corners and the press look.
        radius = image.sprite ? 0 : CornerRadius(rect);
        if (selectable->IsPressed() && selectable->interactable) color = Scaled(color, 0.78f);
    }
    // A radius set on the image wins over the widget's. It is in canvas units, so it takes the
    // same scale factors as the rect.
    if (image.cornerRadius > 0)
        radius = image.cornerRadius * scaler_->Scale() * pixelRatio_ * poseScale_;
    if (image.castsShadow) {
        const float drop = Engine::kCardShadow.drop * scaler_->Scale() * pixelRatio_ * poseScale_;
        // Drawn before the image so that it lies beneath. Its alpha follows the image's own, so a
        // faded card casts a fainter shadow.
        Fill({rect.x, rect.y + drop, rect.width, rect.height},
             Styled({0, 0, 0, Engine::kCardShadow.alpha * color.a}, style), radius);
    }
    // Out of view (a carousel's neighbours, clipped by its scroll view), a
    // picture is only made ahead: the window's first frame does not wait
    // for pictures it does not show.
    const bool inView = (!clip_ || clip_->Intersect(rect)) && rect.x < width_ && rect.y < height_ &&
                        rect.x + rect.width > 0 && rect.y + rect.height > 0;
    Fill(rect, Styled(color, style), radius,
         textures_.Get(image.sprite,
                       inView ? TextureCache::Missing::Placeholder : TextureCache::Missing::Ahead));
}

void UiRenderer::DrawParticles(const std::vector<Engine::AnimationParticle>& particles,
                               const std::vector<std::shared_ptr<Engine::Texture>>& sprites,
                               const Engine::Rect& rect) {
    const float unit = scaler_->Scale() * pixelRatio_ * poseScale_;
    const float outerAngle = poseAngle_;
    const Engine::Vec2 outerPivot = posePivot_;
    for (const Engine::AnimationParticle& particle : particles) {
        const Engine::Vec2 centre = rect.Center() + particle.offset * unit;
        const float side = rect.width * particle.size;
        // Fill reads angle and pivot from the members, so each piece sets its own, replacing the
        // object's turn instead of adding to it. The outer values return after the loop because
        // the children are drawn next.
        poseAngle_ = particle.angle;
        posePivot_ = centre;
        Engine::Color tint = particle.tint;
        tint.a *= particle.alpha;
        Fill({centre.x - side / 2, centre.y - side / 2, side, side}, tint, 0,
             textures_.Get(sprites[static_cast<size_t>(particle.sprite)]));
    }
    poseAngle_ = outerAngle;
    posePivot_ = outerPivot;
}

void UiRenderer::DrawSlider(const Engine::Slider& slider, const Engine::Rect& rect,
                            const Style& style) {
    const float range = slider.maxValue - slider.minValue;
    // Equal limits would divide by zero, so the knob then rests at the left end.
    const float t =
        range != 0 ? std::clamp((slider.Value() - slider.minValue) / range, 0.0f, 1.0f) : 0.0f;
    const float handle = rect.height * Engine::Slider::kKnobShare;
    const float trackHeight = std::max(2.0f, rect.height * 0.24f);
    // The knob's centre travels from half a knob inside one end to half a knob inside the other:
    // width 200 and handle 40 leave 160, and t = 0.5 puts the centre at rect.x + 20 + 80.
    const float left = rect.x + handle / 2, usable = std::max(0.0f, rect.width - handle);
    const float centreY = rect.y + rect.height / 2;
    const Engine::Rect track{left, centreY - trackHeight / 2, usable, trackHeight};
    Fill(track, Styled(kTrack, style), trackHeight / 2);
    Fill({left, track.y, usable * t, trackHeight}, Styled(kAccent, style), trackHeight / 2);
    const float handleX = left + usable * t;
    const Engine::Rect knob{handleX - handle / 2, centreY - handle / 2, handle, handle};
    Fill(knob, Styled(kBorder, style), handle / 2);
    const bool pressed = slider.IsPressed() && slider.interactable;
    // The outer knob's radius is passed on as it is: Fill caps it at half the inner disc, leaving
    // a ring of border colour around it.
    Fill(Inset(knob, std::max(1.0f, handle * 0.06f)),
         Styled(pressed ? Scaled(kPlainButton, 0.85f) : kPlainButton, style), handle / 2);
}

void UiRenderer::DrawDropdown(const Engine::Dropdown& dropdown, const Engine::Rect& rect,
                              const Style& style) {
    const float radius = std::min(rect.height * 0.2f, 20 * scaler_->Scale() * pixelRatio_);
    // An Image on the same object serves as the background and belongs to the layer before, so the
    // built-in box would cover it.
    if (!dropdown.GetGameObject().GetComponent<Engine::Image>()) {
        Fill(rect, Styled(kBorder, style), radius);
        const bool pressed = dropdown.IsPressed() && dropdown.interactable;
        Fill(Inset(rect, std::max(1.0f, 2 * pixelRatio_)),
             Styled(pressed ? Scaled(kPlainButton, 0.85f) : kPlainButton, style), radius);
    }
    const float textSize = rect.height * 0.45f;
    const float padding = rect.height * 0.3f;
    const int value = dropdown.Value();
    // An index outside the options shows just the arrow. In a rect 400 x 100 the padding is 30 and
    // the text size 45, so the option gets 295 pixels and the last 75 are left for the arrow.
    if (value >= 0 && static_cast<size_t>(value) < dropdown.options.size()) {
        Label(dropdown.options[value],
              {rect.x + padding, rect.y, rect.width - 2 * padding - textSize, rect.height},
              textSize, Styled(kWidgetText, style), Engine::Text::Align::Left);
    }
    Label(dropdown.expanded ? "\u25B2" : "\u25BC",
          {rect.x, rect.y, rect.width - padding, rect.height}, textSize * 0.8f,
          Styled(kWidgetText, style), Engine::Text::Align::Right);
}

// Runs after the tree walk, when pose and clip are back at their outer values, so a scroll view
// around the dropdown does not cut its list off. The style is the one stored with the popup.
void UiRenderer::DrawDropdownList(const Popup& popup) {
    const Engine::Dropdown& dropdown = *popup.dropdown;
    // Also keeps size() - 1 below from wrapping round at zero.
    if (dropdown.options.empty()) return;
    // One panel behind all options, with a border, then the rows.
    Engine::Rect first = ToScreen(dropdown.OptionRect(0));
    Engine::Rect last = ToScreen(dropdown.OptionRect(dropdown.options.size() - 1));
    const Engine::Rect panel{first.x, first.y, first.width, last.y + last.height - first.y};
    const float border = std::max(1.0f, 2 * pixelRatio_);
    Fill({panel.x - border, panel.y - border, panel.width + 2 * border, panel.height + 2 * border},
         Styled(kBorder, popup.style), 0);
    for (size_t i = 0; i < dropdown.options.size(); ++i) {
        const Engine::Rect row = ToScreen(dropdown.OptionRect(i));
        const bool current = static_cast<int>(i) == dropdown.Value();
        Fill(row, Styled(current ? kHighlight : kPlainButton, popup.style), 0);
        const float padding = row.height * 0.3f;
        Label(dropdown.options[i], {row.x + padding, row.y, row.width - 2 * padding, row.height},
              row.height * 0.45f, Styled(kWidgetText, popup.style), Engine::Text::Align::Left);
    }
}

// Called for each enabled component once per layer, and draws it on the one layer that suits its
// type: backgrounds on 0, sliders and dropdowns on 1, text on 2.
void UiRenderer::DrawComponent(const Engine::Component& component, int layer,
                               const Engine::Rect& rect, const Style& style) {
    const Engine::GameObject& object = component.GetGameObject();
    if (layer == 0) {
        if (auto* image = dynamic_cast<const Engine::Image*>(&component)) {
            DrawImage(*image, rect, style);
        } else if (auto* button = dynamic_cast<const Engine::Button*>(&component)) {
            if (!object.GetComponent<Engine::Image>()) {
                Engine::Color color = kPlainButton;
                if (button->IsPressed() && button->interactable) color = Scaled(color, 0.78f);
                Fill(rect, Styled(color, style), CornerRadius(rect));
            }
        }
    } else if (layer == 1) {
        if (auto* slider = dynamic_cast<const Engine::Slider*>(&component)) {
            DrawSlider(*slider, rect, style);
        } else if (auto* dropdown = dynamic_cast<const Engine::Dropdown*>(&component)) {
            DrawDropdown(*dropdown, rect, style);
            // Only noted here, since objects drawn later would cover the list. The pointer is used
            // before Draw returns, and the next Draw empties popups_.
            if (dropdown->expanded) popups_.push_back({dropdown, style});
        }
    } else if (auto* text = dynamic_cast<const Engine::Text*>(&component)) {
        // The one place a text's size becomes pixels: larger text applies here.
        const float pixels = text->fontSize * scaler_->Scale() * pixelRatio_;
        float shown = pixels;
        // With textScale 1.5, text of 20 pixels may grow to 30 if its rect allows, and 20 is the
        // lower bound. At 1 or below, the text keeps its set size.
        if (scaler_->textScale > 1 && !text->text.empty()) {
            const int smallest = std::max(1, static_cast<int>(std::lround(pixels)));
            const int largest = static_cast<int>(std::lround(pixels * scaler_->textScale));
            shown = static_cast<float>(font_.LargestFitting(text->text, largest, smallest, rect));
        }
        Label(text->text, rect, shown, Styled(text->color, style), text->alignment);
    }
}

// A share of the height with a cap, so tall panels do not get huge curves: at scale and ratio 1, a
// height of 100 gives 22 and a height of 200 gives 28.
float UiRenderer::CornerRadius(const Engine::Rect& rect) const {
    return std::min(rect.height * 0.22f, 28 * scaler_->Scale() * pixelRatio_);
}

void UiRenderer::DrawObject(const Engine::GameObject& object, Style style) {
    if (!object.ActiveInHierarchy()) return;
    const Engine::UIRect* uiRect = object.GetComponent<Engine::UIRect>();
    const Engine::Selectable* selectable = object.GetComponent<Engine::Selectable>();
    // style is this call's own copy and is handed to the children, so a disabled widget's label
    // dims with it while its siblings do not. Nothing further down sets dim back.
    if (selectable && selectable->IsEnabled() && !selectable->interactable) style.dim = 1;
    // Pose and clip hold for the subtree; put back afterwards.
    const std::optional<Engine::Rect> outerClip = clip_;
    const float outerScale = poseScale_, outerAngle = poseAngle_, outerAlpha = poseAlpha_;
    const Engine::Vec2 outerOffset = poseOffset_, outerPivot = posePivot_;
    const auto* animator = object.GetComponent<Engine::Animator>();
    if (animator != nullptr && uiRect != nullptr) {
        const Engine::AnimationPose pose =
            animator->PoseAt(runtime_->animations, runtime_->time.time);
        const Engine::Vec2 centre = uiRect->CanvasRect().Center();
        // Scales about the object's centre: with scale 0.5 and centre x = 100, the added offset is
        // 50, and 100 * 0.5 + 50 is 100 again. This must come before poseScale_ changes, because
        // the sum is in the outer scale.
        poseOffset_ = (centre * (1 - pose.scale) + pose.offset) * poseScale_ + poseOffset_;
        poseScale_ *= pose.scale;
        poseAlpha_ *= pose.alpha;
        if (pose.angle != 0) {
            poseAngle_ = pose.angle;
            // Worked out after scale and offset are updated, so the pivot is the centre where it
            // now appears, in the window pixels that Fill uses.
            posePivot_ = scaler_->CanvasToScreen(centre * poseScale_ + poseOffset_) * pixelRatio_;
        }
    }
    // A held button sinks a little under the finger, its label with it.
    const auto* button = dynamic_cast<const Engine::Button*>(selectable);
    if (button != nullptr && uiRect != nullptr && button->IsPressed() && button->interactable &&
        runtime_->MotionAllowed()) {
        constexpr float kPressedScale = 0.95f;
        const Engine::Vec2 centre = uiRect->CanvasRect().Center();
        poseOffset_ = centre * (1 - kPressedScale) * poseScale_ + poseOffset_;
        poseScale_ *= kPressedScale;
    }
    // A flag and not an early return, because pose and clip still have to be put back at the end.
    bool hidden = false;
    if (uiRect != nullptr && Engine::ClipsChildren(object)) {
        const Engine::Rect own = ToScreen(uiRect->CanvasRect());
        // Nested clips only ever narrow. When they do not overlap, clip_ is left without a value,
        // which elsewhere means no clipping at all, so hidden has to stop the subtree from being
        // drawn.
        clip_ = clip_ ? clip_->Intersect(own) : std::optional<Engine::Rect>(own);
        hidden = !clip_;
    }
    if (uiRect && !hidden) {
        const Engine::Rect rect = ToScreen(uiRect->CanvasRect());
        // Background, then the widget, then its text, whatever order the
        // components were added in.
        for (int layer = 0; layer < 3; ++layer) {
            for (const auto& component : object.Components()) {
                if (component->IsEnabled()) DrawComponent(*component, layer, rect, style);
            }
        }
        // A burst's pieces fly over the object, under its children.
        if (animator != nullptr && animator->IsEnabled()) {
            if (const Engine::AnimationClip* clip = animator->Clip(runtime_->animations)) {
                DrawParticles(animator->ParticlesAt(runtime_->animations, runtime_->time.time),
                              clip->sprites, rect);
            }
        }
    }
    if (!hidden) {
        for (const auto& child : object.Children()) DrawObject(*child, style);
    }
    clip_ = outerClip;
    poseScale_ = outerScale;
    poseAngle_ = outerAngle;
    poseAlpha_ = outerAlpha;
    poseOffset_ = outerOffset;
    posePivot_ = outerPivot;
}

void UiRenderer::Draw(Engine::Runtime& runtime, int width, int height, float pixelRatio,
                      bool overClear) {
    // End adds to this count, so a DrawOverlay after this call adds its draws to the same total.
    drawCalls_ = 0;
    if (!runtime.HasCurrentScene() || width <= 0 || height <= 0) return;
    overClear_ = overClear;
    runtime_ = &runtime;
    scaler_ = &runtime.canvas;
    pixelRatio_ = pixelRatio;
    popups_.clear();
    clip_.reset();
    // Nested canvases draw as part of their parent's tree, as the engine
    // hit-tests them.
    std::vector<Engine::Canvas*> canvases;
    for (Engine::Canvas* canvas : runtime.CurrentScene().FindAll<Engine::Canvas>()) {
        bool nested = false;
        for (const Engine::GameObject* parent = canvas->GetGameObject().Parent();
             parent != nullptr && !nested; parent = parent->Parent()) {
            nested = parent->GetComponent<Engine::Canvas>() != nullptr;
        }
        if (!nested) canvases.push_back(canvas);
    }
    // Stable, so canvases with equal sortOrder keep the order in which FindAll returned them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Engine::Canvas* a, const Engine::Canvas* b) {
                         return a->sortOrder < b->sortOrder;
                     });
    Begin(width, height);
    for (const Engine::Canvas* canvas : canvases) {
        if (canvas->IsEnabled()) DrawObject(canvas->GetGameObject(), {});
    }
    for (const Popup& popup : popups_) DrawDropdownList(popup);
    End();
    // Fill drops the flag at its first visible quad; a scene that shows nothing never gets there,
    // and the flag would carry over into the next pass.
    overClear_ = false;
}

// Works in window pixels and needs no scene or canvas scaling. Its quads still pass through Fill,
// so it relies on Draw having put pose and clip back.
void UiRenderer::DrawOverlay(const std::vector<std::string>& lines, int width, int height,
                             float pixelRatio) {
    if (lines.empty()) return;
    Begin(width, height);
    const float size = std::round(15 * pixelRatio);
    const float lineHeight = font_.LineHeight(static_cast<int>(size));
    const float margin = 6 * pixelRatio;
    float textWidth = 0;
    for (const auto& line : lines) {
        textWidth = std::max(textWidth, font_.Width(DecodeUtf8(line), static_cast<int>(size)));
    }
    // Below the top bar, where the screens keep no controls, and never
    // wider than the window.
    const float top = std::round(static_cast<float>(height) * 0.22f);
    // The panel starts one margin in and adds one on each side of the text, so taking off four
    // leaves one free at the right: 800 wide with margin 6 allows 776, and the panel ends at 794.
    textWidth = std::min(textWidth, std::max(0.0f, static_cast<float>(width) - 4 * margin));
    Fill({margin, top, textWidth + 2 * margin, lineHeight * lines.size() + 2 * margin},
         {0, 0, 0, 0.65f}, 6 * pixelRatio);
    for (size_t i = 0; i < lines.size(); ++i) {
        Label(lines[i], {2 * margin, top + margin + lineHeight * i, textWidth, lineHeight}, size,
              {1, 1, 1, 1}, Engine::Text::Align::Left);
    }
    End();
}

}  // namespace Frontend
