// The synthesised sound effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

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
        EXPECT_LT(clip->LengthSeconds(), 2.2f);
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

// The clips a start registers make their samples when first played: until
// then their length must already be the synthesiser's, for "is playing",
// and what they make must be the very same sound.
TEST(Sounds, AClipMadeOnFirstPlayIsTheSameSoundAndLength) {
    for (const char* name : Scenes::kSoundNames) {
        SCOPED_TRACE(name);
        const auto made = Scenes::MakeSound(name);
        const auto deferred = Scenes::DeferredSound(name);
        ASSERT_NE(deferred, nullptr);
        EXPECT_EQ(deferred->name, name);
        EXPECT_TRUE(deferred->samples.empty());
        EXPECT_EQ(deferred->unloadedLength, static_cast<std::int64_t>(made->samples.size()));
        EXPECT_EQ(deferred->LengthSeconds(), made->LengthSeconds());
        const auto copy =
            std::make_shared<Engine::AudioClip>(*deferred);  // as each runtime takes one
        EXPECT_EQ(deferred->MakeSamplesIfDeferred(), "");
        EXPECT_EQ(copy->MakeSamplesIfDeferred(), "");
        EXPECT_EQ(deferred->samples, made->samples);
        EXPECT_EQ(copy->samples, made->samples);
        EXPECT_EQ(deferred->unloadedLength, -1);
    }
    EXPECT_EQ(Scenes::DeferredSound("nothing"), nullptr);
}

float Loudness(const Engine::AudioClip& clip, double from, double seconds) {
    const auto first = static_cast<size_t>(std::max(0.0, from) * clip.sampleRate);
    const auto count = static_cast<size_t>(seconds * clip.sampleRate);
    double sum = 0;
    for (size_t i = first; i < first + count && i < clip.samples.size(); ++i)
        sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

// The star sound starts as the first star shows; each star's chime must
// strike as that star lands, and no chime where no star is.
TEST(Sounds, StarChimesStrikeAsEachStarLands) {
    const char* names[] = {"oneStar", "twoStar", "threeStar"};
    for (int count = 1; count <= 3; ++count) {
        SCOPED_TRACE(names[count - 1]);
        const auto clip = Scenes::MakeSound(names[count - 1]);
        ASSERT_NE(clip, nullptr);
        for (int star = 0; star < 3; ++star) {
            const double lands = star * Scenes::kStarChimeSeconds + Scenes::kStarLandsSeconds;
            const float before = Loudness(*clip, lands - 0.04, 0.03);
            const float after = Loudness(*clip, lands + 0.005, 0.03);
            if (star < count) {
                EXPECT_GT(after, 1.8f * before + 0.01f) << "star " << star;
            } else {
                EXPECT_LT(after, 1.3f * before + 0.005f) << "star " << star;
            }
        }
    }
}

}  // namespace
