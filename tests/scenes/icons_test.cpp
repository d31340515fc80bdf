// The drawn icons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/core/image_io.h"
#include "scenes/icons.h"

namespace {

// Each icon is a shape with clear pixels around it, the same object each
// time; RINGFOLIO_TEST_SHOTS=DIR keeps them to look at.
TEST(Icons, EveryIconIsAShapeOnClearPixels) {
    for (const char* name : {"pause", "back", "play", "settings", "lock", "star", "restart", "coin",
                             "token", "starGold", "starSlot", "tokenSlot", "sparkle", "confetti"}) {
        SCOPED_TRACE(name);
        const auto icon = Scenes::Icon(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(Scenes::Icon(name), icon);
        ASSERT_TRUE(icon->Load());
        int clear = 0, solid = 0;
        for (size_t i = 3; i < icon->pixels.size(); i += 4) {
            clear += icon->pixels[i] == 0;
            solid += icon->pixels[i] == 255;
        }
        const int pixels = icon->width * icon->height;
        EXPECT_GT(clear, pixels / 5);
        EXPECT_GT(solid, pixels / 10);
        EXPECT_EQ(icon->pixels[3], 0) << "the corner is clear";
        if (const char* dir = std::getenv("RINGFOLIO_TEST_SHOTS")) {
            Engine::SavePng(std::string(dir) + "/icon_" + name + ".png", *icon);
        }
    }
    EXPECT_EQ(Scenes::Icon("nothing"), nullptr);
}

// Icons painted ahead (on a worker, as a start does for the main screen's)
// are the same pixels the first draw would paint, taken once: a later make
// paints again.
TEST(Icons, PaintedAheadIsWhatTheFirstDrawWouldPaint) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm build has no threads (the page paints no icons ahead)";
#endif
    for (const char* name : {"coin", "token"}) {
        SCOPED_TRACE(name);
        Engine::Texture own;
        ASSERT_TRUE(Scenes::Icon(name)->make(own));  // painted here
        std::thread worker([name] { Scenes::PaintAhead({name, "nothing"}); });
        Engine::Texture ahead, again;
        ASSERT_TRUE(Scenes::Icon(name)->make(ahead));  // waits for the worker if it must
        worker.join();
        ASSERT_TRUE(Scenes::Icon(name)->make(again));
        EXPECT_EQ(ahead.width, own.width);
        EXPECT_EQ(ahead.pixels, own.pixels);
        EXPECT_EQ(again.pixels, own.pixels);
    }
}

}  // namespace
