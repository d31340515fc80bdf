#pragma once
// Draws the 3D part of the current scene: every active renderer, lit by the
// first active light plus its ambient (sky above, floor below), seen by the main camera. The
// scene is drawn at the quality level's render scale and MSAA into its own
// target and then scaled onto the window.

#include "frontend/gl.h"

#include <string>
#include <vector>

#include "frontend/gpu_cache.h"
#include "platform/engine/engine.h"

namespace Frontend {

// Clears the bound target's colour to a vertical gradient, `bottom` to `top`.
void ClearGradient(const Engine::Color& bottom, const Engine::Color& top, int width, int height);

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

    int DrawCalls() const { return drawCalls_; }
    // Whether the last Draw left only a clear of its target (nothing in 3D).
    bool OnlyCleared() const { return onlyCleared_; }
    // Renderers left out last frame because the camera could not see them.
    int Culled() const { return culled_; }
    // Mesa's llvmpipe and the like: multisampling costs too much there.
    bool SoftwareRasteriser() const { return software_; }
    int Samples() const { return samples_; }
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }

private:
    struct Item {
        const MeshCache::GpuMesh* mesh;
        const Engine::Material* material;
        glm::mat4 model;
        float depth;
        bool mirrored;  // a negative scale turns the winding over
    };
    void CollectItems(Engine::Runtime& runtime, const glm::mat4& viewProjection,
                      const Engine::Vec3& eye);
    void EnsureTargets(int width, int height, int samples);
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
    // Multisampled colour and depth, resolved into a plain texture target.
    GLuint msaaFramebuffer_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint resolveFramebuffer_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    int width_ = 0, height_ = 0, samples_ = -1;
    int drawCalls_ = 0, culled_ = 0;
    bool software_ = false;
    // Quality levels draw as on a GPU (see Init).
    bool gpuPath_ = true;
    bool onlyCleared_ = false;
    std::vector<Item> opaque_, transparent_;
    // A triangle of no area, for compiling a shader variant ahead of use,
    // and the targets (window, or own target's samples) it was drawn for.
    GLuint noAreaVao_ = 0, noAreaBuffer_ = 0;
    std::vector<int> compiledAheadFor_;
};

}  // namespace Frontend
