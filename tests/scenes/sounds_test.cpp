// The synthesised sound effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scenes/sounds.h"

namespace {

// Every effect exists, is short, peaks at the level that sits under the
// music, and starts and ends near silence so it never clicks.
TEST(Sounds, EveryEffectIsShortBalancedAndClickFree) {
    for (const char* name : Scenes::kSoundNames) {
        SCOPED_TRACE(name);
        const auto clip = Scenes::MakeSound(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->LengthSeconds(), 0.02f);
        EXPECT_LT(clip->LengthSeconds(), 1.5f);
        float peak = 0;
        for (float sample : clip->samples) {
            ASSERT_TRUE(std::isfinite(sample));
            peak = std::max(peak, std::abs(sample));
        }
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 0.36f);
        EXPECT_LT(std::abs(clip->samples.front()), 0.02f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.02f);
    }
    EXPECT_EQ(Scenes::MakeSound("nothing"), nullptr);
}

}  // namespace
