// libFuzzer target for every content reader and the picture decoder. The
// first byte picks the reader ('0' chapters, '1' pages, '2' music list,
// '3' service settings, '4' engine settings, '5' PNG picture, and so on
// round modulo 6); the rest is the file. Any bytes must give a result or a
// message, never a crash or an allocation past the size caps; what is
// accepted must keep the rules the rest of the game relies on (levels the
// board deals, keys the store can hold, names unique, pages on allowed
// hosts, pictures within their bounds).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "board/level_rules.h"
#include "content/chapters.h"
#include "content/content_file.h"
#include "content/music_list.h"
#include "content/pages.h"
#include "content/service_settings.h"
#include "engine/core/engine_settings.h"
#include "engine/core/image_io.h"
#include "platform/engine/store.h"
#include "progress/keys.h"
#include "scenes/chapter_art.h"

namespace {

// Aborting makes libFuzzer stop and keep the input; unlike assert, the check stays in builds that
// define NDEBUG.
void Require(bool condition) {
    if (!condition) std::abort();
}

// A refusal must carry a message that, once escaped, has no control bytes left: a raw newline
// (0x0a) or DEL fails. The cast matters where char is signed, since bytes from 0x80 up, as in
// UTF-8 text, would be negative and count as below 0x20.
bool Shown(const std::string& message) {
    if (message.empty()) return false;
    const std::string escaped = Content::Escaped(message);
    for (char c : escaped) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

void Chapters(std::string_view text) {
    const Scenes::ChapterTableResult result = Scenes::ParseChapterTable(text);
    if (!result) {
        Require(Shown(result.error));
        return;
    }
    std::set<std::string> names;
    for (const Scenes::ChapterData& chapter : result.table->chapters) {
        // insert gives false in second for a name already in the set, so a repeated chapter
        // aborts.
        Require(names.insert(chapter.name).second);
        Require(Kelvaro::Keys::FitsKeys(chapter.name));
        Require(Engine::IsStoreKey(Kelvaro::Keys::IsHardChapterCompleted(chapter.name)));
        // Checks the key of the last picture, counted from zero: 29 for a chapter of 30.
        Require(
            Engine::IsStoreKey(Kelvaro::Keys::ChapterLevels(chapter.name, chapter.pictures - 1)));
        Require(
            Kelvaro::LevelRules::TurningProblem(chapter.mechanics, chapter.rotationAngle).empty());
        // There may be one step fewer than there are pictures: 30 pictures need at least 29 steps.
        // Adding one on the left avoids a subtraction that could wrap below zero in unsigned
        // arithmetic.
        Require(chapter.difficultyLevels.size() + 1 >= static_cast<size_t>(chapter.pictures));
        for (const Scenes::DifficultyStep& step : chapter.difficultyLevels) {
            Require(Kelvaro::LevelRules::BoardSizeProblem(step.numberOfColumns, step.numberOfColors)
                        .empty());
        }
    }
}

// rfind from position 0 can match only at the start, so this is a prefix test. The slash after the
// host is part of the prefix; without it, a longer host name that merely begins with an allowed
// one would pass.
bool OnAllowedHost(const std::string& address) {
    for (const std::string& host : Scenes::PageHosts()) {
        if (address.rfind("https://" + host + "/", 0) == 0) return true;
    }
    return false;
}

void Pages(std::string_view text) {
    const Scenes::PageAddressesResult result = Scenes::ParsePageAddresses(text);
    if (!result) {
        Require(Shown(result.error));
        return;
    }
    Require(OnAllowedHost(result.pages.about) && OnAllowedHost(result.pages.privacyPolicy) &&
            OnAllowedHost(result.pages.rate));
}

void Music(std::string_view text) {
    const Scenes::MusicListResult result = Scenes::ParseMusicList(text);
    if (!result) {
        Require(Shown(result.error));
        return;
    }
    Require(!result.tracks.empty());
    std::set<std::string> names;
    for (const Scenes::MusicTrack& track : result.tracks) {
        Require(names.insert(track.name).second);
        // Both ends are allowed: tracks of exactly 60 and 120 seconds pass.
        Require(track.seconds >= 60 && track.seconds <= 120);
    }
}

void ServiceSettings(std::string_view text) {
    const Services::ServiceSettingsResult result = Services::ParseServiceSettings(text);
    if (!result) {
        Require(Shown(result.error));
        return;
    }
    Require(result.settings->adApplicationId.size() == 38);
    // A NaN rate fails too, since both comparisons are then false.
    Require(result.settings->loadFailureRate >= 0 && result.settings->loadFailureRate <= 1);
}

void EngineSettings(std::string_view text) {
    std::string problem;
    const std::optional<int> level = Engine::ParseQualityLevel(text, "engine.json", problem);
    // The conditional binds loosest, so this reads as two cases: a level was given, with no
    // problem text and a value from 0 to 1000, or none was given and the problem text says why.
    Require(level ? problem.empty() && *level >= 0 && *level <= 1000 : !problem.empty());
}

void Picture(std::string_view bytes) {
    std::string error;
    const auto picture = Engine::DecodePng(bytes.data(), bytes.size(), "card.png", &error);
    if (!picture) {
        Require(!error.empty());
        return;
    }
    // DecodePng was passed no limits of its own, so the picture is held to the default ones.
    const Engine::PictureLimits limits;
    Require(picture->HasPixels());
    Require(picture->width <= static_cast<int>(limits.maxSide) &&
            picture->height <= static_cast<int>(limits.maxSide));
    Require(picture->pixels.size() <= limits.maxBytes);
    // Both looks are made from each accepted picture, whatever its size, so their pixel code is
    // fuzzed along with the decoder.
    Require(Scenes::LockedLook(*picture)->HasPixels());
    Require(Scenes::FramedLook(*picture)->HasPixels());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no byte to pick a reader with. An input of one byte goes on, and its
    // reader gets an empty text.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The character '0' is 48, a multiple of 6, so the digits '0' to '5' pick cases 0 to 5 and
    // seed files can start with a readable digit; '6' comes round to 0 again. The default case is
    // therefore remainder 5 alone.
    switch (data[0] % 6) {
        case 0:
            Chapters(text);
            break;
        case 1:
            Pages(text);
            break;
        case 2:
            Music(text);
            break;
        case 3:
            ServiceSettings(text);
            break;
        case 4:
            EngineSettings(text);
            break;
        default:
            Picture(text);
            break;
    }
    return 0;
}
