#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/content_dir.h"
#include "engine/core/image_io.h"
#include "scenes/chapter_art.h"
#include "scenes/pictures.h"

namespace Scenes {
namespace {

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian(Crc(type + data));
}

// A PNG of a few dozen bytes whose header claims any size: 8-bit RGBA,
// with a scrap of pixel data that never decodes.
std::string ClaimedPng(std::uint32_t width, std::uint32_t height) {
    const std::string header =
        BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", "x") +
           Chunk("IEND", "");
}

TEST(PictureLimits, RefusesAClaimedSizeBeforeAllocating) {
    struct Case {
        std::uint32_t width, height;
        bool refused;
    };
    const Case cases[] = {
        {1000000, 1000000, true},  // 4e12 bytes; 32-bit arithmetic wraps it to 1.46 GB
        {30000, 20000, true},      // 2.4 GB; an int pixel offset overflows
        {4097, 1, true},
        {1, 4097, true},
        {4096, 4096, false},  // exactly 64 MiB: allowed, then fails on its pixels
        {3, 2, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.width) + " x " + std::to_string(each.height));
        const std::string png = ClaimedPng(each.width, each.height);
        std::string error;
        EXPECT_FALSE(Engine::DecodePng(png.data(), png.size(), "card.png", &error));
        EXPECT_EQ(error.find("is refused") != std::string::npos, each.refused) << error;
        EXPECT_EQ(error.rfind("card.png: ", 0), 0u) << error;
    }
}

TEST(PictureLimits, SizesInBytesWithoutOverflow) {
    EXPECT_EQ(Engine::PictureBytes(4096, 4096), size_t{64} << 20);
    EXPECT_EQ(Engine::PictureBytes(0, 10), 0u);
    EXPECT_EQ(Engine::PictureBytes(8192, 2048), 0u);  // each side fits, the bytes do not
    const Engine::PictureLimits wide{0xffffffffu, SIZE_MAX};
    EXPECT_EQ(Engine::PictureBytes(0xffffffffu, 0xffffffffu, wide), 0u);
    // 16 GiB: a size_t of 64 bits holds it, one of 32 (wasm) refuses it.
    EXPECT_EQ(static_cast<std::uint64_t>(Engine::PictureBytes(65536, 65536, wide)),
              sizeof(size_t) >= 8 ? std::uint64_t{1} << 34 : 0);
}

TEST(ChapterArt, AHugeCardDrawsTheGeneratedPictureAndSaysWhyOnce) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("ringfolio_art_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Huge");
    std::ofstream(folder / "Huge" / "card.png", std::ios::binary) << ClaimedPng(30000, 20000);

    Engine::Texture drawn;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MakeDrawnPicture("Huge", PictureKind::ChapterCard, 0, drawn, folder));
    EXPECT_FALSE(MakeDrawnPicture("Huge", PictureKind::ChapterCardLocked, 0, drawn, folder));
    const std::string said = testing::internal::GetCapturedStderr();
#ifndef __EMSCRIPTEN__  // stderr cannot be captured under node
    EXPECT_NE(said.find("card.png: a picture of 30000 x 20000 pixels is refused"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
#endif

    auto card = ChapterPicture("Huge", PictureKind::ChapterCard, 0, folder);
    ASSERT_TRUE(card->Load());
    EXPECT_LE(card->width, 4096);
    EXPECT_TRUE(card->HasPixels());
    std::filesystem::remove_all(folder);
}

TEST(PngSize, ReadsTheHeaderAloneAndRefusesWhatIsNotOne) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("ringfolio_size_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string header = ClaimedPng(768, 675);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"whole.png", header, true},
        {"header.png", header.substr(0, 41), true},  // what the page writes before it arrives
        {"short.png", header.substr(0, 20), false},
        {"webp.png", std::string("RIFF\x10\0\0\0WEBPVP8L", 16) + std::string(20, '\0'), false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::ofstream(folder / each.name, std::ios::binary) << each.bytes;
        std::uint32_t width = 0, height = 0;
        std::string error;
        EXPECT_EQ(Engine::PngSize((folder / each.name).string(), width, height, &error), each.read)
            << error;
        if (each.read) {
            EXPECT_EQ(width, 768u);
            EXPECT_EQ(height, 675u);
        }
    }
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE(Engine::PngSize((folder / "none.png").string(), width, height));
    std::filesystem::remove_all(folder);
}

// The page's browser decodes the pictures and hands their pixels over: a
// picture still on its way is never stood in for by the generated one, the
// handed pixels are what is drawn (and what the locked look is made of), and
// handed pixels of an unusable size are refused like a bad file.
TEST(ChapterArt, PixelsHandedOverAreDrawnAndAPictureOnItsWayIsNeverStoodIn) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("ringfolio_handed_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Handed");
    // Only the header is there, as on the page.
    for (const char* name : {"00.png", "01.png"})
        std::ofstream(folder / "Handed" / name, std::ios::binary) << ClaimedPng(8, 8).substr(0, 41);
    const std::string first = (folder / "Handed" / "00.png").string();
    const std::string second = (folder / "Handed" / "01.png").string();
    std::map<std::string, bool> arriving{{first, true}, {second, false}};
    std::map<std::string, Engine::Texture> handed;
    Engine::SetContentArrival(
        [&](const std::string& path) { return arriving.count(path) != 0 && arriving[path]; },
        [&](const std::string& path, Engine::Texture& into) {
            auto found = handed.find(path);
            if (found == handed.end()) return false;
            into = found->second;
            return true;
        });

    auto level = ChapterPicture("Handed", PictureKind::Level, 0, folder);
    auto locked = ChapterPicture("Handed", PictureKind::Locked, 0, folder);
    ASSERT_TRUE(level->stillArriving);
    EXPECT_TRUE(level->stillArriving());
    Engine::Texture made;
    EXPECT_FALSE(level->make(made)) << "not drawn as the generated picture meanwhile";

    arriving[first] = false;
    Engine::Texture pixels;
    pixels.width = pixels.height = 8;
    pixels.pixels.assign(8 * 8 * 4, 200);
    handed[first] = pixels;
    EXPECT_FALSE(level->stillArriving());
    ASSERT_TRUE(level->make(made));
    EXPECT_EQ(made.pixels, pixels.pixels);
    ASSERT_TRUE(locked->make(made));
    EXPECT_EQ(made.width, 2) << "the locked look, a quarter of the handed picture";

    // A handed picture of no usable size: the generated one, as for a bad file.
    Engine::Texture huge;
    huge.width = 5000;
    huge.height = 1;
    huge.pixels.assign(5000 * 4, 1);
    handed[second] = huge;
    testing::internal::CaptureStderr();
    auto refused = ChapterPicture("Handed", PictureKind::Level, 1, folder);
    ASSERT_TRUE(refused->make(made));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made.HasPixels());
    EXPECT_NE(made.width, 5000);

    Engine::SetContentArrival(nullptr, nullptr);
    std::filesystem::remove_all(folder);
}

TEST(ChapterArt, LooksOfAnEmptyPictureTouchNoPixels) {
    const Engine::Texture empty;
    EXPECT_FALSE(LockedLook(empty)->HasPixels());
    EXPECT_FALSE(FramedLook(empty)->HasPixels());
}

}  // namespace
}  // namespace Scenes
