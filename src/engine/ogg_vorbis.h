#pragma once
// Decoding Ogg Vorbis files into audio clips (mono: channels are averaged).

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Engine {

// The clip, or null with `problem` saying why the file cannot be used.
// With `samples` false only the length is read (AudioClip::unloadedLength).
std::shared_ptr<AudioClip> DecodeOggVorbis(const std::filesystem::path& file, std::string& problem,
                                           bool samples = true);

}  // namespace Engine
