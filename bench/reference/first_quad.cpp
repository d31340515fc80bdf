// The start-time floor: opens the window as the empty window does and draws
// one textured, blended quad in its first frame, the least a menu's first
// frame can ask of the driver (one program, one blend state, one texture).
// On a software rasteriser that is one shader variant compiled, or read
// from its cache; the figure says what that alone costs.
#include <cstdint>
#include <vector>

#include "reference_common.h"

namespace {

const char* kVertex = R"(
layout(location = 0) in vec4 aPositionUv;
out vec2 vUv;
void main() {
    vUv = aPositionUv.zw;
    gl_Position = vec4(aPositionUv.xy, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

GLuint Shader(GLenum kind, const char* body, bool gles) {
    const std::string source =
        std::string(gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n") +
        body;
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    bool gles = false;
    for (int i = 1; i < argc; ++i) gles = gles || std::string(argv[i]) == "--gles";
    Reference::Window window;
    if (!window.Open(gles)) {
        std::fprintf(stderr, "first_quad: no window: %s\n", SDL_GetError());
        return 1;
    }
    int width = 0, height = 0;
    window.Size(width, height);
    window.Pump();

    const bool es = window.Gles();
    const GLuint program = glCreateProgram();
    const GLuint vertex = Shader(GL_VERTEX_SHADER, kVertex, es);
    const GLuint fragment = Shader(GL_FRAGMENT_SHADER, kFragment, es);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "first_quad: the program does not link\n");
        return 1;
    }

    // A small picture, half see-through, so the blend does something.
    constexpr int kSide = 64;
    std::vector<std::uint32_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[y * kSide + x] = ((x ^ y) & 8) ? 0xff3070e0u : 0x80e0c040u;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const float quad[] = {-0.6f, -0.4f, 0, 0, 0.6f, -0.4f, 1, 0, 0.6f,  0.4f, 1, 1,
                          -0.6f, -0.4f, 0, 0, 0.6f, 0.4f,  1, 1, -0.6f, 0.4f, 0, 1};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);

    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    SDL_GL_SwapWindow(window.window);
    glFinish();
    std::printf("first frame: %.3f ms\n", Reference::MillisecondsSinceLaunch(started));
    return 0;
}
