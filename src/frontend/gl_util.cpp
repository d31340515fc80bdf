#include "frontend/gl_util.h"

#include <filesystem>

#include "frontend/program_cache.h"

namespace Frontend {

std::string ShaderHeader() {
    return IsDesktopGl() ? "#version 330 core\nprecision highp float;\n"
                         : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string* error) {
    const std::string header = ShaderHeader();
    static const std::filesystem::path cache = DefaultProgramCacheDirectory();
    return BuildCachedProgram(header + vertexBody, header + fragmentBody, cache, error).program;
}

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

}  // namespace Frontend
