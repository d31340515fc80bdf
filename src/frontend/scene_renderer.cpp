#include "frontend/scene_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "frontend/gl_util.h"

namespace Frontend {
namespace {

const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Texture rows are stored top first while v = 0 is a picture's bottom edge.
const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    if (uUnlit != 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    // Sky from above, the floor's bounce from below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 48.0) * 0.28;
    // A faint rim where a face turns away, so shapes stand off the backdrop.
    float rim = 1.0 - max(dot(n, toEye), 0.0);
    rim = rim * rim * rim * 0.18;
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse + rim) + uLightColor * specular * step(0.0, diffuse);
    fragColor = vec4(lit, base.a);
}
)";

}  // namespace

SceneRenderer::~SceneRenderer() {
    FreeTargets();
    if (noAreaVao_) glDeleteVertexArrays(1, &noAreaVao_);
    if (noAreaBuffer_) glDeleteBuffers(1, &noAreaBuffer_);
    if (program_) glDeleteProgram(program_);
}

void SceneRenderer::Init() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    software_ =
        name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
        name.find("SwiftShader") != std::string::npos || name.find("swrast") != std::string::npos;
    // Benchmarks time what a player with a GPU gets: each level's own
    // multisampling and render scale, also on a software rasteriser.
    const char* gpuPath = std::getenv("RINGFOLIO_GPU_PATH");
    gpuPath_ = !software_ || (gpuPath != nullptr && std::string_view(gpuPath) == "1");
}

// Built at the first frame with something in 3D: a menu never needs it, so
// start-up goes without.
bool SceneRenderer::EnsureProgram(Engine::Log& log) {
    if (program_ || programFailed_) return program_ != 0;
    std::string error;
    program_ = BuildProgram(kVertexShader, kFragmentShader, &error);
    if (!program_) {
        programFailed_ = true;
        log.Error("The 3D view cannot be drawn: " + error);
        return false;
    }
    uModel_ = glGetUniformLocation(program_, "uModel");
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uNormalMatrix_ = glGetUniformLocation(program_, "uNormalMatrix");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uUnlit_ = glGetUniformLocation(program_, "uUnlit");
    uLightDirection_ = glGetUniformLocation(program_, "uLightDirection");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uGroundAmbient_ = glGetUniformLocation(program_, "uGroundAmbient");
    uCameraPosition_ = glGetUniformLocation(program_, "uCameraPosition");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    return true;
}

void SceneRenderer::FreeTargets() {
    const GLuint framebuffers[] = {msaaFramebuffer_, resolveFramebuffer_};
    glDeleteFramebuffers(2, framebuffers);
    const GLuint renderbuffers[] = {msaaColor_, msaaDepth_, resolveDepth_};
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteTextures(1, &resolveColor_);
    msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
    resolveFramebuffer_ = resolveColor_ = resolveDepth_ = 0;
    width_ = height_ = 0;
    samples_ = -1;
}

void SceneRenderer::EnsureTargets(int width, int height, int samples) {
    if (width == width_ && height == height_ && samples == samples_) return;
    FreeTargets();
    width_ = width;
    height_ = height;
    samples_ = samples;

    glGenTextures(1, &resolveColor_);
    glBindTexture(GL_TEXTURE_2D, resolveColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &resolveDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              resolveDepth_);

    if (samples > 1) {
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width,
                                         height);
        glGenFramebuffers(1, &msaaFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msaaDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Fall back to no multisampling rather than drawing nothing.
            glDeleteFramebuffers(1, &msaaFramebuffer_);
            msaaFramebuffer_ = 0;
        }
    }
}

