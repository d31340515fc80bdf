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
    auto locked = std::make_shared<Engine::Texture>();
    locked->width = std::max(1, picture.width / 2);
    locked->height = std::max(1, picture.height / 2);
    locked->pixels.resize(static_cast<size_t>(locked->width) * locked->height * 4);
    auto at = [&](int x, int y, int c) {
        x = std::min(x, picture.width - 1);
        y = std::min(y, picture.height - 1);
        return static_cast<int>(picture.pixels[static_cast<size_t>((y * picture.width + x) * 4 + c)]);
    };
    for (int y = 0; y < locked->height; ++y) {
        for (int x = 0; x < locked->width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int px = x * 2 + dx, py = y * 2 + dy;
                    sum += 77 * at(px, py, 0) + 150 * at(px, py, 1) + 29 * at(px, py, 2);
                }
            }
            const int grey = sum / (4 * 256);
            // Dimmed toward a cool slate, so locked panels read as "not yet".
            std::uint8_t* out = &locked->pixels[static_cast<size_t>((y * locked->width + x) * 4)];
            out[0] = static_cast<std::uint8_t>(40 + grey * 45 / 100);
            out[1] = static_cast<std::uint8_t>(44 + grey * 45 / 100);
            out[2] = static_cast<std::uint8_t>(56 + grey * 45 / 100);
            out[3] = 255;
        }
    }
    return locked;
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
    case PictureKind::Wall: return std::make_shared<Engine::Texture>(*source);
    default: return source;
    }
}

}  // namespace Scenes
