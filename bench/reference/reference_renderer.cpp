// The frame-time reference: the least a renderer can do to put a ring board
// (wall picture, shelf, five towers, nine rings with picture bands, one
// light) or a menu (a background and a column of panels) on the window.
// Straight to the window's framebuffer, no multisampling, one program, the
// draw list built once. Usage:
//   reference_renderer [--menu] [--frames N] [--rings N] [--panels N] [--gles]
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/meshes.h"
#include "platform/engine/math.h"
#include "reference_common.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds no #version line, because main puts one in front; that lets the same text compile for
// desktop GL and for GLES. Locations 0, 1 and 2 must stay in step with the attribute numbers that
// Upload sets.
const char* kVertex = R"(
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

// The same light as the game's: diffuse, ambient and a small highlight.
const char* kFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    if (uUnlit != 0) { fragColor = base; return; }
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 40.0) * 0.3;
    vec3 lit = base.rgb * (vec3(0.35) + vec3(diffuse)) + vec3(specular * step(0.0, diffuse));
    fragColor = vec4(lit, base.a);
}
)";

// Prints the driver's log on stderr when the source does not compile; the shader's name is
// returned in either case.
GLuint Compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "reference_renderer: shader: %s\n", log);
    }
    return shader;
}

// Plain GL names with no destructor, so copies are cheap and many draws can share one upload. The
// vertex array remembers the index buffer and the attribute layout, which leaves the index count
// as the only other thing a draw call needs.
struct GpuMesh {
    GLuint vao = 0;
    GLsizei count = 0;
};

// Packs a mesh into one vertex array. The array has to be bound before the index buffer and the
// attributes are set, since it records both. The two buffer names are local and go no further;
// later code reaches the buffers through the vertex array.
GpuMesh Upload(const Engine::Mesh& mesh) {
    GpuMesh result;
    GLuint buffers[2];
    glGenVertexArrays(1, &result.vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(result.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Engine::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Engine::Vertex));
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer must still be bound here.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, uv)));
    // Counts indices, not vertices or triangles. They are 32 bits wide, which is why main draws
    // with GL_UNSIGNED_INT.
    result.count = static_cast<GLsizei>(mesh.indices.size());
    return result;
}

// Makes either a patterned picture or a plain white texture. White multiplied by uColor is just
// uColor, so untextured meshes can use the same program as textured ones.
GLuint Texture(int width, int height, bool picture) {
    // Starting from 255 also sets the picture's alpha, as the loop below writes only three of the
    // four bytes.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
    if (picture) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                // Red rises from left to right and green from row to row: at x 256 of 512 red is
                // 256 * 255 / 512 = 127. Blue alternates between 80 and 200 in squares of 32
                // texels.
                p[0] = static_cast<unsigned char>(x * 255 / width);
                p[1] = static_cast<unsigned char>(y * 255 / height);
                p[2] = static_cast<unsigned char>(((x / 32 + y / 32) % 2) * 120 + 80);
            }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, picture ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, picture ? GL_LINEAR : GL_NEAREST);
    // Must follow glTexImage2D, as the smaller levels are built from level 0. Without them the
    // mipmapped filter would leave the picture incomplete, and it would sample as black.
    if (picture) glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

// Everything that changes between two draw calls. The list is drawn in order, which matters for
// blended entries: they mix with what is already on the window.
struct Draw {
    GpuMesh mesh;
    GLuint texture;
    glm::mat4 model;
    glm::vec4 color;
    bool unlit;
    bool blend;
};

// The scale applies first, about the mesh's own origin, so the position is not scaled with it.
glm::mat4 At(const glm::vec3& position, const glm::vec3& scale = glm::vec3(1)) {
    return glm::scale(glm::translate(glm::mat4(1), position), scale);
}

