// The bare SDL page the game's start-up is timed against: the same shell,
// toolchain and flags, a WebGL 2 context and one clear per frame.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <GLES3/gl3.h>
#include <emscripten.h>

EM_JS(void, empty_page_first_frame, (), { Module.ringfolioFirstFrame(0); });

namespace {

SDL_Window* window = nullptr;
bool shown = false;

void Frame(void*) {
    glClearColor(0.94f, 0.93f, 0.89f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (!shown) {
        shown = true;
        empty_page_first_frame();
    }
}

}  // namespace

int main() {
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window =
        SDL_CreateWindow("Ringfolio", 0, 0, 390, 844, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) return 1;
    emscripten_set_main_loop_arg(Frame, nullptr, 0, true);
    return 0;
}
