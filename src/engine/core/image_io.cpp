/*
 * Moves RGBA8 textures in and out of PNG form and holds decoded pictures to a size limit. A build
 * flag picks one of two sets of bodies for loading, decoding and saving: libpng's simplified API,
 * or stubs that only report an error. In the libpng build, file and memory reads differ only in
 * how they open the header, then share one finishing step that checks the size before allocating.
 * LoadPicture sits on top, preferring pixels already handed over to reading the file. Failures
 * come back as null or false, with the reason in the optional error string.
 */
#include "engine/core/image_io.h"

#include "engine/core/content_dir.h"

// On the page the browser decodes every picture (web/page.js hands the
// pixels over), so no PNG decoder or encoder goes into its download.
#ifndef RINGFOLIO_PICTURES_FROM_PAGE
#include <png.h>
#endif

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace Engine {
namespace {

// Callers may pass null when they don't want the reason. Nothing clears the string on success, so
// test the return value, not the text.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

#ifndef RINGFOLIO_PICTURES_FROM_PAGE

// Decodes an image whose header `begin` has read, within `limits`.
std::shared_ptr<Texture> FinishRead(png_image& image, const std::string& name, std::string* error,
                                    const PictureLimits& limits) {
    // Only the header has been read here, so an oversized picture is turned away before its pixel
    // buffer exists.
    const std::size_t bytes = PictureBytes(image.width, image.height, limits);
    if (bytes == 0) {
        // The shift rounds down to whole MiB: a limit of 1.5 MiB is reported as 1.
        SetError(error, name + ": a picture of " + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + " pixels is refused (at most " +
                            std::to_string(limits.maxSide) + " a side and " +
                            std::to_string(limits.maxBytes >> 20) + " MiB)");
        // A successful begin leaves libpng state attached to the image. Finishing the read
        // releases it, so leaving before that must free it here.
        png_image_free(&image);
        return nullptr;
    }
    // Asking for RGBA makes libpng convert other colour types to four bytes a pixel, which is what
    // the buffer size assumes.
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    texture->width = static_cast<int>(image.width);
    texture->height = static_cast<int>(image.height);
    texture->pixels.resize(bytes);
    // A row stride of 0 means tightly packed rows, top row first, filling exactly the bytes
    // reserved above.
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), 0, nullptr)) {
        SetError(error, name + ": " + image.message);
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}
#endif

}  // namespace

std::size_t PictureBytes(std::uint64_t width, std::uint64_t height, const PictureLimits& limits) {
    if (width == 0 || height == 0 || width > limits.maxSide || height > limits.maxSide) return 0;
    // Both sides are at most 2^32, so the product fits 64 bits; the four
    // bytes a pixel are checked against the limit by division.
    const std::uint64_t pixels = width * height;
    // With the default limits, 4096 x 4096 gives 16777216 pixels, exactly 64 MiB / 4, so it passes
    // and the result is 67108864.
    if (pixels > limits.maxBytes / 4) return 0;
    return static_cast<std::size_t>(pixels * 4);
}

bool PngSize(const std::string& path, std::uint32_t& width, std::uint32_t& height,
             std::string* error) {
    // 24 bytes reach just past the height: signature at 0, chunk length at 8, chunk type at 12,
    // width at 16, height at 20.
    std::array<unsigned char, 24> start{};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        SetError(error, path + ": cannot be opened");
        return false;
    }
    const size_t got = std::fread(start.data(), 1, start.size(), file);
    std::fclose(file);
    static constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (got != start.size() || std::memcmp(start.data(), kSignature, 8) != 0 ||
        std::memcmp(start.data() + 12, "IHDR", 4) != 0) {
        SetError(error, path + ": not a PNG file");
        return false;
    }
    // PNG stores numbers high byte first: 0, 0, 2, 128 gives 640. Widening each byte before
    // shifting keeps a top byte of 128 or more out of the sign bit.
    auto word = [&start](size_t at) {
        return std::uint32_t{start[at]} << 24 | std::uint32_t{start[at + 1]} << 16 |
               std::uint32_t{start[at + 2]} << 8 | std::uint32_t{start[at + 3]};
    };
    width = word(16);
    height = word(20);
    return true;
}

#ifdef RINGFOLIO_PICTURES_FROM_PAGE
std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error,
                                 const PictureLimits&) {
    SetError(error, path + ": the page reads pictures only through the browser");
    return nullptr;
}

std::shared_ptr<Texture> DecodePng(const void*, std::size_t, const std::string& name,
                                   std::string* error, const PictureLimits&) {
    SetError(error, name + ": the page reads pictures only through the browser");
    return nullptr;
}

bool SavePng(const std::string& path, const Texture&, std::string* error) {
    SetError(error, path + ": the page writes no picture files");
    return false;
}
#else

std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error,
                                 const PictureLimits& limits) {
    png_image image;
    // libpng expects a zeroed struct with its version set before any begin or write call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        SetError(error, path + ": " + image.message);
        return nullptr;
    }
    return FinishRead(image, path, error, limits);
}

std::shared_ptr<Texture> DecodePng(const void* bytes, std::size_t size, const std::string& name,
                                   std::string* error, const PictureLimits& limits) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        SetError(error, name + ": " + image.message);
        return nullptr;
    }
    return FinishRead(image, name, error, limits);
}

bool SavePng(const std::string& path, const Texture& texture, std::string* error) {
    // The writer trusts the dimensions and reads that many bytes, so the buffer must match them
    // exactly. Widening to size_t first keeps the product out of int.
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
#endif

std::shared_ptr<Texture> LoadPicture(const std::string& path, std::string* error,
                                     const PictureLimits& limits) {
    auto arrived = std::make_shared<Texture>();
    if (!TakeArrivedPicture(path, *arrived)) return LoadPng(path, error, limits);
    // Unusable pixels that did arrive are an error; the PNG file is not tried instead.
    if (arrived->width <= 0 || arrived->height <= 0 || !arrived->HasPixels() ||
        PictureBytes(static_cast<std::uint64_t>(arrived->width),
                     static_cast<std::uint64_t>(arrived->height), limits) == 0) {
        SetError(error, path + ": the pixels handed over have an unusable size");
        return nullptr;
    }
    arrived->name = path;
    return arrived;
}

}  // namespace Engine
