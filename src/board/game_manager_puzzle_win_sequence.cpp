/*
 * Plays the win as one timed sequence: audioSource is muted, the win sound and a haptic buzz go
 * off, and after a pause the stars appear one at a time with their animations. numberOfStars picks
 * the branch and is read only after the pause.
 */
#include "board/game_manager_puzzle.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

namespace {

void PlaySound(const Engine::Ref<Engine::AudioSource>& source) {
    if (source) source->Play();
}

}  // namespace

Engine::Sequence GameManagerPuzzle::PlayWinSounds() {
    // The index and the reference are both checked, so a scene with fewer stars shows those it has
    // and the sequence goes on.
    auto show = [this](size_t star) {
        if (star < stars.size() && stars[star]) stars[star]->SetActive(true);
    };
    auto animate = [this](size_t controller, size_t state) {
        if (controller < animator.size() && animator[controller] && state < animState.size()) {
            animator[controller]->Play(animState[state]);
        }
    };

    if (audioSource) audioSource->mute = true;
    PlaySound(winSound);
    GetRuntime().Buzz(Engine::Runtime::HapticMoment::Win);
    co_await Engine::WaitSeconds{1.5};

    switch (numberOfStars) {
        case 3:
            PlaySound(threeStar);
            show(0);
            animate(0, 0);
            // The stars come half a second apart: about 1.5, 2.0 and 2.5 seconds after the
            // sequence began.
            co_await Engine::WaitSeconds{0.5};
            show(1);
            animate(3, 1);
            animate(1, 0);
            co_await Engine::WaitSeconds{0.5};
            show(2);
            animate(4, 2);
            animate(5, 3);
            animate(2, 0);
            break;
        case 2:
            PlaySound(twoStar);
            show(0);
            animate(0, 0);
            co_await Engine::WaitSeconds{0.5};
            show(1);
            animate(1, 0);
            animate(3, 1);
            break;
        case 1:
            PlaySound(oneStar);
            show(0);
            animate(0, 0);
            break;
        default:
            break;
    }
}

}  // namespace Kelvaro
