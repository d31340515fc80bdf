// Bad content files stop the game with exit code 3 and one message that
// names the file, whatever is wrong with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "headless_session.h"

namespace {

struct Case {
    const char* file;
    std::string text;
    const char* said;
};

TEST(ContentFiles, EveryKindOfBadFileStopsTheGameWithExitCode3) {
    // Found from the executable's place: bin/ringfolio leads to share/ringfolio beside bin.
    const std::filesystem::path shipped =
        std::filesystem::path(RINGFOLIO_EXE).parent_path().parent_path() / "share" / "ringfolio";
    // 1e400 is beyond a double's range of about 1.8e308. 4u << 20 is 4194304 spaces, so the added
    // "{}" puts that file two bytes over the limit.
    const Case cases[] = {
        // Once an uncaught exception (exit 134).
        {"pages.json", R"({"about": 1e400})", "bad page settings in "},
        {"chapters.json", std::string(4u << 20, ' ') + "{}", "holds more than the 4194304 bytes"},
        {"music.json",
         "{\"tracks\": [{\"name\": \"a\", \"seed\": 1, \"seconds\": 90, \"\\u001b[2J\": 1}]}",
         "unknown entry \"\\u001b[2J\""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.file);
        AppTest::TempDir content;
        // The whole folder is copied so that the replaced file is the only bad one.
        std::filesystem::copy(shipped, content.Path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::ofstream(content / each.file, std::ios::binary | std::ios::trunc) << each.text;
        // Set before Run, because the child inherits the environment when it is forked.
        setenv("RINGFOLIO_CONTENT_DIR", content.Path().c_str(), 1);
        std::string err;
        const int status = AppTest::Run({"--headless"}, "", nullptr, &err);
        unsetenv("RINGFOLIO_CONTENT_DIR");
        EXPECT_EQ(status, 3) << err;
        EXPECT_NE(err.find(each.said), std::string::npos) << err;
        EXPECT_NE(err.find(each.file), std::string::npos) << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    }
}

}  // namespace
