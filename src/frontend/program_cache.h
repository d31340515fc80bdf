#pragma once
// Linked shader programs kept between runs. Where the driver hands a linked
// program back as a binary, the next run loads it from there instead of
// compiling: on Mesa's software rasteriser the GLSL compiler's first use
// alone is a good part of a start-up. A file the driver turns down (another
// driver or version) is compiled again and replaced; trouble with the
// folder only costs the compile.
//
// A file is "RFPB", the format version (1), the driver's binary format, the
// key's length and the binary's length (five little-endian 32-bit numbers),
// then the key (the driver's vendor, renderer and version strings and both
// sources, which must match exactly) and the binary. Anything else, or a
// size that does not add up, is ignored.

#include "frontend/gl.h"

#include <filesystem>
#include <string>

namespace Frontend {

// $XDG_CACHE_HOME/ringfolio/programs, else $HOME/.cache/ringfolio/programs
// (relative values ignored); empty when there is no home, or on the web
// page, which has no program binaries.
std::filesystem::path DefaultProgramCacheDirectory();

struct CachedProgram {
    GLuint program = 0;   // 0 when it failed to compile or link
    bool loaded = false;  // taken from the folder, not compiled
};

// BuildProgram's program, through the cache folder `dir` (none when empty).
CachedProgram BuildCachedProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::filesystem::path& dir, std::string* error);

}  // namespace Frontend
