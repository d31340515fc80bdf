// ringfolio_music_generator LIST OUT_DIR [STAMP]: composes every track of the
// music list and writes OUT_DIR/<file>.ogg (Ogg Vorbis, mono), then touches STAMP.
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "composer.h"
#include "scenes/music_list.h"

namespace {

// Quality 0.3 of libvorbis's -0.1..1 scale: about 64 kbit/s for mono.
constexpr float kVorbisQuality = 0.3f;

// Streams the samples through libvorbis into Ogg pages and returns false when the file cannot be
// opened, the encoder refuses the settings or a write fails. The libraries' objects depend on each
// other, so set-up runs info, dsp, block, and clean-up runs the other way.
bool Encode(const std::vector<float>& samples, int rate, std::uint32_t serial, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, kVorbisQuality) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ringfolio_music_generator");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));  // fixed, so the file is reproducible

    // A normal call writes only pages that have filled up; with flush it also forces out a partly
    // filled one.
    auto writePages = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.write(reinterpret_cast<const char*>(page.header), page.header_len);
            out.write(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    // A decoder needs these three headers, in this order, before any audio. The flush ends their
    // page, because Vorbis in Ogg requires the first audio packet to start a fresh one.
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    writePages(true);

    constexpr size_t kChunk = 4096;
    for (size_t at = 0;; at += kChunk) {
        // The loop takes one extra round with a count of 0. 10000 samples go in as 4096, 4096,
        // 1808 and then 0; an empty track goes straight to the 0.
        const size_t count = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + count), buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));  // 0: the end
        // One chunk may yield several blocks or none, so both loops drain what is ready. The null
        // packet sends the result through the bitrate manager, which hands packets out in
        // flushpacket.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(false);
            }
        }
        if (count == 0) break;
    }
    // The last packets rarely fill a page, so without this flush the end of the track would be
    // lost.
    writePages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when the list is unreadable or any track fails, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: ringfolio_music_generator MUSIC_LIST OUT_DIR [STAMP]\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const Scenes::MusicListResult list = Scenes::ParseMusicList(text.str());
    // Parsing has already run on whatever was read, so the stream's state decides which of the two
    // messages is true.
    if (!in || !list) {
        std::fprintf(stderr, "ringfolio_music_generator: %s %s\n", argv[1],
                     in ? list.error.c_str() : "cannot be read");
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    // One thread a track: each is independent and takes a couple of seconds.
    std::vector<std::string> reports(list.tracks.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < list.tracks.size(); ++i) {
        // The index is copied because the loop goes on changing it. The rest is shared by
        // reference without a lock: the list is only read, and each worker writes just its own
        // slot in reports, which was sized beforehand.
        workers.emplace_back([&, i] {
            const Scenes::MusicTrack& track = list.tracks[i];
            const std::vector<float> samples = Music::ComposeTrack(track.seed, track.seconds);
            const std::filesystem::path file = folder / (track.file + ".ogg");
            char line[256];
            if (Encode(samples, Music::kSampleRate, track.seed, file)) {
                std::snprintf(line, sizeof line, "%s: %.1f s, %lld bytes", file.filename().string().c_str(),
                              static_cast<double>(samples.size()) / Music::kSampleRate,
                              static_cast<long long>(std::filesystem::file_size(file)));
            } else {
                std::snprintf(line, sizeof line, "!cannot write %s", file.string().c_str());
            }
            reports[i] = line;
        });
    }
    // Joining makes the reports complete before they are read, and a thread destroyed while still
    // joinable would end the program.
    for (std::thread& worker : workers) worker.join();
    bool good = true;
    for (const std::string& report : reports) {
        // A leading '!' is the workers' mark for failure and is skipped when printing. Reporting
        // here keeps the lines in list order, whichever thread ended first.
        if (report.front() == '!') {
            std::fprintf(stderr, "ringfolio_music_generator: %s\n", report.c_str() + 1);
            good = false;
        } else {
            std::printf("%s\n", report.c_str());
        }
    }
    if (!good) return 1;
    // Reached only when every track was written, so a failed run leaves the stamp untouched.
    if (argc == 4) std::ofstream(argv[3]) << "composed\n";
    return 0;
}
