// The marks mesh covers only parts of the ring: every texel of every
// symbol texture that is not see-through must lie on it, or a mark would
// be cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "scenes/content.h"

namespace {

TEST(RingMarks, EveryVisibleTexelOfEverySymbolLiesOnTheMarksMesh) {
    Engine::Runtime runtime;
    Scenes::RegisterContent(runtime);
    const auto mesh = runtime.assets.Find<Engine::Mesh>("ringMarks");
    ASSERT_TRUE(mesh);
    auto covered = [&](float u, float v) {
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
            for (size_t k = 0; k < 3; ++k) {
                const Engine::Vec2 uv = mesh->vertices[mesh->indices[i + k]].uv;
                u0 = std::min(u0, uv.x), u1 = std::max(u1, uv.x);
                v0 = std::min(v0, uv.y), v1 = std::max(v1, uv.y);
            }
            // Each quad's two triangles share its box.
            if (u >= u0 && u <= u1 && v >= v0 && v <= v1) return true;
        }
        return false;
    };
    for (int symbol = 0; symbol < 5; ++symbol) {
        const auto texture = runtime.assets.Find<Engine::Texture>("ringSymbols" + std::to_string(symbol));
        ASSERT_TRUE(texture);
        ASSERT_TRUE(texture->Load());
        int visible = 0, outside = 0;
        for (int y = 0; y < texture->height; ++y) {
            for (int x = 0; x < texture->width; ++x) {
                if (texture->pixels[static_cast<size_t>((y * texture->width + x) * 4 + 3)] == 0) continue;
                ++visible;
                // Rows are stored top first; v = 0 is the bottom.
                const float u = (x + 0.5f) / texture->width, v = 1 - (y + 0.5f) / texture->height;
                outside += covered(u, v) ? 0 : 1;
            }
        }
        EXPECT_GT(visible, 0);
        EXPECT_EQ(outside, 0) << "symbol " << symbol;
    }
}

}  // namespace
