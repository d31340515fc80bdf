/*
 * Decodes an Ogg Vorbis file into one channel of float samples, or reads just its length. The
 * stream is opened and checked first, then either the total is recorded or the audio is read in
 * chunks and averaged. Once opening succeeds, each way out runs ov_clear, which also closes the
 * file.
 */
#include "engine/ogg_vorbis.h"

#include <vorbis/vorbisfile.h>

namespace Engine {

namespace {

// Longer than any background track; refuses files that would fill memory.
constexpr long long kMaxSamples = 48000LL * 60 * 10;

}  // namespace

std::shared_ptr<AudioClip> DecodeOggVorbis(const std::filesystem::path& file, std::string& problem,
                                           bool samples) {
    problem.clear();
    OggVorbis_File vorbis;
    if (ov_fopen(file.string().c_str(), &vorbis) != 0) {
        problem = file.string() + " is not a readable Ogg Vorbis file";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    const vorbis_info* info = ov_info(&vorbis, -1);
    // Negative when the length cannot be told, as for an unseekable stream; full decoding then
    // goes on and relies on its own count.
    const long long total = ov_pcm_total(&vorbis, -1);
    if (info == nullptr || info->channels < 1 || info->rate <= 0 || info->rate > 192000 ||
        total > kMaxSamples) {
        problem = file.string() + " has no usable audio stream";
        ov_clear(&vorbis);
        return nullptr;
    }
    clip->name = file.stem().string();
    clip->sampleRate = static_cast<int>(info->rate);
    if (!samples) {
        ov_clear(&vorbis);
        if (total <= 0) {
            problem = file.string() + " holds no sound";
            return nullptr;
        }
        clip->unloadedLength = total;
        return clip;
    }
    // Only a saving of reallocations; the loop decides the real length.
    if (total > 0) clip->samples.reserve(static_cast<size_t>(total));
    int section = 0;
    for (;;) {
        float** channels = nullptr;
        const long frames = ov_read_float(&vorbis, &channels, 4096, &section);
        if (frames == 0) break;
        // A gap or corrupt data fails the whole clip instead of being skipped.
        if (frames < 0) {
            problem = file.string() + " is damaged";
            ov_clear(&vorbis);
            return nullptr;
        }
        // Chained streams may change their channel count between sections, so it is asked for
        // again with each chunk. Two channels at 0.2 and 0.6 give 0.4.
        const int count = ov_info(&vorbis, section)->channels;
        for (long i = 0; i < frames; ++i) {
            float sum = 0;
            for (int channel = 0; channel < count; ++channel) sum += channels[channel][i];
            clip->samples.push_back(sum / static_cast<float>(count));
        }
        if (static_cast<long long>(clip->samples.size()) > kMaxSamples) {
            problem = file.string() + " is longer than any track should be";
            ov_clear(&vorbis);
            return nullptr;
        }
    }
    ov_clear(&vorbis);
    if (clip->samples.empty()) {
        problem = file.string() + " holds no sound";
        return nullptr;
    }
    return clip;
}

}  // namespace Engine
