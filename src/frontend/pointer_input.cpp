/*
 * Reduces SDL mouse and finger events to the down, move and up events of one pointer, or to
 * nothing. finger_ and mouseHeld_ record who holds the pointer, and Translate lets neither start
 * while the other holds it, so events must arrive in SDL's order.
 */
#include "frontend/pointer_input.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace Frontend {
namespace {

Engine::InputEvent Make(Engine::InputEvent::Type type, float x, float y) {
    Engine::InputEvent result;
    result.type = type;
    result.position = {x, y};
    return result;
}

}  // namespace

std::optional<Engine::InputEvent> PointerTranslator::Translate(const SDL_Event& event) {
    using Type = Engine::InputEvent::Type;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return std::nullopt;
            if (finger_) return std::nullopt;  // a finger owns the pointer
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Drops a release whose press was ignored while a finger held the pointer, so downs
            // and ups stay paired.
            if (down == mouseHeld_) return std::nullopt;
            mouseHeld_ = down;
            return Make(down ? Type::PointerDown : Type::PointerUp,
                        static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || finger_) return std::nullopt;
            // Motion passes without a button held, so hovering is reported too.
            return Make(Type::PointerMove, static_cast<float>(event.motion.x),
                        static_cast<float>(event.motion.y));
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const std::int64_t id = event.tfinger.fingerId;
            // With a width of 540, a finger at 0.5 lands at 270.
            const float x = event.tfinger.x * width_;
            const float y = event.tfinger.y * height_;
            if (event.type == SDL_FINGERDOWN) {
                if (finger_ || mouseHeld_) return std::nullopt;
                finger_ = id;
                return Make(Type::PointerDown, x, y);
            }
            // Other fingers are ignored, even after the first lifts, until they touch down anew.
            if (!finger_ || *finger_ != id) return std::nullopt;
            if (event.type == SDL_FINGERUP) {
                finger_.reset();
                return Make(Type::PointerUp, x, y);
            }
            return Make(Type::PointerMove, x, y);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace Frontend
