// The start-time reference: opens a window the way the game does, clears it
// once, shows it and says how long that took from launch.
#include "reference_common.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    bool gles = false;
    for (int i = 1; i < argc; ++i) gles = gles || std::string(argv[i]) == "--gles";
    Reference::Window window;
    if (!window.Open(gles)) {
        std::fprintf(stderr, "empty_window: no window: %s\n", SDL_GetError());
        return 1;
    }
    int width = 0, height = 0;
    window.Size(width, height);
    window.Pump();
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window.window);
    glFinish();
    std::printf("first frame: %.3f ms\n", Reference::MillisecondsSinceLaunch(started));
    return 0;
}
