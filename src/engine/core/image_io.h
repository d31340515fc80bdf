#pragma once
// PNG files to and from RGBA8 textures (rows from the top).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Engine {

// What a decoded picture may cost. A PNG header names any size up to 2^31
// on a side in a few bytes, so the size is checked before anything is
// allocated; the defaults are far above any picture the game draws.
struct PictureLimits {
    std::uint32_t maxSide = 4096;                  // pixels, either side
    std::size_t maxBytes = std::size_t{64} << 20;  // of decoded RGBA8
};

// Any PNG colour type becomes RGBA8. Null, with `error` set, on failure,
// and for a picture beyond `limits` (before any pixel is decoded).
std::shared_ptr<Texture> LoadPng(const std::string& path, std::string* error = nullptr,
                                 const PictureLimits& limits = {});
// The picture at `path`: the pixels the front end was handed for it when
// it has them (TakeArrivedPicture: the page's browser decodes the later
// pictures), else the PNG file. Either is held to `limits`.
std::shared_ptr<Texture> LoadPicture(const std::string& path, std::string* error = nullptr,
                                     const PictureLimits& limits = {});
// The same from bytes in memory; `name` is only for the error.
std::shared_ptr<Texture> DecodePng(const void* bytes, std::size_t size, const std::string& name,
                                   std::string* error = nullptr, const PictureLimits& limits = {});

// Bytes of a width x height RGBA8 picture, or 0 when either side is 0 or
// the picture is beyond `limits` (computed without overflow).
std::size_t PictureBytes(std::uint64_t width, std::uint64_t height,
                         const PictureLimits& limits = {});

bool SavePng(const std::string& path, const Texture& image, std::string* error = nullptr);

// The size a PNG file's header gives, without decoding anything (a file
// may be only its header: the page's pictures before they arrive).
bool PngSize(const std::string& path, std::uint32_t& width, std::uint32_t& height,
             std::string* error = nullptr);

}  // namespace Engine