void SceneRenderer::DrawItem(const Item& item) {
    const Engine::Material& material = *item.material;
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(uColor_, material.color.r, material.color.g, material.color.b, material.color.a);
    glUniform1i(uUnlit_, material.unlit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    // A board's pictures come with its first frame, never as a placeholder.
    glBindTexture(GL_TEXTURE_2D,
                  textures_.Get(material.GetTexture("_BaseMap"), TextureCache::Missing::MakeNow));
    glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

// A software rasteriser compiles a shader variant for each kind of texture
// a pass samples, when it is first drawn. A blended material without a
// picture (the markers a lifted ring brings up, the hint's glow) is first
// drawn long after the board opens, and its variant cost that frame 30 to
// 80 ms. It is compiled with the board's first frame instead, by a draw in
// the blended pass's state that covers no pixel.
void SceneRenderer::CompileBlendedPlainAhead(int targetKind) {
    if (std::find(compiledAheadFor_.begin(), compiledAheadFor_.end(), targetKind) !=
        compiledAheadFor_.end())
        return;
    compiledAheadFor_.push_back(targetKind);
    if (!noAreaVao_) {
        const Engine::Vertex corner{};
        const Engine::Vertex corners[3] = {corner, corner, corner};
        glGenVertexArrays(1, &noAreaVao_);
        glBindVertexArray(noAreaVao_);
        glGenBuffers(1, &noAreaBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, noAreaBuffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        SetVertexLayout();
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.White());
    glBindVertexArray(noAreaVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

namespace {

// The quality level's MSAA, within what the GL offers. A software
// rasteriser shades and stores every sample on the CPU: 2x costs nearly
// what 4x does and both cost more than the whole rest of the frame, so
// there every level draws single-sampled.
int SamplesFor(const Engine::RenderSettings* settings, bool software) {
    if (software) return 1;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    return std::clamp(settings ? settings->msaaSamples : 4, 1, std::max(1, maxSamples));
}

// The quality level's render scale. A software rasteriser pays for a
// scaled target's clear and upscale on the CPU as well: unless that saves
// at least half of the pixels it costs more than it saves (Low's 0.75 costs
// more than High's full scale there), so it draws at full scale instead.
float ScaleFor(const Engine::RenderSettings* settings, bool software) {
    const float scale = std::clamp(settings ? settings->renderScale : 1.0f, 0.25f, 2.0f);
    if (software && scale < 1 && scale * scale > 0.5f) return 1.0f;
    return scale;
}

}  // namespace

// A sky behind the scene: bands of scissored clears, each a step of the
// eased blend from bottom to top. Clears cost next to nothing even on a
// software rasteriser, where a full-screen quad would shade every pixel;
// at this many bands a step is about one level of 8-bit colour.
void ClearGradient(const Engine::Color& bottom, const Engine::Color& top, int width, int height) {
    constexpr int kBands = 64;
    glEnable(GL_SCISSOR_TEST);
    for (int band = 0; band < kBands; ++band) {
        const int low = height * band / kBands, high = height * (band + 1) / kBands;
        if (high <= low) continue;
        const float u = (static_cast<float>(band) + 0.5f) / kBands;
        const float t = u * u * (3 - 2 * u);
        glScissor(0, low, width, high - low);
        glClearColor(bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                     bottom.b + (top.b - bottom.b) * t, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace {

// Whether the model's bounding box lies wholly outside one clip plane.
bool OutsideView(const glm::mat4& modelViewProjection, const Engine::Vec3& low,
                 const Engine::Vec3& high) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 point(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                              corner & 4 ? high.z : low.z, 1);
        const glm::vec4 clip = modelViewProjection * point;
        outside[0] += clip.x < -clip.w;
        outside[1] += clip.x > clip.w;
        outside[2] += clip.y < -clip.w;
        outside[3] += clip.y > clip.w;
        outside[4] += clip.z < -clip.w;
        outside[5] += clip.z > clip.w;
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

}  // namespace

void SceneRenderer::CollectItems(Engine::Runtime& runtime, const glm::mat4& viewProjection,
                                 const Engine::Vec3& eye) {
    static const Engine::Material kDefaultMaterial;
    opaque_.clear();
    transparent_.clear();
    culled_ = 0;
    for (Engine::Renderer* renderer : runtime.CurrentScene().Tracked<Engine::Renderer>()) {
        if (!renderer->IsEnabled() || !renderer->GetGameObject().ActiveInHierarchy()) continue;
        const MeshCache::GpuMesh* mesh = meshes_.Get(renderer->mesh);
        if (!mesh) continue;
        const glm::mat4 model = renderer->GetTransform().LocalToWorld();
        // Templates parked off screen and whatever else the camera cannot see.
        if (OutsideView(viewProjection * model, mesh->boundsMin, mesh->boundsMax)) {
            ++culled_;
            continue;
        }
        const Engine::Material* material = renderer->SharedMaterial().get();
        if (!material) material = &kDefaultMaterial;
        const float depth = glm::length(Engine::Vec3(model[3]) - eye);
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        (material->transparent ? transparent_ : opaque_)
            .push_back({mesh, material, model, depth, mirrored});
    }
    // Near to far, so the depth test spares the shading of what is hidden
    // (a ring's band keeps its place after its ring: same depth).
    std::stable_sort(opaque_.begin(), opaque_.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    // Far to near, so overlapping markers blend in the right order.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
}

void SceneRenderer::Draw(Engine::Runtime& runtime, GLuint target, int width, int height) {
    drawCalls_ = 0;
    culled_ = 0;
    onlyCleared_ = false;
    if (width <= 0 || height <= 0) return;
    Engine::Camera* camera = runtime.HasCurrentScene() ? runtime.MainCamera() : nullptr;
    const Engine::Color background = camera ? camera->background : Engine::Color{0, 0, 0, 1};
    glm::mat4 viewProjection(1);
    Engine::Vec3 eye(0);
    opaque_.clear();
    transparent_.clear();
    if (camera) {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        eye = camera->GetTransform().Position();
        CollectItems(runtime, viewProjection, eye);
    }

    const auto& settings = runtime.quality.activeRenderSettings;
    const float scale = ScaleFor(settings.get(), !gpuPath_);
    const int samples = SamplesFor(settings.get(), !gpuPath_);
    const int targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool sameSize = targetWidth == width && targetHeight == height;
    const bool anything = !opaque_.empty() || !transparent_.empty();
    // Only multisampling or a render scale needs a target of its own; with
    // nothing to draw in 3D the background is one clear of the window.
    const bool ownTarget = anything && (samples > 1 || !sameSize);
    if (ownTarget) {
        EnsureTargets(targetWidth, targetHeight, samples);
    } else {
        FreeTargets();
        width_ = width;
        height_ = height;
        samples_ = 1;
    }
    const GLuint drawTarget =
        !ownTarget ? target : (msaaFramebuffer_ ? msaaFramebuffer_ : resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    glViewport(0, 0, ownTarget ? targetWidth : width, ownTarget ? targetHeight : height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const bool sky = camera && camera->gradient;
    glClearColor(background.r, background.g, background.b, 1);
    const GLbitfield clearBits =
        (sky ? 0 : GL_COLOR_BUFFER_BIT) | (anything ? GL_DEPTH_BUFFER_BIT : 0);
    if (clearBits != 0) glClear(clearBits);
    if (sky) {
        ClearGradient(background, camera->backgroundTop, ownTarget ? targetWidth : width,
                      ownTarget ? targetHeight : height);
    }
    onlyCleared_ = !anything;
    if (!anything || !EnsureProgram(runtime.log)) return;

    Engine::Scene& scene = runtime.CurrentScene();
    Engine::Vec3 lightDirection(0.3f, -1, 0.5f);
    Engine::Color lightColor{0, 0, 0, 1}, ambient{0.6f, 0.6f, 0.6f, 1}, groundAmbient = ambient;
    for (Engine::Light* light : scene.Tracked<Engine::Light>()) {
        if (!light->IsEnabled() || !light->GetGameObject().ActiveInHierarchy()) continue;
        lightDirection = light->GetTransform().Rotation() * Engine::Vec3(0, 0, 1);
        lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                      light->color.b * light->intensity, 1};
        ambient = light->ambient;
        groundAmbient = light->groundAmbient;
        break;
    }

    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Engine::Vec3 direction = glm::normalize(lightDirection);
    glUniform3f(uLightDirection_, direction.x, direction.y, direction.z);
    glUniform3f(uLightColor_, lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(uAmbient_, ambient.r, ambient.g, ambient.b);
    glUniform3f(uGroundAmbient_, groundAmbient.r, groundAmbient.g, groundAmbient.b);
    glUniform3f(uCameraPosition_, eye.x, eye.y, eye.z);
    glUniform1i(uTexture_, 0);
    // Meshes wind counter-clockwise seen from outside; the camera's mirrored
    // projection (it looks along +z) turns that clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    for (const Item& item : opaque_) DrawItem(item);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& item : transparent_) DrawItem(item);
    CompileBlendedPlainAhead(ownTarget ? samples : 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);

    if (!ownTarget) return;
    if (msaaFramebuffer_) {
        // At full scale the samples resolve straight into the target. GLES
        // resolves only into the very same format, which a window's colour
        // buffer (WebGL's among them) need not have: there it goes through
        // our own buffer.
        const bool straight = sameSize && (IsDesktopGl() || target != 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, straight ? target : resolveFramebuffer_);
        glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, targetWidth, targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (straight) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            return;
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace Frontend
