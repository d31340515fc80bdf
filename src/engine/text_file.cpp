/*
 * Reads a whole file into a string in binary mode, so line endings and zero bytes come back
 * exactly as stored.
 */
#include "engine/text_file.h"

#include <fstream>
#include <sstream>

namespace Engine {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace Engine
