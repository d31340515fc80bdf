#pragma once
// Small GL helpers shared by the renderers. One shader source serves desktop
// GL 3.3 core and GLES 3.0: only the version line differs, and every float
// is highp (llvmpipe really drops precision for mediump).

#include "frontend/gl.h"

#include <string>

namespace Frontend {

// The version and precision header for the current context.
std::string ShaderHeader();

// Links a program from vertex and fragment bodies (without the header),
// through the program cache (frontend/program_cache.h) in its default
// folder. Returns 0 and sets `error` on failure.
GLuint BuildProgram(const char* vertexBody, const char* fragmentBody, std::string* error);

// Points attributes 0, 1 and 2 of the bound vertex array at the bound
// buffer's Engine::Vertex position, normal and uv.
void SetVertexLayout();

// A 1x1 texture of one colour, for draws without a texture.
GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

}  // namespace Frontend
