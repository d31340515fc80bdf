/*
 * Builds a linked GL program from a vertex and a fragment source, going to disk first and to the
 * GLSL compiler only on a miss. BuildCachedProgram makes a key from the driver's strings and both
 * sources, and LoadBinary hands that key's stored binary to the driver. When that yields nothing,
 * CompileAndLink builds the program and SaveBinary stores it for a later run. Cache trouble stays
 * silent and costs a compile; only compile and link failures reach `error`. A GL context must be
 * current throughout.
 */
#include "frontend/program_cache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/safe_file.h"

namespace Frontend {
namespace {

#ifndef __EMSCRIPTEN__
constexpr char kMagic[4] = {'R', 'F', 'P', 'B'};
constexpr std::uint32_t kVersion = 1;
// 16 MiB. It bounds the key and the binary separately too, so header plus both lengths cannot wrap
// even a 32-bit size_t.
constexpr std::uint32_t kMostBytes = 16u << 20;
// A whole entry: header, key and binary. Checked before a byte is read, so
// an entry that is a huge file (or a symlink to /dev/zero) costs nothing.
constexpr std::size_t kMostFileBytes = kMostBytes;

// glGetString gives null on failure, and a std::string must not be built from null.
std::string GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// Below desktop GL 4.1 without the extension, the formats query itself would be a GL error, so the
// version is tested first. A driver may also know the call yet offer zero formats.
bool DriverGivesBinaries() {
    if (IsDesktopGl() && epoxy_gl_version() < 41 &&
        !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// Each program's file is named by a hash of its key; the key itself is in
// the file and compared whole.
std::string FileName(const std::string& key) {
    std::uint64_t hash = 1469598103934665603ull;
    // Unsigned bytes keep characters above 127 from sign-extending into the hash, which wraps
    // modulo 2^64. Two keys that share a name merely overwrite each other's file, since the stored
    // key is compared on load.
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    static const char* digits = "0123456789abcdef";
    std::string name(16, '0');
    // Filled from the last digit back, with leading zeros kept: a hash of 0x1f gives
    // 000000000000001f.bin.
    for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<size_t>(i)] = digits[hash & 15];
    return name + ".bin";
}

// Lowest byte first whatever the machine's order: 0x01020304 is written as 04 03 02 01.
void PutNumber(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that four bytes exist at `at`. Without the unsigned char cast a byte such
// as 0xFF could sign-extend and set all the higher bits.
std::uint32_t TakeNumber(const std::string& in, size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

// Returns 0 for every kind of miss, so the caller need not tell them apart; a nonzero program
// belongs to the caller.
GLuint LoadBinary(const std::filesystem::path& file, const std::string& key) {
    const std::optional<std::string> read = Engine::ReadOwnFile(file, kMostFileBytes);
    if (!read) return 0;
    const std::string& data = *read;
    constexpr size_t kHeader = 20;
    if (data.size() < kHeader || data.compare(0, 4, kMagic, 4) != 0 ||
        TakeNumber(data, 4) != kVersion)
        return 0;
    const std::uint32_t format = TakeNumber(data, 8), keyLength = TakeNumber(data, 12),
                        binaryLength = TakeNumber(data, 16);
    // The sizes must add up exactly: a 300-byte key and a 5000-byte binary need a file of 5320
    // bytes. This also keeps the pointer and length given to the driver inside `data`.
    if (keyLength > kMostBytes || binaryLength > kMostBytes || binaryLength == 0 ||
        data.size() != kHeader + std::size_t{keyLength} + binaryLength ||
        data.compare(kHeader, keyLength, key) != 0)
        return 0;
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, data.data() + kHeader + keyLength,
                    static_cast<GLsizei>(binaryLength));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A refused binary can leave GL errors behind. They are drained here, or SaveBinary's
    // glGetError check would see them and skip storing the replacement.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (linked == GL_TRUE) return program;
    glDeleteProgram(program);
    return 0;
}

void SaveBinary(GLuint program, const std::filesystem::path& dir, const std::filesystem::path& file,
                const std::string& key) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::uint32_t>(length) > kMostBytes) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    std::string out(kMagic, 4);
    PutNumber(out, kVersion);
    PutNumber(out, format);
    PutNumber(out, static_cast<std::uint32_t>(key.size()));
    PutNumber(out, static_cast<std::uint32_t>(written));
    out += key;
    out.append(binary.data(), static_cast<size_t>(written));
    // A binary within the limit can still pass it once header and key are added, and ReadOwnFile
    // is given this same limit.
    if (out.size() > kMostFileBytes) return;
    if (!Engine::CreatePrivateDirectories(dir).empty() || !Engine::FolderTrustProblem(dir).empty())
        return;
    // Written aside and renamed over, so a run starting meanwhile never
    // reads half a file.
    std::string ignored;
    // The process id keeps two runs from writing the same side file. A failed write is ignored
    // because the program is already usable.
    Engine::ReplaceFile(file, out, ignored,
                        file.string() + "." + std::to_string(::getpid()) + ".part");
}
#endif

// A shader's or a program's log: GL reads the two through parallel getters.
template <typename GetLength, typename GetLog>
std::string InfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the buffer non-empty and terminated even when GL reports a length of 0.
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    getLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum stage, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) {
            *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint CompileAndLink(const std::string& vertexSource, const std::string& fragmentSource,
                      bool retrievable, std::string* error) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0) return 0;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
#ifndef __EMSCRIPTEN__
    // The hint takes effect at the next link, so it must come before glLinkProgram.
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
    (void)retrievable;
#endif
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

std::filesystem::path DefaultProgramCacheDirectory() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / "ringfolio" / "programs";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "ringfolio" / "programs";
    return {};
#endif
}

CachedProgram BuildCachedProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::filesystem::path& dir, std::string* error) {
#ifdef __EMSCRIPTEN__
    (void)dir;
    return {CompileAndLink(vertexSource, fragmentSource, false, error), false};
#else
    // A folder another user owns or may write to could hold planted
    // entries: then every program is compiled, and nothing is kept.
    const bool cached =
        !dir.empty() && Engine::FolderTrustProblem(dir).empty() && DriverGivesBinaries();
    std::string key;
    std::filesystem::path file;
    if (cached) {
        // Driver strings are part of the key, so an entry from a driver that reports another
        // version is not matched.
        key = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) +
              "\n" + vertexSource + "\n" + fragmentSource;
        file = dir / FileName(key);
        if (const GLuint program = LoadBinary(file, key)) return {program, true};
    }
    const GLuint program = CompileAndLink(vertexSource, fragmentSource, cached, error);
    if (program && cached) SaveBinary(program, dir, file, key);
    return {program, false};
#endif
}

}  // namespace Frontend
