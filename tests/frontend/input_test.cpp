/*
 * Feeds hand-built SDL events to a PointerTranslator and checks the single pointer that comes out,
 * with no window or SDL start-up. Translate gives an empty result for events that must not reach
 * the game. The translator remembers what holds the pointer between calls, so the order of events
 * matters and each test starts with a fresh one.
 */
#include "frontend/pointer_input.h"

#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace Frontend {
namespace {

using Type = Engine::InputEvent::Type;

// SDL_Event is a union, so the fields must go into the member that the type selects. Passing
// SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.which = which;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.which = which;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// No window size is set, because mouse positions already arrive in pixels.
TEST(PointerTranslator, MouseBecomesThePointerInWindowPixels) {
    PointerTranslator pointer;
    auto down = pointer.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, Type::PointerDown);
    EXPECT_EQ(down->position, Engine::Vec2(10, 20));
    auto move = pointer.Translate(Mouse(SDL_MOUSEMOTION, 11, 21));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->type, Type::PointerMove);
    auto up = pointer.Translate(Mouse(SDL_MOUSEBUTTONUP, 12, 22));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->type, Type::PointerUp);
    // A second release, or a right click, is no pointer event.
    EXPECT_FALSE(pointer.Translate(Mouse(SDL_MOUSEBUTTONUP, 12, 22)));
    // The pointer is free by now, so only the button can be the reason for refusing this press.
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(pointer.Translate(right));
}

TEST(PointerTranslator, ATapCountsOnceThoughSdlAlsoSendsAMouseClick) {
    PointerTranslator pointer;
    pointer.SetWindowSize(500, 1000);
    int downs = 0, ups = 0;
    // One tap with the mouse copies in between. The finger maps to 0.5 * 500 = 250 and 0.25 * 1000
    // = 250, the same spot as the copies, so the counts below are what tell a doubled tap.
    for (const SDL_Event& event : {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),
                                   Mouse(SDL_MOUSEMOTION, 250, 250, SDL_TOUCH_MOUSEID),
                                   Mouse(SDL_MOUSEBUTTONDOWN, 250, 250, SDL_TOUCH_MOUSEID),
                                   Mouse(SDL_MOUSEBUTTONUP, 250, 250, SDL_TOUCH_MOUSEID),
                                   Finger(SDL_FINGERUP, 7, 0.5f, 0.25f)}) {
        if (auto input = pointer.Translate(event)) {
            downs += input->type == Type::PointerDown;
            ups += input->type == Type::PointerUp;
            EXPECT_EQ(input->position, Engine::Vec2(250, 250));
        }
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST(PointerTranslator, OnlyTheFirstFingerDrivesThePointer) {
    PointerTranslator pointer;
    pointer.SetWindowSize(100, 100);
    ASSERT_TRUE(pointer.Translate(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f)));
    // The second finger's press, drag and release are all dropped, and its release must not end
    // the first finger's hold.
    EXPECT_FALSE(pointer.Translate(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f)));
    EXPECT_FALSE(pointer.Translate(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f)));
    EXPECT_FALSE(pointer.Translate(Finger(SDL_FINGERUP, 2, 0.8f, 0.8f)));
    auto move = pointer.Translate(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.75f));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->position, Engine::Vec2(25, 75));
    // While a finger is down, a real mouse does not steal the pointer.
    EXPECT_FALSE(pointer.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5)));
    ASSERT_TRUE(pointer.Translate(Finger(SDL_FINGERUP, 1, 0.2f, 0.3f)));
    // Lifting the first finger freed the pointer, so the finger ignored before can now take it.
    auto next = pointer.Translate(Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, Type::PointerDown);
}

}  // namespace
}  // namespace Frontend
