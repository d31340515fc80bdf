/*
 * Builds shader programs, one-colour textures and the Engine::Vertex attribute layout; the GL
 * calls act on whichever context is current.
 */
#include "frontend/gl_util.h"

#include <cstddef>
#include <filesystem>

#include "frontend/program_cache.h"
#include "platform/engine/assets.h"

namespace Frontend {

// The #version line has to come before any other code in a shader, so the bodies passed to
// BuildProgram must not carry their own.
std::string ShaderHeader() {
    return IsDesktopGl() ? "#version 330 core\nprecision highp float;\n"
                         : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string* error) {
    const std::string header = ShaderHeader();
    static const std::filesystem::path cache = DefaultProgramCacheDirectory();
    return BuildCachedProgram(header + vertexBody, header + fragmentBody, cache, error).program;
}

// The caller owns the returned name, which is left bound to GL_TEXTURE_2D on the active unit.
GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    const unsigned char pixel[4] = {r, g, b, a};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// Bind the vertex array and its GL_ARRAY_BUFFER first: glVertexAttribPointer records the buffer
// bound at the call, and the pointers are byte offsets into it.
void SetVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Engine::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, uv)));
}

}  // namespace Frontend