// Uploads each mesh once and lets the entries share it. The list has 7 fixed entries and 2 for
// each ring, so 9 rings give 25 draws. None of them blends, so the depth test settles what covers
// what.
std::vector<Draw> BoardDraws(GLuint picture, GLuint white, int rings) {
    std::vector<Draw> draws;
    const GpuMesh quad = Upload(*Engine::MakeQuad());
    const GpuMesh box = Upload(*Engine::MakeBox());
    const GpuMesh tower = Upload(*Engine::MakeTower());
    const Engine::RingShape shape;
    const GpuMesh ring = Upload(*Engine::MakeRing(shape));
    // One band mesh for each third of the picture; a ring picks its slice by its number modulo 3.
    GpuMesh bands[3];
    for (int slice = 0; slice < 3; ++slice) bands[slice] = Upload(*Engine::MakeRingBand(shape, slice, 3));
    draws.push_back({quad, picture, At({0, 5.7f, 3.2f}, {2.6f, 2.6f, 1}), glm::vec4(1), true, false});
    draws.push_back({box, white, At({0, 1.275f, 1.3f}, {2.9f, 2.55f, 1.4f}), {0.72f, 0.70f, 0.66f, 1}, false, false});
    // Three towers stand at y 0 and two at y 2.55, which is the shelf's height: its box is centred
    // at half of that, 1.275.
    const glm::vec3 bases[5] = {{-1.3f, 0, 0}, {0, 0, 0}, {1.3f, 0, 0}, {0.68f, 2.55f, 1.3f}, {-0.68f, 2.55f, 1.3f}};
    for (const glm::vec3& base : bases)
        draws.push_back({tower, white, At(base), {0.55f, 0.42f, 0.30f, 1}, false, false});
    const glm::vec4 colors[3] = {{0.835f, 0.369f, 0, 1}, {0.337f, 0.706f, 0.914f, 1}, {0.941f, 0.894f, 0.259f, 1}};
    // Spread over the towers from the bottom up, as a deal leaves them.
    for (int placed = 0; placed < rings; ++placed) {
        {
            // Rings go round the five towers before a second row starts. Ring 7 lands on tower 2
            // in row 1, at a height of 0.3 + 0.4 = 0.7 above the tower's base.
            const int towerIndex = placed % 5, row = placed / 5;
            const glm::mat4 model = At(bases[towerIndex] + glm::vec3(0, 0.3f + 0.4f * row, 0), {1, 1.44f, 1});
            draws.push_back({ring, white, model, colors[placed % 3], false, false});
            // Shares the ring's matrix so that the band stays on its ring; the white colour leaves
            // the picture's own colours as they are.
            draws.push_back({bands[placed % 3], picture, model, glm::vec4(1), false, false});
        }
    }
    return draws;
}

// The menu: a picture behind everything and a column of see-through panels,
// drawn unlit in screen space.
std::vector<Draw> MenuDraws(GLuint picture, GLuint white, int panels) {
    std::vector<Draw> draws;
    const GpuMesh quad = Upload(*Engine::MakeQuad());
    // The menu's view-projection is the identity, so these units are clip space, which is 2 wide
    // and 2 high. The negative height turns the picture over vertically.
    draws.push_back({quad, picture, At({0, 0, 0}, {2, -2, 1}), glm::vec4(1), true, false});
    for (int i = 0; i < panels; ++i) {
        // Spaces the panels evenly from 0.85 down to -0.85; 16 panels sit 1.7 / 15, about 0.113,
        // apart. The lower bound of 1 avoids a division by zero when there is a single panel,
        // which then sits at 0.85.
        const float y = 0.85f - 1.7f * static_cast<float>(i) / std::max(1, panels - 1);
        draws.push_back({quad, white, At({0, y, 0}, {1.4f, 0.08f, 1}), {0.2f, 0.3f, 0.5f, 0.8f}, true, true});
    }
    return draws;
}

