#pragma once
// Draws the 3D part of the current scene: every active renderer, lit by the
// first active light plus its ambient (sky above, floor below), seen by the main camera. The
// scene is drawn at the quality level's render scale and MSAA into its own
// target and then scaled onto the window. That target is kept from frame to
// frame: only the pixels of what changed since (moved, appeared, went,
// changed colour or picture) are drawn again, and nothing when nothing did.

#include "frontend/gl.h"

#include <string>
#include <vector>

#include "frontend/gpu_cache.h"
#include "platform/engine/engine.h"

namespace Frontend {

// A rectangle of target pixels, [x0, x1) x [y0, y1), bottom row first as GL counts.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox Union(const PixelBox& other) const;
    PixelBox Intersect(const PixelBox& other) const;
    long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

// Clears the bound target's colour to a vertical gradient, `bottom` to `top`,
// within `clip` (pixels of a target `width` x `height`).
void ClearGradient(const Engine::Color& bottom, const Engine::Color& top, int width, int height,
                   const PixelBox& clip);

class SceneRenderer {
public:
    SceneRenderer(TextureCache& textures, MeshCache& meshes)
        : textures_(textures), meshes_(meshes) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Finds out what rasterises; the shader is built when first needed.
    void Init();
    // Draws into framebuffer `target` of the given pixel size.
    void Draw(Engine::Runtime& runtime, GLuint target, int width, int height);

    // Draws issued last frame: what changed, in a kept view.
    int DrawCalls() const { return drawCalls_; }
    // Renderers the camera saw last frame.
    int InView() const { return static_cast<int>(opaque_.size() + transparent_.size()); }
    // Whether the last Draw left only a clear of its target (nothing in 3D).
    bool OnlyCleared() const { return onlyCleared_; }
    // Renderers left out last frame because the camera could not see them.
    int Culled() const { return culled_; }
    // Share of the 3D view's pixels the last Draw drew again (1 for all of
    // them, 0 when it reused the kept picture whole).
    double RedrawnShare() const { return redrawnShare_; }
    // The next Draw draws all of the view again.
    void ForgetKept() { kept_ = false; }
    // Mesa's llvmpipe and the like: multisampling costs too much there.
    bool SoftwareRasteriser() const { return software_; }
    int Samples() const { return samples_; }
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }

private:
    struct Item {
        const Engine::Renderer* renderer;
        const MeshCache::GpuMesh* mesh;
        const Engine::Material* material;
        GLuint texture;
        std::uint64_t textureUpload;
        glm::mat4 model;
        float depth;
        bool mirrored;  // a negative scale turns the winding over
        PixelBox box;   // target pixels it can touch
    };
    // What an item's pixels come from, kept to tell what changed.
    struct Drawn {
        const Engine::Renderer* renderer;
        std::uint64_t meshUpload, textureUpload;
        Engine::Color color;
        bool unlit, transparent;
        glm::mat4 model;
        PixelBox box;
        bool operator<(const Drawn& other) const { return renderer < other.renderer; }
    };
    // Everything else every pixel of the view depends on.
    struct View {
        glm::mat4 viewProjection{1};
        Engine::Vec3 eye{0}, lightDirection{0};
        Engine::Color lightColor{}, ambient{}, groundAmbient{}, background{}, backgroundTop{};
        bool sky = false;
        int width = 0, height = 0, samples = 0, windowWidth = 0, windowHeight = 0;
        bool operator==(const View& other) const;
    };
    void CollectItems(Engine::Runtime& runtime, const glm::mat4& viewProjection,
                      const Engine::Vec3& eye, int targetWidth, int targetHeight);
    // What changed since the kept picture: its pixels, or all of the view.
    PixelBox Changed(const View& view);
    void EnsureTargets(int width, int height, int samples, int windowWidth, int windowHeight);
    void CompileBlendedPlainAhead(int targetKind);
    void FreeTargets();
    void DrawItem(const Item& item);
    bool EnsureProgram(Engine::Log& log);

    TextureCache& textures_;
    MeshCache& meshes_;
    GLuint program_ = 0;
    bool programFailed_ = false;  // said once, not every frame
    GLint uModel_ = -1, uViewProjection_ = -1, uNormalMatrix_ = -1, uColor_ = -1, uUnlit_ = -1,
          uLightDirection_ = -1, uLightColor_ = -1, uAmbient_ = -1, uGroundAmbient_ = -1,
          uCameraPosition_ = -1, uTexture_ = -1;
    // Multisampled colour and depth, resolved into a plain texture target;
    // when that is smaller than the window, scaled into one of its size.
    GLuint msaaFramebuffer_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint resolveFramebuffer_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    GLuint scaledFramebuffer_ = 0, scaledColor_ = 0;
    int width_ = 0, height_ = 0, samples_ = -1, windowWidth_ = 0, windowHeight_ = 0;
    int drawCalls_ = 0, culled_ = 0;
    double redrawnShare_ = 1;
    // The kept picture's view and items (by renderer); none until drawn.
    bool kept_ = false;
    // A frame that drew all of the view went to the window without
    // bringing the kept resolved or scaled picture up to date.
    bool resolveStale_ = false, scaledStale_ = false;
    View keptView_;
    std::vector<Drawn> keptItems_, drawn_;
    bool software_ = false;
    // Quality levels draw as on a GPU (see Init).
    bool gpuPath_ = true;
    // Every frame draws all of the view (see Init).
    bool redrawWhole_ = false;
    bool onlyCleared_ = false;
    std::vector<Item> opaque_, transparent_;
    // A triangle of no area, for compiling a shader variant ahead of use,
    // and the targets (window, or own target's samples) it was drawn for.
    GLuint noAreaVao_ = 0, noAreaBuffer_ = 0;
    std::vector<int> compiledAheadFor_;
};

}  // namespace Frontend
