#pragma once
// The SDL2 window with its GL context (desktop 3.3 core, or GLES 3.0 where
// desktop GL is missing or asked against).

#include <memory>
#include <string>

struct SDL_Window;

namespace Frontend {

struct WindowOptions {
    std::string title = "Ringfolio";
    int width = 540;  // portrait, like a phone
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    bool preferGles = false;
    bool fullscreen = false;  // the desktop's size, without changing its mode
};

// True when a desktop session is there to show a window in.
bool HasDisplay();
// True when the caller picked a video driver (offscreen, x11, ...) itself.
bool VideoDriverRequested();
// What to tell someone who started the game where no window can open.
std::string NoDisplayAdvice();
// True once video has started on SDL's offscreen driver, where a window
// never shows: what SDL falls back to when DISPLAY cannot be reached.
bool OnOffscreenDriver();
// What to tell someone whose play would run on it, invisibly.
std::string OffscreenPlayAdvice();

class Window {
public:
    // Null, with `error` set, when no window or GL context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return window_; }
    // In window pixels, the unit of pointer positions.
    void Size(int& width, int& height) const;
    // In framebuffer pixels (differs on high-density screens).
    void DrawableSize(int& width, int& height) const;
    void Resize(int width, int height);
    void Swap();
    bool IsGles() const { return gles_; }
    // Renderer and version, for logs and the overlay.
    const std::string& Description() const { return description_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    std::string description_;
};

}  // namespace Frontend
