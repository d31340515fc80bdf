#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <utility>
#include <vector>

namespace {

#ifdef RINGFOLIO_EXE
namespace fs = std::filesystem;

// What the player hears in the menu: the mixer's output written by SDL's
// disk audio driver (48 kHz float stereo) while the menu runs for a while.
// Offscreen frames are not paced, so the recording lasts as long as the
// frames take: enough of them for a few seconds on a fast start.
struct Recorded {
    std::vector<float> samples;
    std::string output;
    int status = 0;
};

Recorded RecordMenu(const std::string& musicVolume) {
    const fs::path folder = fs::temp_directory_path() /
                            ("ringfolio_music_" + std::to_string(getpid()) + "_" + musicVolume);
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    // Private whatever the umask: the game refuses a data folder others may write to.
    fs::permissions(folder / "data", fs::perms::owner_all);
    const std::string exe = RINGFOLIO_EXE;
    const std::string data = (folder / "data").string();
    const std::string log = (folder / "log").string();
    Recorded recorded;
    // The stored volume as the settings screen would have stored it.
    std::string command =
        "printf '%s\\n' '{\"cmd\":\"setpref\",\"key\":\"musicVolume\",\"float\":" + musicVolume +
        "}' | '" + exe + "' --headless --data-dir '" + data + "' >'" + log + "' 2>&1";
    recorded.status = std::system(command.c_str());
    if (recorded.status != 0) return recorded;
    command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
        "SDL_DISKAUDIOFILE='" +
        (folder / "out.raw").string() + "' '" + exe + "' --data-dir '" + data +
        "' --verbose --screenshot '" + (folder / "shot.png").string() + "' --frames 180 >'" + log +
        "' 2>&1";
    recorded.status = std::system(command.c_str());
    std::ifstream logFile(log);
    std::stringstream text;
    text << logFile.rdbuf();
    recorded.output = text.str();
    std::ifstream raw(folder / "out.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)),
                            std::istreambuf_iterator<char>());
    recorded.samples.resize(bytes.size() / sizeof(float));
    std::memcpy(recorded.samples.data(), bytes.data(), recorded.samples.size() * sizeof(float));
    fs::remove_all(folder);
    return recorded;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

// The music from its first sample on: the device starts at a different
// moment in each run and runs for as long as the run takes. Silence is
// exact zeros, so the first non-zero sample is the track's start whatever
// the volume (a level threshold would find a quieter run's start later).
std::vector<float> FromOnset(const std::vector<float>& samples) {
    auto onset = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
    return {onset, samples.end()};
}

// The same stretch of both runs' openings, at most `seconds` long: a slow
// run may have recorded less.
std::pair<std::vector<float>, std::vector<float>> SameOpening(const std::vector<float>& a,
                                                              const std::vector<float>& b,
                                                              double seconds) {
    std::vector<float> first = FromOnset(a);
    std::vector<float> second = FromOnset(b);
    const size_t length =
        std::min({first.size(), second.size(), static_cast<size_t>(seconds * 48000 * 2)});
    first.resize(length);
    second.resize(length);
    return {first, second};
}

TEST(MenuMusic, PlaysAtTheStoredVolumeAndIsSilentAtZero) {
    // The three runs at once: each records in real time.
    auto quieterRun = std::async(std::launch::async, RecordMenu, "50");
    auto silentRun = std::async(std::launch::async, RecordMenu, "0");
    const Recorded loud = RecordMenu("100");
    const Recorded quieter = quieterRun.get();
    const Recorded silent = silentRun.get();
    if (loud.status != 0 && loud.output.find("no GL context") != std::string::npos) {
        GTEST_SKIP() << "no GL context can be made here: " << loud.output;
    }
    ASSERT_EQ(loud.status, 0) << loud.output;
    ASSERT_NE(loud.output.find("audio: disk"), std::string::npos) << loud.output;
    ASSERT_EQ(quieter.status, 0) << quieter.output;
    ASSERT_EQ(silent.status, 0) << silent.output;
    // A second of sound at least, from the first track's opening.
    ASSERT_GT(loud.samples.size(), 48000u * 2);
    ASSERT_GT(quieter.samples.size(), 48000u * 2);
    ASSERT_GT(silent.samples.size(), 48000u * 2);

    EXPECT_GT(Peak(loud.samples), 0.05f);
    // The same track (same seed) opens both runs; loudness follows the
    // square of the slider value, so 50 is a quarter of 100 at the peak.
    // The device starts at a slightly different moment each run, hence the margin.
    const auto [quieterOpening, loudOpening] = SameOpening(quieter.samples, loud.samples, 1.5);
    ASSERT_GT(loudOpening.size(), 48000u) << "half a second of music at least";
    EXPECT_NEAR(Peak(quieterOpening) / Peak(loudOpening), 0.25f, 0.06f);
    EXPECT_EQ(Peak(silent.samples), 0.0f);
}
#endif

}  // namespace
