#pragma once
// Puts a frame of the runtime on the window: the 3D view, the UI over it
// and, when asked, the frame-time overlay. Frames go straight to the
// window's framebuffer; for screenshots they are composed in an off-window
// target instead, so what is read back is exactly what was drawn, even from
// a hidden or covered window.

#include "frontend/gl.h"

#include <memory>
#include <string>
#include <vector>

#include "frontend/font.h"
#include "frontend/gpu_cache.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_renderer.h"
#include "frontend/window.h"
#include "platform/engine/engine.h"

namespace Frontend {

class Presenter {
public:
    // Null, with `error` set, when shaders or the font fail.
    static std::unique_ptr<Presenter> Create(Window& window, std::string* error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Draws the frame; `overlay` lines, if any, go on top. Swap separately.
    void Render(Engine::Runtime& runtime, const std::vector<std::string>& overlay = {});
    void Present() { window_.Swap(); }
    // Waits for the GL to finish, so timings hold the whole frame.
    void Finish() { glFinish(); }
    // Compose frames off-window from now on (or stop), for ReadPixels.
    void KeepFrames(bool keep);
    bool KeepsFrames() const { return keepFrames_; }
    // While on, pictures still to be made are made when drawn, not shown as
    // stand-ins (always so while frames are kept).
    void MakePicturesNow(bool now) { textures_.SetMakeDeferredNow(now || picturesKept_); }
    // A window's opening frame: drawn with one shader variant on a software
    // rasteriser (see UiRenderer); CompileAhead, after it, makes the rest.
    void DrawOpeningFrame(bool opening) {
        MakePicturesNow(opening);
        ui_.SetAtlasLikePictures(opening);
    }
    void CompileAhead() { ui_.CompileAhead(); }
    // The last rendered frame, rows from the top: the kept frame, or else
    // the window's back buffer before it is shown.
    std::shared_ptr<Engine::Texture> ReadPixels();
    // Just clears and shows the window (the empty-window benchmark baseline).
    void RenderEmpty();

    int DrawCalls() const { return scene_.DrawCalls() + ui_.DrawCalls(); }
    const SceneRenderer& Scene() const { return scene_; }
    // Width of the 3D view's own target: the window's times the render scale.
    int SceneTargetWidth() const { return scene_.TargetWidth(); }
    const MeshCache& Meshes() const { return meshes_; }
    const TextureCache& Textures() const { return textures_; }
    TextureCache& Textures() { return textures_; }

private:
    Presenter(Window& window, std::unique_ptr<Font> font);
    void EnsureTarget(int width, int height);
    void Show();

    Window& window_;
    std::unique_ptr<Font> font_;
    TextureCache textures_;
    MeshCache meshes_;
    SceneRenderer scene_;
    UiRenderer ui_;
    void FreeTarget();

    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool keepFrames_ = false;
    bool picturesKept_ = false;  // what is kept is looked at: no stand-ins in it
    bool windowIsSrgb_ = false;
};

}  // namespace Frontend
