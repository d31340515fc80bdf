#pragma once
// Mouse and touch become one primary pointer for the engine. Only the first
// finger down counts until it lifts; SDL's mouse events synthesised from
// touches are dropped so a tap never counts twice.

#include <cstdint>
#include <optional>

#include "platform/engine/engine.h"

union SDL_Event;

namespace Frontend {

class PointerTranslator {
public:
    // Window size in the same pixels as mouse positions, for finger events
    // (which SDL reports normalised to 0..1).
    void SetWindowSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    std::optional<Engine::InputEvent> Translate(const SDL_Event& event);

private:
    int width_ = 540;
    int height_ = 960;
    bool mouseHeld_ = false;
    std::optional<std::int64_t> finger_;
};

}  // namespace Frontend
