#include "scenes/chapter_art.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/content_dir.h"
#include "engine/core/image_io.h"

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
    if (kind == PictureKind::ChapterCard || kind == PictureKind::ChapterCardLocked)
        return "card.png";
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", pictureIndex);
    return name;
}

// The drawn files under `folder` as "chapter/file", read once per folder: a
// menu asks about every picture of every chapter, and one look at each
// chapter's folder costs less than a file check per picture.
bool IsListed(const std::filesystem::path& folder, const std::string& chapterName,
              const std::string& fileName) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::set<std::string>> listings;
    const std::lock_guard lock(mutex);
    auto [listing, fresh] = listings.try_emplace(folder);
    if (fresh) {
        std::error_code error;
        for (const auto& chapter : std::filesystem::directory_iterator(folder, error)) {
            if (!chapter.is_directory(error)) continue;
            for (const auto& file : std::filesystem::directory_iterator(chapter.path(), error)) {
                if (file.is_regular_file(error))
                    listing->second.insert(chapter.path().filename().string() + "/" +
                                           file.path().filename().string());
            }
        }
    }
    return listing->second.count(chapterName + "/" + fileName) != 0;
}

// In size_t: a side of a few ten thousand pixels overflows an int product.
size_t PixelOffset(int width, int x, int y) {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

// Says once per file why a drawn picture is not used; the generated one is
// drawn instead. Pictures may be made off the main thread, hence stderr.
void ReportRefused(const std::string& error) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard lock(mutex);
    if (reported.insert(error).second) std::fprintf(stderr, "[error] %s\n", error.c_str());
}

}  // namespace

std::filesystem::path PictureFolder() { return Engine::ContentFile("pictures"); }

std::shared_ptr<Engine::Texture> LockedLook(const Engine::Texture& picture) {
    // A quarter of the size, averaged over 2 x 2 samples on a 4-pixel grid:
    // cheap, and blurred enough that the picture is only hinted at.
    auto locked = std::make_shared<Engine::Texture>();
    if (!picture.HasPixels()) return locked;
    locked->width = std::max(1, picture.width / 4);
    locked->height = std::max(1, picture.height / 4);
    locked->pixels.resize(static_cast<size_t>(locked->width) * locked->height * 4);
    auto grey = [&](int x, int y) {
        x = std::min(x, picture.width - 1);
        y = std::min(y, picture.height - 1);
        const std::uint8_t* p = &picture.pixels[PixelOffset(picture.width, x, y)];
        return 77 * p[0] + 150 * p[1] + 29 * p[2];
    };
    for (int y = 0; y < locked->height; ++y) {
        for (int x = 0; x < locked->width; ++x) {
            const int sum = grey(x * 4, y * 4) + grey(x * 4 + 2, y * 4) + grey(x * 4, y * 4 + 2) +
                            grey(x * 4 + 2, y * 4 + 2);
            const int level = sum / (4 * 256);
            // Dimmed toward a cool slate, so locked panels read as "not yet".
            std::uint8_t* out = &locked->pixels[PixelOffset(locked->width, x, y)];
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
    if (!wall->HasPixels()) return wall;
    const int frame = std::max(2, wall->width / 64);
    for (int y = 0; y < wall->height; ++y) {
        for (int x = 0; x < wall->width; ++x) {
            if (x >= frame && y >= frame && x < wall->width - frame && y < wall->height - frame)
                continue;
            std::uint8_t* out = &wall->pixels[PixelOffset(wall->width, x, y)];
            out[0] = 52;
            out[1] = 38;
            out[2] = 28;
            out[3] = 255;
        }
    }
    return wall;
}

bool HasDrawnPicture(const std::string& chapterName, PictureKind kind, int pictureIndex,
                     const std::filesystem::path& folder) {
    if (!IsPlainName(chapterName) || pictureIndex < 0 || pictureIndex > 99) return false;
    return IsListed(folder, chapterName, FileName(kind, pictureIndex));
}

std::filesystem::path DrawnPicturePath(const std::string& chapterName, PictureKind kind,
                                       int pictureIndex, const std::filesystem::path& folder) {
    return folder / chapterName / FileName(kind, pictureIndex);
}

bool MakeDrawnPicture(const std::string& chapterName, PictureKind kind, int pictureIndex,
                      Engine::Texture& into, const std::filesystem::path& folder) {
    if (!HasDrawnPicture(chapterName, kind, pictureIndex, folder)) return false;
    std::string error;
    std::shared_ptr<Engine::Texture> source = Engine::LoadPicture(
        DrawnPicturePath(chapterName, kind, pictureIndex, folder).string(), &error);
    if (!source || !source->HasPixels()) {
        ReportRefused(error.empty()
                          ? chapterName + "/" + FileName(kind, pictureIndex) + ": no pixels"
                          : error);
        return false;
    }
    switch (kind) {
        case PictureKind::Locked:
        case PictureKind::ChapterCardLocked:
            source = LockedLook(*source);
            break;
        case PictureKind::Wall:
            source = FramedLook(*source);
            break;
        default:
            break;
    }
    into.width = source->width;
    into.height = source->height;
    into.pixels = std::move(source->pixels);
    return true;
}

}  // namespace Scenes
