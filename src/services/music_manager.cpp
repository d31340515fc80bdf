/*
 * Checks each frame whether the audio source has gone silent and, if so, starts a randomly picked
 * clip on it.
 */
#include "services/music_manager.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void MusicManager::OnStart() { audioSource = GetGameObject().GetComponent<Engine::AudioSource>(); }

void MusicManager::OnFrame() {
    if (audioSource && !audioSource->IsPlaying()) PlayRandom();
}

void MusicManager::PlayRandom() {
    // Range(0, 0) is 0, which would index past an empty list.
    if (audioClips.empty() || !audioSource) return;
    // The previous pick isn't excluded, so the same track can play twice in a row.
    const int index = GetRuntime().random.Range(0, static_cast<int>(audioClips.size()));
    audioSource->clip = audioClips[static_cast<size_t>(index)];
    audioSource->Play();
}

void MusicManager::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("audioClips", audioClips);
    visitor("audioSource", audioSource);
}

}  // namespace Kelvaro
