// The game keeps progress only in a folder of the player's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_session.h"

namespace {

TEST(DataFolder, AFolderOthersMayWriteToStopsTheStart) {
    AppTest::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    std::filesystem::create_directory(data);
    // Set in a separate step, since the umask can remove bits when a folder is created. All
    // permissions together are the 0777 in the message.
    std::filesystem::permissions(data, std::filesystem::perms::all);
    std::string err;
    EXPECT_EQ(AppTest::Run({"--headless", "--data-dir", data.string()}, "", nullptr, &err), 2);
    // The whole of stderr is compared, so nothing else may be printed.
    EXPECT_EQ(err, "ringfolio: the data folder " + data.string() +
                       " can be written by other users (mode 0777; chmod go-w makes it private); "
                       "the game keeps "
                       "progress only in a folder of the player's own\n");
    EXPECT_FALSE(std::filesystem::exists(data / "prefs.db"));

    // The same folder with mode 0700 is accepted, which shows that the mode alone caused the
    // refusal.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    EXPECT_EQ(AppTest::Run({"--headless", "--data-dir", data.string()}, "", nullptr, &err), 0)
        << err;
}

}  // namespace
