/*
 * Checks what the front end makes or loads for itself: synthesised tones, the generated test
 * picture, PNG files and frame time summaries. The PNG tests write real files to the temporary
 * directory, with the process id in the name so that parallel runs don't collide, and read them
 * back through the engine's loader. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/frame_stats.h"
#include "engine/core/image_io.h"
#include "frontend/placeholders.h"

namespace Frontend {
namespace {

TEST(Tones, AreShortAudibleAndWithinFullScale) {
    for (Tone tone : {Tone::Lift, Tone::Drop, Tone::Win, Tone::Star, Tone::MusicLoop}) {
        SCOPED_TRACE(ToneName(tone));
        const auto clip = MakeTone(tone, 22050);
        EXPECT_EQ(clip->name, ToneName(tone));
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_GT(clip->LengthSeconds(), 0.1f);
        EXPECT_LE(clip->LengthSeconds(), 8.0f);
        float peak = 0;
        // The peak is taken over absolute values, so a swing to -0.8 counts as 0.8; near silence
        // fails the lower bound and samples beyond full scale fail the upper.
        for (float sample : clip->samples) peak = std::max(peak, std::abs(sample));
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
    }
}

TEST(TestPicture, EverySliceLooksDifferent) {
    const auto picture = MakeTestPicture(64, 96);
    ASSERT_EQ(picture->pixels.size(), 64u * 96 * 4);
    // Average colour of each third, from the top.
    std::set<std::tuple<int, int, int>> thirds;
    // The 96 rows split into three bands of 32, each holding 64 * 32 = 2048 pixels; alpha is left
    // out of the sums.
    for (int third = 0; third < 3; ++third) {
        long sum[3] = {0, 0, 0};
        for (int y = third * 32; y < (third + 1) * 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                for (int c = 0; c < 3; ++c) sum[c] += picture->pixels[(y * 64 + x) * 4 + c];
            }
        }
        // Dividing by 2048 gives the average, and by 8 a coarse step, so averages of 100 and 103
        // both become 12 and count as the same colour. Bands must differ by more than a slight
        // shade to give three set entries.
        thirds.insert({static_cast<int>(sum[0] / 2048 / 8), static_cast<int>(sum[1] / 2048 / 8),
                       static_cast<int>(sum[2] / 2048 / 8)});
    }
    EXPECT_EQ(thirds.size(), 3u);
}

TEST(Png, RoundTripsPixelsAndReportsBadFiles) {
    const auto picture = MakeTestPicture(20, 10);
    const auto path = std::filesystem::temp_directory_path() /
                      ("ringfolio_png_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(Engine::SavePng(path.string(), *picture, &error)) << error;
    const auto loaded = Engine::LoadPng(path.string(), &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->width, 20);
    EXPECT_EQ(loaded->height, 10);
    EXPECT_EQ(loaded->pixels, picture->pixels);

    // Overwrites the good file in place, so the path exists and only its content can make the load
    // fail.
    std::FILE* junk = std::fopen(path.string().c_str(), "wb");
    std::fputs("not a png", junk);
    std::fclose(junk);
    EXPECT_FALSE(Engine::LoadPng(path.string(), &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);

    Engine::Texture empty;
    EXPECT_FALSE(Engine::SavePng(path.string(), empty, &error));
}

// The web page packs its pictures as palette PNGs, some entries partly
// transparent; the loader must hand out the same RGBA as a full-colour file.
TEST(Png, ExpandsAPaletteWithTransparencyToRgba) {
    // Three RGBA entries: opaque red, half-transparent green and a fully transparent colour whose
    // 10, 20, 30 must still come through.
    const std::uint8_t palette[3 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 10, 20, 30, 0};
    const std::uint8_t indices[3 * 2] = {0, 1, 2, 2, 1, 0};
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = 3;
    const auto path = std::filesystem::temp_directory_path() /
                      ("ringfolio_palette_" + std::to_string(getpid()) + ".png");
    // The first 0 writes the samples without conversion to 8 bits, the second takes the rows as
    // tightly packed.
    ASSERT_TRUE(png_image_write_to_file(&image, path.string().c_str(), 0, indices, 0, palette))
        << image.message;

    std::string error;
    const auto loaded = Engine::LoadPng(path.string(), &error);
    // Removed before the assertions, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->width, 3);
    ASSERT_EQ(loaded->height, 2);
    std::vector<std::uint8_t> expected;
    for (const std::uint8_t index : indices)
        expected.insert(expected.end(), palette + 4 * index, palette + 4 * index + 4);
    EXPECT_EQ(loaded->pixels, expected);
}

TEST(FrameStats, NearestRankMedianAndP99) {
    EXPECT_EQ(Summarise({}).median, 0);
    const TimeSummary one = Summarise({3});
    EXPECT_EQ(one.median, 3);
    EXPECT_EQ(one.p99, 3);
    std::vector<double> hundred;
    // Pushed in descending order, so a summary that forgot to sort would swap low and high ranks.
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    const TimeSummary summary = Summarise(hundred);
    EXPECT_EQ(summary.median, 50);
    EXPECT_EQ(summary.p99, 99);

    // With room for three, adding 3 pushes out the 100; had it stayed, p99 would be 100.
    RollingTimes rolling(3);
    for (double value : {100.0, 1.0, 2.0, 3.0}) rolling.Add(value);
    EXPECT_EQ(rolling.Summary().p99, 3);
}

}  // namespace
}  // namespace Frontend
