#pragma once
// Stand-in content made by code until real art and sound arrive: short
// synthesised sound effects, a music loop and a test picture.

#include <memory>
#include <string>

#include "platform/engine/assets.h"

namespace Engine {
class AssetLibrary;
}

namespace Frontend {

enum class Tone { Lift, Drop, Win, Star, MusicLoop };

// Names under which AddPlaceholders registers the clips and the picture.
const char* ToneName(Tone tone);
inline constexpr const char* kTestPictureName = "TestPicture";

std::shared_ptr<Engine::AudioClip> MakeTone(Tone tone, int sampleRate = 44100);

// A landscape that reads differently in every horizontal slice and is not
// mirror-symmetric, so wrongly stacked or turned rings show.
std::shared_ptr<Engine::Texture> MakeTestPicture(int width = 512, int height = 512);

// Adds every tone and the test picture to the library, under their names.
void AddPlaceholders(Engine::AssetLibrary& library);

}  // namespace Frontend
