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

// The model and view-projection matrices stay separate because the fragment shader needs the world
// position, from which it takes the direction to the eye for the highlight.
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
    // Benchmarks also time frames that change all of the view (a turn, a
    // new board) without moving the camera.
    const char* whole = std::getenv("RINGFOLIO_REDRAW_WHOLE");
    redrawWhole_ = whole != nullptr && std::string_view(whole) == "1";
#ifdef __EMSCRIPTEN__
    // In Chromium's WebGL the kept picture came out black after the first
    // frame: until that is understood the page draws all of the view.
    redrawWhole_ = true;
#endif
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
    const GLuint framebuffers[] = {msaaFramebuffer_, resolveFramebuffer_, scaledFramebuffer_};
    glDeleteFramebuffers(3, framebuffers);
    const GLuint renderbuffers[] = {msaaColor_, msaaDepth_, resolveDepth_, scaledColor_};
    glDeleteRenderbuffers(4, renderbuffers);
    glDeleteTextures(1, &resolveColor_);
    msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
    resolveFramebuffer_ = resolveColor_ = resolveDepth_ = 0;
    scaledFramebuffer_ = scaledColor_ = 0;
    width_ = height_ = windowWidth_ = windowHeight_ = 0;
    samples_ = -1;
    kept_ = false;
    resolveStale_ = scaledStale_ = false;
}

void SceneRenderer::EnsureTargets(int width, int height, int samples, int windowWidth,
                                  int windowHeight) {
    if (width == width_ && height == height_ && samples == samples_ &&
        windowWidth == windowWidth_ && windowHeight == windowHeight_)
        return;
    FreeTargets();
    width_ = width;
    height_ = height;
    samples_ = samples;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    if (width != windowWidth || height != windowHeight) {
        // The view scaled to the window's size, kept for the pixels that
        // did not change.
        glGenRenderbuffers(1, &scaledColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, windowWidth, windowHeight);
        glGenFramebuffers(1, &scaledFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  scaledColor_);
    }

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

PixelBox PixelBox::Union(const PixelBox& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
            std::max(y1, other.y1)};
}

PixelBox PixelBox::Intersect(const PixelBox& other) const {
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
            std::min(y1, other.y1)};
}

