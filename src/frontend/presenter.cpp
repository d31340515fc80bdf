#include "frontend/presenter.h"

#include <algorithm>

namespace Frontend {

Presenter::Presenter(Window& window, std::unique_ptr<Font> font)
    : window_(window), font_(std::move(font)), scene_(textures_, meshes_), ui_(textures_, *font_) {}

std::unique_ptr<Presenter> Presenter::Create(Window& window, std::string* error) {
    auto font = Font::Load(kDefaultFontPath, error);
    if (!font) return nullptr;
    std::unique_ptr<Presenter> presenter(new Presenter(window, std::move(font)));
    presenter->scene_.Init();
    if (!presenter->ui_.Init(error)) return nullptr;
    // A window that stores sRGB (Mesa's GLES surfaces) would blend the UI in
    // linear light and look unlike every screenshot: compose off-window there.
    GLint encoding = GL_LINEAR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, IsDesktopGl() ? GL_BACK_LEFT : GL_BACK,
                                          GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    while (glGetError() != GL_NO_ERROR) {
    }
    // Desktop GL encodes only with GL_FRAMEBUFFER_SRGB on, which stays off:
    // there the window takes frames straight whatever it stores.
#ifndef __EMSCRIPTEN__
    if (IsDesktopGl()) glDisable(GL_FRAMEBUFFER_SRGB);
#endif
    presenter->windowIsSrgb_ = encoding == GL_SRGB && !IsDesktopGl();
    return presenter;
}

Presenter::~Presenter() { FreeTarget(); }

void Presenter::FreeTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    const GLuint renderbuffers[] = {color_, depth_};
    glDeleteRenderbuffers(2, renderbuffers);
    framebuffer_ = color_ = depth_ = 0;
}

void Presenter::KeepFrames(bool keep) {
    // What is kept is looked at: it shows every picture, never a placeholder.
    picturesKept_ = keep;
    textures_.SetMakeDeferredNow(keep);
    keepFrames_ = keep || windowIsSrgb_;
    if (!keepFrames_) FreeTarget();
}

void Presenter::EnsureTarget(int width, int height) {
    if (width == width_ && height == height_ && framebuffer_) return;
    FreeTarget();
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // The 3D view draws straight in here when it needs no target of its own.
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
}

void Presenter::Render(Engine::Runtime& runtime, const std::vector<std::string>& overlay) {
    int width = 0, height = 0, windowWidth = 0, windowHeight = 0;
    window_.DrawableSize(width, height);
    window_.Size(windowWidth, windowHeight);
    width = std::max(1, width);
    height = std::max(1, height);
    const float pixelRatio = windowWidth > 0 ? static_cast<float>(width) / windowWidth : 1.0f;
    GLuint target = 0;
    if (windowIsSrgb_) keepFrames_ = true;
    if (keepFrames_) {
        EnsureTarget(width, height);
        target = framebuffer_;
    } else {
        width_ = width;
        height_ = height;
    }
    // Keep textures and meshes of unloaded scenes from piling up.
    textures_.BeginFrame();
    meshes_.Prune();
    scene_.Draw(runtime, target, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ui_.Draw(runtime, width, height, pixelRatio, scene_.OnlyCleared());
    if (!overlay.empty()) ui_.DrawOverlay(overlay, width, height, pixelRatio);
    textures_.FulfilAll();  // asked for and not drawn: none is left to a later frame
    if (keepFrames_) Show();
}

void Presenter::Show() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Presenter::RenderEmpty() {
    int width = 0, height = 0;
    window_.DrawableSize(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::shared_ptr<Engine::Texture> Presenter::ReadPixels() {
    auto image = std::make_shared<Engine::Texture>();
    if (width_ <= 0 || height_ <= 0) return image;
    image->width = width_;
    image->height = height_;
    image->pixels.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, keepFrames_ ? framebuffer_ : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads bottom row first.
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(image->pixels.begin() + y * row, image->pixels.begin() + (y + 1) * row,
                         image->pixels.begin() + (height_ - 1 - y) * row);
    }
    // The frame is opaque; alpha left by blending means nothing here.
    for (size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
    return image;
}

}  // namespace Frontend