// Takes a copy because sorting reorders the values. With an even count it returns the upper of the
// two middle values: index 150 of 300. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// Sets up the window, the program, the textures and the draw list once, then times the frames
// alone. Exit code 2 means bad arguments and 1 means no window.
int main(int argc, char** argv) {
    bool menu = false, gles = false;
    int frames = 300, panels = 16, rings = 9;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with a value needs another argument after it, so a trailing "--frames" ends in
        // the usage text. atoi reads a word that is no number as 0, which the limits turn into 1
        // frame, 0 rings or 0 panels.
        if (arg == "--menu") menu = true;
        else if (arg == "--gles") gles = true;
        else if (arg == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rings" && i + 1 < argc) rings = std::clamp(std::atoi(argv[++i]), 0, 40);
        else if (arg == "--panels" && i + 1 < argc) panels = std::max(0, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: reference_renderer [--menu] [--frames N] [--rings N] [--panels N] [--gles]\n");
            return 2;
        }
    }
    Reference::Window window;
    if (!window.Open(gles)) {
        std::fprintf(stderr, "reference_renderer: no window: %s\n", SDL_GetError());
        return 1;
    }
    // Follows what the opened window reports rather than the --gles flag. GLES fragment shaders
    // have no default float precision, hence the extra line.
    const std::string header = window.Gles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, header + kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, header + kFragment));
    glLinkProgram(program);
    // glUniform calls write to the program in use, so this has to come before all of them.
    glUseProgram(program);
    const GLint uModel = glGetUniformLocation(program, "uModel");
    const GLint uViewProjection = glGetUniformLocation(program, "uViewProjection");
    const GLint uNormalMatrix = glGetUniformLocation(program, "uNormalMatrix");
    const GLint uColor = glGetUniformLocation(program, "uColor");
    const GLint uUnlit = glGetUniformLocation(program, "uUnlit");
    // Unit 0 is the active unit by default, and the loop's glBindTexture calls bind there.
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);

    const GLuint picture = Texture(512, 512, true);
    const GLuint white = Texture(1, 1, false);
    const std::vector<Draw> draws = menu ? MenuDraws(picture, white, panels) : BoardDraws(picture, white, rings);

    int width = 0, height = 0;
    window.Size(width, height);
    const glm::vec3 eye(0, 2.6f, -7.2f);
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(Engine::AngleAxis(4, {1, 0, 0}));
    // glm's projection looks down negative z, while this camera looks along positive z, from -7.2
    // towards the board. The flip turns a point 5 units ahead from z 5 into the -5 that the
    // projection expects.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), static_cast<float>(width) / height, 0.1f, 200.0f) *
                                 glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    const glm::mat4 viewProjection = menu ? glm::mat4(1) : projection * glm::inverse(cameraToWorld);
    glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The direction in which the light travels; the shader negates it to point back at the light.
    // It has unit length so that the dot product there is a cosine.
    const glm::vec3 light = glm::normalize(Engine::QuatFromEuler({40, 20, 0}) * glm::vec3(0, 0, 1));
    glUniform3f(glGetUniformLocation(program, "uLightDirection"), light.x, light.y, light.z);
    glUniform3f(glGetUniformLocation(program, "uCameraPosition"), eye.x, eye.y, eye.z);

    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        window.Pump();
        glViewport(0, 0, width, height);
        glClearColor(0.93f, 0.92f, 0.89f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The menu's quads all lie at the same depth, so GL's default less-than test would reject
        // the panels over the background. With the test off, list order decides.
        if (menu) glDisable(GL_DEPTH_TEST);
        else glEnable(GL_DEPTH_TEST);
        for (const Draw& draw : draws) {
            // Blending is set for every draw, so no entry inherits it from the one before, nor the
            // first from the last frame.
            if (draw.blend) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(draw.model));
            // The inverse transpose keeps normals at right angles to a surface under uneven scale.
            // A ring stretched by 1.44 in y has the y of its normals divided by 1.44; the shader
            // then restores their length.
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(draw.model)));
            glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
            glUniform4fv(uColor, 1, glm::value_ptr(draw.color));
            glUniform1i(uUnlit, draw.unlit ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            glBindVertexArray(draw.mesh.vao);
            // The null pointer is a byte offset of 0 into the index buffer that the vertex array
            // recorded.
            glDrawElements(GL_TRIANGLES, draw.mesh.count, GL_UNSIGNED_INT, nullptr);
        }
        SDL_GL_SwapWindow(window.window);
        // Waits until the GPU has finished, so the sample covers the drawing itself and not just
        // the queuing of commands.
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("reference %s: %d frames at %dx%d, %zu draws\n", menu ? "menu" : "board", frames, width,
                height, draws.size());
    // A few slow frames, such as the first ones, hardly move a median, while they would pull up a
    // mean.
    std::printf("frame median: %.3f ms\n", Median(times));
    return 0;
}