namespace {

bool SameColor(const Engine::Color& a, const Engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

bool SceneRenderer::View::operator==(const View& other) const {
    return viewProjection == other.viewProjection && eye == other.eye &&
           lightDirection == other.lightDirection && SameColor(lightColor, other.lightColor) &&
           SameColor(ambient, other.ambient) && SameColor(groundAmbient, other.groundAmbient) &&
           SameColor(background, other.background) &&
           SameColor(backgroundTop, other.backgroundTop) && sky == other.sky &&
           width == other.width && height == other.height && samples == other.samples &&
           windowWidth == other.windowWidth && windowHeight == other.windowHeight;
}

// An item's pixels depend on nothing but itself and the view (no shadows,
// no reflections), so a pixel changes only where a changed item was or is.
PixelBox SceneRenderer::Changed(const View& view) {
    drawn_.clear();
    for (const auto* list : {&opaque_, &transparent_}) {
        for (const Item& item : *list) {
            drawn_.push_back({item.renderer, item.mesh->upload, item.textureUpload,
                              item.material->color, item.material->unlit,
                              item.material->transparent, item.model, item.box});
        }
    }
    std::sort(drawn_.begin(), drawn_.end());
    const PixelBox whole{0, 0, view.width, view.height};
    PixelBox changed;
    if (!kept_ || redrawWhole_ || !(view == keptView_)) {
        changed = whole;
    } else {
        auto now = drawn_.begin();
        auto before = keptItems_.begin();
        while (now != drawn_.end() || before != keptItems_.end()) {
            if (before == keptItems_.end() || (now != drawn_.end() && *now < *before)) {
                changed = changed.Union((now++)->box);
            } else if (now == drawn_.end() || *before < *now) {
                changed = changed.Union((before++)->box);
            } else {
                if (now->meshUpload != before->meshUpload ||
                    now->textureUpload != before->textureUpload ||
                    !SameColor(now->color, before->color) || now->unlit != before->unlit ||
                    now->transparent != before->transparent || now->model != before->model) {
                    changed = changed.Union(now->box).Union(before->box);
                }
                ++now;
                ++before;
            }
        }
    }
    keptView_ = view;
    keptItems_.swap(drawn_);
    kept_ = true;
    return changed.Intersect(whole);
}

void SceneRenderer::DrawItem(const Item& item) {
    const Engine::Material& material = *item.material;
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(uColor_, material.color.r, material.color.g, material.color.b, material.color.a);
    glUniform1i(uUnlit_, material.unlit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, item.texture);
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
    // Without settings 4 samples are asked for. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow. With 8 asked for and 4 offered the
    // result is 4.
    return std::clamp(settings ? settings->msaaSamples : 4, 1, std::max(1, maxSamples));
}

// The quality level's render scale. A software rasteriser pays for a
// scaled target's clear and upscale on the CPU as well: unless that saves
// at least half of the pixels it costs more than it saves (Low's 0.75 costs
// more than High's full scale there), so it draws at full scale instead.
float ScaleFor(const Engine::RenderSettings* settings, bool software) {
    const float scale = std::clamp(settings ? settings->renderScale : 1.0f, 0.25f, 2.0f);
    // The square of the scale is the share of pixels left: 0.75 leaves 0.5625 and becomes full
    // scale, while 0.7 leaves 0.49 and is kept.
    if (software && scale < 1 && scale * scale > 0.5f) return 1.0f;
    return scale;
}

}  // namespace

// A sky behind the scene: bands of scissored clears, each a step of the
// eased blend from bottom to top. Clears cost next to nothing even on a
// software rasteriser, where a full-screen quad would shade every pixel;
// at this many bands a step is about one level of 8-bit colour.
void ClearGradient(const Engine::Color& bottom, const Engine::Color& top, int width, int height,
                   const PixelBox& clip) {
    constexpr int kBands = 64;
    glEnable(GL_SCISSOR_TEST);
    for (int band = 0; band < kBands; ++band) {
        const int low = height * band / kBands, high = height * (band + 1) / kBands;
        const PixelBox part = PixelBox{0, low, width, high}.Intersect(clip);
        if (part.Empty()) continue;
        const float u = (static_cast<float>(band) + 0.5f) / kBands;
        const float t = u * u * (3 - 2 * u);
        glScissor(part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
        glClearColor(bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                     bottom.b + (top.b - bottom.b) * t, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace {

// Whether the model's bounding box lies wholly outside one clip plane; if
// not, `box` gets the target pixels its projection covers (a margin added
// for rasterising rules and multisampling), all of them when part of it is
// behind the eye.
bool OutsideView(const glm::mat4& modelViewProjection, const Engine::Vec3& low,
                 const Engine::Vec3& high, int width, int height, PixelBox& box) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    bool behind = false;
    glm::vec2 least(1e30f), most(-1e30f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 point(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                              corner & 4 ? high.z : low.z, 1);
        const glm::vec4 clip = modelViewProjection * point;
        if (clip.w <= 1e-5f) {
            behind = true;
        } else {
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            least = glm::min(least, ndc);
            most = glm::max(most, ndc);
        }
        outside[0] += clip.x < -clip.w;
        outside[1] += clip.x > clip.w;
        outside[2] += clip.y < -clip.w;
        outside[3] += clip.y > clip.w;
        outside[4] += clip.z < -clip.w;
        outside[5] += clip.z > clip.w;
    }
    if (std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; }))
        return true;
    constexpr int kMargin = 2;
    const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
    const glm::vec2 from = glm::clamp((least * 0.5f + 0.5f) * size, glm::vec2(0), size);
    const glm::vec2 to = glm::clamp((most * 0.5f + 0.5f) * size, glm::vec2(0), size);
    box = behind ? PixelBox{0, 0, width, height}
                 : PixelBox{static_cast<int>(std::floor(from.x)) - kMargin,
                            static_cast<int>(std::floor(from.y)) - kMargin,
                            static_cast<int>(std::ceil(to.x)) + kMargin,
                            static_cast<int>(std::ceil(to.y)) + kMargin};
    return false;
}

}  // namespace

void SceneRenderer::CollectItems(Engine::Runtime& runtime, const glm::mat4& viewProjection,
                                 const Engine::Vec3& eye, int targetWidth, int targetHeight) {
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
        PixelBox box;
        if (OutsideView(viewProjection * model, mesh->boundsMin, mesh->boundsMax, targetWidth,
                        targetHeight, box)) {
            ++culled_;
            continue;
        }
        const Engine::Material* material = renderer->SharedMaterial().get();
        if (!material) material = &kDefaultMaterial;
        // A board's pictures come with its first frame, never as a placeholder.
        std::uint64_t textureUpload = 0;
        const GLuint texture = textures_.Get(material->GetTexture("_BaseMap"),
                                             TextureCache::Missing::MakeNow, &textureUpload);
        const float depth = glm::length(Engine::Vec3(model[3]) - eye);
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        (material->transparent ? transparent_ : opaque_)
            .push_back(
                {renderer, mesh, material, texture, textureUpload, model, depth, mirrored, box});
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
    redrawnShare_ = 1;
    if (width <= 0 || height <= 0) return;
    Engine::Camera* camera = runtime.HasCurrentScene() ? runtime.MainCamera() : nullptr;
    const Engine::Color background = camera ? camera->background : Engine::Color{0, 0, 0, 1};
    const auto& settings = runtime.quality.activeRenderSettings;
    const float scale = ScaleFor(settings.get(), !gpuPath_);
    const int samples = SamplesFor(settings.get(), !gpuPath_);
    const int targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool sameSize = targetWidth == width && targetHeight == height;
    // Only multisampling or a render scale needs a target of its own.
    const bool wantsOwnTarget = samples > 1 || !sameSize;
    View view;
    opaque_.clear();
    transparent_.clear();
    if (camera) {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        view.viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        view.eye = camera->GetTransform().Position();
        CollectItems(runtime, view.viewProjection, view.eye, wantsOwnTarget ? targetWidth : width,
                     wantsOwnTarget ? targetHeight : height);
    }
    const bool anything = !opaque_.empty() || !transparent_.empty();
    // With nothing to draw in 3D the background is one clear of the window.
    const bool ownTarget = anything && wantsOwnTarget && EnsureProgram(runtime.log);
    if (ownTarget) {
        EnsureTargets(targetWidth, targetHeight, samples, width, height);
    } else {
        FreeTargets();
        width_ = width;
        height_ = height;
        samples_ = 1;
    }
    const int viewWidth = ownTarget ? targetWidth : width;
    const int viewHeight = ownTarget ? targetHeight : height;

    view.lightDirection = Engine::Vec3(0.3f, -1, 0.5f);
    view.lightColor = {0, 0, 0, 1};
    view.ambient = view.groundAmbient = {0.6f, 0.6f, 0.6f, 1};
    if (anything) {
        for (Engine::Light* light : runtime.CurrentScene().Tracked<Engine::Light>()) {
            if (!light->IsEnabled() || !light->GetGameObject().ActiveInHierarchy()) continue;
            view.lightDirection = light->GetTransform().Rotation() * Engine::Vec3(0, 0, 1);
            view.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                               light->color.b * light->intensity, 1};
            view.ambient = light->ambient;
            view.groundAmbient = light->groundAmbient;
            break;
        }
    }
    view.sky = camera && camera->gradient;
    view.background = background;
    view.backgroundTop = camera ? camera->backgroundTop : background;
    view.width = viewWidth;
    view.height = viewHeight;
    view.samples = samples_;
    view.windowWidth = width;
    view.windowHeight = height;

    const PixelBox whole{0, 0, viewWidth, viewHeight};
    // Drawn into a kept target, only what changed since its last picture.
    const PixelBox changed = ownTarget ? Changed(view) : whole;
    redrawnShare_ = static_cast<double>(changed.Area()) / static_cast<double>(whole.Area());
    const bool partial = changed.Area() < whole.Area();
    const GLuint drawTarget =
        !ownTarget ? target : (msaaFramebuffer_ ? msaaFramebuffer_ : resolveFramebuffer_);
    if (ownTarget && resolveStale_ && partial) {
        // The kept picture catches up with the samples before any are drawn
        // again: llvmpipe's scissored multisampled draws can touch samples
        // of the pixels just outside the scissor, so only what was drawn
        // whole, or just drawn again, is ever resolved.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, viewWidth, viewHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        resolveStale_ = false;
    }
    if (!changed.Empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
        glViewport(0, 0, viewWidth, viewHeight);
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDepthMask(GL_TRUE);
        glClearColor(background.r, background.g, background.b, 1);
        const GLbitfield clearBits =
            (view.sky ? 0 : GL_COLOR_BUFFER_BIT) | (anything ? GL_DEPTH_BUFFER_BIT : 0);
        if (clearBits != 0) glClear(clearBits);
        if (view.sky) ClearGradient(background, view.backgroundTop, viewWidth, viewHeight, changed);
        glDisable(GL_SCISSOR_TEST);
    }
    onlyCleared_ = !anything;
    if (!anything || !EnsureProgram(runtime.log)) {
        kept_ = false;
        return;
    }

    if (!changed.Empty()) {
        if (partial) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0);
        }
        glUseProgram(program_);
        glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        const Engine::Vec3 direction = glm::normalize(view.lightDirection);
        glUniform3f(uLightDirection_, direction.x, direction.y, direction.z);
        glUniform3f(uLightColor_, view.lightColor.r, view.lightColor.g, view.lightColor.b);
        glUniform3f(uAmbient_, view.ambient.r, view.ambient.g, view.ambient.b);
        glUniform3f(uGroundAmbient_, view.groundAmbient.r, view.groundAmbient.g,
                    view.groundAmbient.b);
        glUniform3f(uCameraPosition_, view.eye.x, view.eye.y, view.eye.z);
        glUniform1i(uTexture_, 0);
        // Meshes wind counter-clockwise seen from outside; the camera's mirrored
        // projection (it looks along +z) turns that clockwise on screen.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // What lies outside the changed pixels would be scissored away whole.
        auto touches = [&](const Item& item) { return !item.box.Intersect(changed).Empty(); };
        for (const Item& item : opaque_)
            if (touches(item)) DrawItem(item);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& item : transparent_)
            if (touches(item)) DrawItem(item);
        CompileBlendedPlainAhead(ownTarget ? samples : 0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glFrontFace(GL_CCW);
        glBindVertexArray(0);
    }

    if (!ownTarget) return;
    const bool wholeFrame = !changed.Empty() && !partial;
    // A frame that drew all of the view puts it on the target as directly as
    // before anything was kept; the kept pictures catch up when a frame
    // that changes less needs them (a turning camera changes all of every
    // frame). GLES resolves only into the very same format, which a
    // window's colour buffer (WebGL's among them) need not have.
    if (wholeFrame && msaaFramebuffer_ && !scaledFramebuffer_ && (IsDesktopGl() || target != 0)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        resolveStale_ = true;
        return;
    }
    if (msaaFramebuffer_ && !changed.Empty()) {
        // Samples resolve into the kept picture, only where they changed.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        glBlitFramebuffer(changed.x0, changed.y0, changed.x1, changed.y1, changed.x0, changed.y0,
                          changed.x1, changed.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (!partial) resolveStale_ = false;
    }
    if (scaledFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
        if (wholeFrame) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            scaledStale_ = true;
            return;
        }
        if (!changed.Empty() || scaledStale_) {
            // The whole view scaled, as ever, but kept only where its pixels
            // read changed ones: the filter reaches a source pixel each way.
            const float toWindowX = static_cast<float>(width) / static_cast<float>(viewWidth);
            const float toWindowY = static_cast<float>(height) / static_cast<float>(viewHeight);
            const int reach = static_cast<int>(std::ceil(std::max(toWindowX, toWindowY))) + 2;
            const PixelBox onWindow =
                PixelBox{static_cast<int>(std::floor(changed.x0 * toWindowX)) - reach,
                         static_cast<int>(std::floor(changed.y0 * toWindowY)) - reach,
                         static_cast<int>(std::ceil(changed.x1 * toWindowX)) + reach,
                         static_cast<int>(std::ceil(changed.y1 * toWindowY)) + reach}
                    .Intersect({0, 0, width, height});
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFramebuffer_);
            if (!scaledStale_) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(onWindow.x0, onWindow.y0, onWindow.x1 - onWindow.x0,
                          onWindow.y1 - onWindow.y0);
            }
            glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            glDisable(GL_SCISSOR_TEST);
            scaledStale_ = false;
        }
    }
    // The kept picture onto the target, whole: a window's own pixels do
    // not last from one frame to the next.
    glBindFramebuffer(GL_READ_FRAMEBUFFER,
                      scaledFramebuffer_ ? scaledFramebuffer_ : resolveFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace Frontend
