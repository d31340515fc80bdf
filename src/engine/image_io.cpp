/*
 * Reads and writes PNG files through libpng's simplified API, with pixels as 8-bit RGBA in memory.
 * On failure both functions put the path and a reason in `error`, if the caller gave one.
 */
#include "engine/image_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace Engine {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error) {
    // libpng needs the struct zeroed and its version set before the first call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        SetError(error, path + ": " + image.message);
        return nullptr;
    }
    // Set after the header is read and before the size is taken, since PNG_IMAGE_SIZE depends on
    // it: 2 by 3 pixels need 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>();
    texture->name = path;
    texture->width = static_cast<int>(image.width);
    texture->height = static_cast<int>(image.height);
    texture->pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), 0, nullptr)) {
        SetError(error, path + ": " + image.message);
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

bool SavePng(const std::string& path, const Texture& texture, std::string* error) {
    // libpng gets no buffer length, so a short buffer would be read past its end. The cast makes
    // the product size_t, not int.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() != static_cast<size_t>(texture.width) * texture.height * 4) {
        SetError(error, path + ": image has no pixels or the wrong number of them");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width);
    image.height = static_cast<png_uint_32>(texture.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, texture.pixels.data(), 0, nullptr)) {
        SetError(error, path + ": " + image.message);
        return false;
    }
    return true;
}

}  // namespace Engine
