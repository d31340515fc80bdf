#pragma once
// What the two reference programs share: a window made the way the game
// makes its own, and the clock the start-time figure is read from.

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace Reference {

// Milliseconds since the launcher's RINGFOLIO_LAUNCH_NS (CLOCK_REALTIME, ns),
// or since `fallback` when the variable is missing.
inline double MillisecondsSinceLaunch(std::chrono::steady_clock::time_point fallback) {
    if (const char* launch = std::getenv("RINGFOLIO_LAUNCH_NS")) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        return static_cast<double>(nowNs - std::atoll(launch)) / 1e6;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fallback)
        .count();
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // A 540x960 window with a GL 3.3 core context (GLES 3.0 when asked or
    // when desktop GL is missing), no window multisampling, no vsync.
    bool Open(bool gles, int samples = 0) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        for (bool es : {gles, !gles}) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
            window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window) continue;
            context = SDL_GL_CreateContext(window);
            if (context) break;
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (!context) return false;
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    bool Gles() const { return !epoxy_is_desktop_gl(); }
    void Size(int& width, int& height) const { SDL_GL_GetDrawableSize(window, &width, &height); }
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace Reference
