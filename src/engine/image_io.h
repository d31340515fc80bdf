#pragma once
// PNG files to and from RGBA8 textures (rows from the top).

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Engine {

// Any PNG colour type becomes RGBA8. Null, with `error` set, on failure.
std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error = nullptr);

bool SavePng(const std::string& path, const Texture& image, std::string* error = nullptr);

}  // namespace Engine
