// The marks mesh covers only parts of the ring: every texel of every
// symbol texture that is not see-through must lie on it, or a mark would
// be cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/content.h"
#include "scenes/puzzle_scene.h"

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
    for (int index = 0; index < 2 * Scenes::kRingSymbolCount; ++index) {
        const int symbol = index % Scenes::kRingSymbolCount;
        const bool bold = index >= Scenes::kRingSymbolCount;
        const auto texture =
            runtime.assets.Find<Engine::Texture>(Scenes::RingSymbolsName(symbol, bold));
        ASSERT_TRUE(texture);
        ASSERT_TRUE(texture->Load());
        int visible = 0, outside = 0;
        for (int y = 0; y < texture->height; ++y) {
            for (int x = 0; x < texture->width; ++x) {
                if (texture->pixels[static_cast<size_t>((y * texture->width + x) * 4 + 3)] == 0)
                    continue;
                ++visible;
                // Rows are stored top first; v = 0 is the bottom.
                const float u = (x + 0.5f) / texture->width, v = 1 - (y + 0.5f) / texture->height;
                outside += covered(u, v) ? 0 : 1;
            }
        }
        EXPECT_GT(visible, 0);
        EXPECT_EQ(outside, 0) << texture->name;
    }
}

// Each shipped ring colour with its symbol, as a greyscale screen shows it:
// every pair of colours must differ by the shape of its symbol, whatever
// their greys, and each symbol's dark ink must stand 3:1 against the light
// edge round it.
double Luminance(double r, double g, double b) {
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

TEST(RingMarks, InGreyscaleEveryPairOfColoursIsToldApartByItsSymbol) {
    Engine::Runtime runtime;
    Scenes::RegisterContent(runtime);
    const auto colours = Scenes::PuzzleRingColors();
    ASSERT_EQ(colours.size(), static_cast<size_t>(Scenes::kRingSymbolCount));
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "high-contrast rings" : "rings");
        // Per colour: where its symbol's ink is, read from the greys of its
        // ring with the marks over it.
        std::vector<std::vector<bool>> ink;
        for (int symbol = 0; symbol < Scenes::kRingSymbolCount; ++symbol) {
            const auto texture =
                runtime.assets.Find<Engine::Texture>(Scenes::RingSymbolsName(symbol, bold));
            ASSERT_TRUE(texture && texture->Load());
            const Engine::Color ring = colours[static_cast<size_t>(symbol)];
            const double ringGrey = Luminance(ring.r, ring.g, ring.b);
            std::vector<bool> dark;
            double inkSum = 0, edgeSum = 0;
            int inkCount = 0, edgeCount = 0;
            for (size_t i = 0; i + 3 < texture->pixels.size(); i += 4) {
                const double alpha = texture->pixels[i + 3] / 255.0;
                const double mark = texture->pixels[i] / 255.0;
                const double markGrey = Luminance(mark, mark, mark);
                const double grey = ringGrey * (1 - alpha) + markGrey * alpha;
                const bool isInk = alpha > 0.9 && grey < 0.05;
                dark.push_back(isInk);
                if (isInk) inkSum += grey, ++inkCount;
                if (alpha > 0.9 && grey > 0.5) edgeSum += grey, ++edgeCount;
            }
            ASSERT_GT(inkCount, 0);
            ASSERT_GT(edgeCount, 0);
            const double contrast = (edgeSum / edgeCount + 0.05) / (inkSum / inkCount + 0.05);
            EXPECT_GE(contrast, 3.0) << "symbol " << symbol;
            ink.push_back(std::move(dark));
        }
        for (size_t a = 0; a < ink.size(); ++a) {
            for (size_t b = a + 1; b < ink.size(); ++b) {
                // The texels where one symbol has ink and the other none,
                // as a share of all the ink of the two.
                int both = 0, either = 0;
                for (size_t i = 0; i < ink[a].size(); ++i) {
                    both += ink[a][i] && ink[b][i] ? 1 : 0;
                    either += ink[a][i] || ink[b][i] ? 1 : 0;
                }
                const double differs = 1.0 - static_cast<double>(both) / either;
                EXPECT_GT(differs, 0.2) << "colours " << a << " and " << b << " share "
                                        << 100 * (1 - differs) << "% of their symbols' ink";
            }
        }
    }
}

}  // namespace
