#include "scenes/chapter_art.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/content_dir.h"
#include "engine/image_io.h"

namespace Scenes {

namespace {

// Chapter names come from the content file; only plain names become paths.
bool IsPlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string FileName(PictureKind kind, int pictureIndex) {
    if (kind == PictureKind::ChapterCard || kind == PictureKind::ChapterCardLocked) return "card.png";
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", pictureIndex);
    return name;
}

}  // namespace

std::filesystem::path PictureFolder() {
    return Engine::ContentFile("pictures");
}

std::shared_ptr<Engine::Texture> LockedLook(const Engine::Texture& picture) {
    // A quarter of the size, averaged over 2 x 2 samples on a 4-pixel grid:
    // cheap, and blurred enough that the picture is only hinted at.
    auto locked = std::make_shared<Engine::Texture>();
    locked->width = std::max(1, picture.width / 4);
    locked->height = std::max(1, picture.height / 4);
    locked->pixels.resize(static_cast<size_t>(locked->width) * locked->height * 4);
    auto grey = [&](int x, int y) {
        x = std::min(x, picture.width - 1);
        y = std::min(y, picture.height - 1);
        const std::uint8_t* p = &picture.pixels[static_cast<size_t>((y * picture.width + x) * 4)];
        return 77 * p[0] + 150 * p[1] + 29 * p[2];
    };
    for (int y = 0; y < locked->height; ++y) {
        for (int x = 0; x < locked->width; ++x) {
            const int sum = grey(x * 4, y * 4) + grey(x * 4 + 2, y * 4) + grey(x * 4, y * 4 + 2) +
                            grey(x * 4 + 2, y * 4 + 2);
            const int level = sum / (4 * 256);
            // Dimmed toward a cool slate, so locked panels read as "not yet".
            std::uint8_t* out = &locked->pixels[static_cast<size_t>((y * locked->width + x) * 4)];
            out[0] = static_cast<std::uint8_t>(40 + level * 45 / 100);
            out[1] = static_cast<std::uint8_t>(44 + level * 45 / 100);
            out[2] = static_cast<std::uint8_t>(56 + level * 45 / 100);
            out[3] = 255;
        }
    }
    return locked;
}

std::shared_ptr<Engine::Texture> FramedLook(const Engine::Texture& picture) {
    // The picture itself in a thin dark frame: the wall behind the board.
    auto wall = std::make_shared<Engine::Texture>(picture);
    const int frame = std::max(2, wall->width / 64);
    for (int y = 0; y < wall->height; ++y) {
        for (int x = 0; x < wall->width; ++x) {
            if (x >= frame && y >= frame && x < wall->width - frame && y < wall->height - frame) continue;
            std::uint8_t* out = &wall->pixels[static_cast<size_t>((y * wall->width + x) * 4)];
            out[0] = 52;
            out[1] = 38;
            out[2] = 28;
            out[3] = 255;
        }
    }
    return wall;
}

std::shared_ptr<Engine::Texture> DrawnPicture(const std::string& chapterName, PictureKind kind,
                                              int pictureIndex, const std::filesystem::path& folder) {
    if (!IsPlainName(chapterName) || pictureIndex < 0 || pictureIndex > 99) return nullptr;
    // Decoded files are shared while in use; a 1024-pixel picture is 4 MiB.
    using Key = std::tuple<std::string, std::string, int>;
    static std::map<Key, std::weak_ptr<Engine::Texture>> decoded;
    const bool card = kind == PictureKind::ChapterCard || kind == PictureKind::ChapterCardLocked;
    const Key key{folder.string(), chapterName, card ? -1 : pictureIndex};
    std::shared_ptr<Engine::Texture> source = decoded[key].lock();
    if (!source) {
        const std::filesystem::path file = folder / chapterName / FileName(kind, pictureIndex);
        if (!std::filesystem::is_regular_file(file)) return nullptr;
        source = Engine::LoadPng(file.string());
        if (!source) return nullptr;
        decoded[key] = source;
    }
    switch (kind) {
    case PictureKind::Locked:
    case PictureKind::ChapterCardLocked: return LockedLook(*source);
    case PictureKind::Wall: return FramedLook(*source);
    default: return source;
    }
}

}  // namespace Scenes
