/*
 * Makes an SDL window and its GL context together and holds them as one object until it is
 * destroyed. Window::Open starts SDL video, tries the preferred kind of GL and then the other,
 * with a new window for each try, and keeps the first pair that works. The display checks read
 * only the environment, so they can run before SDL starts, while OnOffscreenDriver has a driver to
 * report only once video is running. Both advice texts end in the same instructions.
 */
#include "frontend/window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include "frontend/gl.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RINGFOLIO_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RINGFOLIO_LEAK_CHECKS 1
#endif
#if defined(RINGFOLIO_LEAK_CHECKS) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace Frontend {
namespace {

// Mesa unloads its DRI driver when the last context goes, taking the only
// pointers to some of its allocations with it, so LeakSanitizer reports them
// as leaks without a stack anyone could suppress. Sanitizer builds keep the
// driver loaded to the end.
void KeepGlDriverLoaded() {
#if defined(RINGFOLIO_LEAK_CHECKS) && defined(__linux__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t length = name ? std::strlen(name) : 0;
            // The name must be longer than the 7 characters of the suffix, so the pointer stays
            // inside it: "swrast_dri.so" has 13, and the comparison starts at index 6.
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0) {
                // RTLD_NOLOAD matches only a library that is already loaded, and RTLD_NODELETE
                // keeps it mapped whatever is closed later, so the returned handle need not be
                // stored.
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void AskFor(bool gles) {
    // Clears what the previous try asked for. SDL reads these attributes while making the window
    // and the context, so they must be in place before both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The 3D view has its own multisampled target; the window needs none.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

bool VideoDriverRequested() { return Set("SDL_VIDEODRIVER"); }

namespace {
const char* const kDisplayAdvice =
    "Start it inside a virtual X server:   xvfb-run -a make run\n"
    "or take a picture without a window:   SDL_VIDEODRIVER=offscreen "
    "ringfolio --screenshot shot.png\n";
}  // namespace

std::string NoDisplayAdvice() {
    return std::string(
               "There is no display to open the game window on (neither DISPLAY nor "
               "WAYLAND_DISPLAY is set).\n") +
           kDisplayAdvice;
}

bool OnOffscreenDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string_view(driver) == "offscreen";
}

std::string OffscreenPlayAdvice() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // DISPLAY is named ahead of WAYLAND_DISPLAY, and empty values are passed over: with DISPLAY=:5
    // the text says "DISPLAY=:5" whatever the other one holds.
    std::string named = display && *display   ? std::string("DISPLAY=") + display
                        : wayland && *wayland ? std::string("WAYLAND_DISPLAY=") + wayland
                                              : std::string("SDL_VIDEODRIVER=offscreen");
    return "The game window cannot be shown: video started on SDL's offscreen driver (" + named +
           "), where nothing appears on a screen.\n" + kDisplayAdvice;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Touches also arrive as mouse events, while the mouse makes no touch events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("video did not start: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string failures;
    // By default GL 3.3 core is tried first, then GLES 3.0; preferGles swaps them. Each failed try
    // adds its reason, so the final error tells of both.
    for (bool gles : {options.preferGles, !options.preferGles}) {
        AskFor(gles);
        SDL_Window* window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
        if (!window) {
            failures += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            failures += std::string(gles ? " GLES 3.0: " : " GL 3.3: ") + SDL_GetError() + ";";
            // This window was made for the attributes of the failed try, so the next one starts
            // with its own.
            SDL_DestroyWindow(window);
            continue;
        }
        result->window_ = window;
        result->context_ = context;
        result->gles_ = !IsDesktopGl();
        break;
    }
    if (!result->window_) {
        if (error) *error = "no GL context could be made:" + failures;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The driver can be found among the loaded libraries only now that a context exists.
    KeepGlDriverLoaded();
    // Acts on the current context, so it has to follow its creation. The result is ignored: a
    // driver that refuses the interval still gets a window.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    result->description_ = std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) +
                           ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                           SDL_GetCurrentVideoDriver();
    return result;
}

Window::~Window() {
    // The context is deleted while the window it was made for still exists.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::Resize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace Frontend
