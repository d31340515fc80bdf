#pragma once
// Background music: whenever the source on the same object falls silent, a
// track picked at random from the list starts on it. Each scene that wants
// music carries its own, so the music starts afresh with every scene.

#include <memory>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/components.h"

namespace Kelvaro {

class MusicManager final : public Engine::ComponentOf<MusicManager, Engine::Behaviour> {
public:
    static const char* KindName() { return "MusicManager"; }

    // At least one (the content check refuses an empty list); with none,
    // nothing plays.
    std::vector<std::shared_ptr<Engine::AudioClip>> audioClips;
    Engine::Ref<Engine::AudioSource> audioSource;

    void OnStart() override;
    void OnFrame() override;
    void PlayRandom();

    void VisitFields(Engine::FieldVisitor& visitor) override;
};

}  // namespace Kelvaro
