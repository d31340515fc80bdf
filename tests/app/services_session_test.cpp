// Rewarded videos, the shop, coin packs and sign-in, played through the
// headless executable by taps on what the screen shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_session.h"
#include "level_play.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

// One headless run of the game in its own temporary directory. The member order matters: session
// is built from dir, so dir must be declared first, and on destruction session goes before the
// directory it works in.
struct Game {
    TempDir dir;
    Session session;
    explicit Game(const std::vector<std::string>& extra = {})
        : session(Args(dir, extra), dir / "stderr") {}
    // Static because it runs in the constructor's initializer list, while session does not exist
    // yet. The extra arguments follow the common ones, so a test can add a seed, a puzzle or a
    // recording but always gets its own data directory.
    static std::vector<std::string> Args(const TempDir& dir,
                                         const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless", "--data-dir", dir / "data"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // A refused command is recorded as a failure with both sides of the exchange, yet the test
    // goes on and gets the response. Commands that may be refused must go through session.Send
    // instead, as in Active.
    Json Send(const Json& command) {
        const Json response = session.Send(command.dump());
        EXPECT_TRUE(response.value("ok", false)) << command.dump() << " -> " << response.dump();
        return response;
    }
    void Tap(const std::string& path) { Send({{"cmd", "tap"}, {"path", path}}); }
    void Seconds(double s) { Send({{"cmd", "seconds"}, {"s", s}}); }
    // Gives -1 both for a key that is not stored and for one without an int value, so a missing
    // preference fails a comparison with an expected amount instead of throwing.
    int Pref(const std::string& key) {
        const Json prefs = Send({{"cmd", "prefs"}})["prefs"];
        return prefs.contains(key) ? prefs[key].value("int", -1) : -1;
    }
    // Asks the session directly, since a refused lookup counts as inactive here and must not fail
    // the test.
    bool Active(const std::string& path) {
        const Json response = session.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
        return response.value("ok", false) && response["object"].value("activeInHierarchy", false);
    }
    // The first Text component wins. Without an object in the response the result names the path,
    // so the failed comparison shows which one was asked for; an object with no Text component
    // gives an empty string.
    std::string Text(const std::string& path) {
        const Json response = Send({{"cmd", "object"}, {"path", path}});
        if (!response.contains("object")) return "(no object " + path + ")";
        const Json& object = response["object"];
        for (const Json& component : object["components"])
            if (component["kind"] == "Text") return component["fields"]["text"];
        return {};
    }
    std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        const Json response = Send({{"cmd", "log"}});
        for (const Json& line : response["lines"]) texts.push_back(line.value("text", ""));
        return texts;
    }
};

// Compares whole lines, so a line that merely includes the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

TEST(ServicesSession, AVideoWatchedFromTheMainScreenPaysOneHundred) {
    Game game;
    // Given before any time passes, so that the preload during the next two seconds meets this
    // outcome and not one left to chance.
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    game.Seconds(2);  // the offer preloads its video
    ASSERT_EQ(game.Pref("money"), 3000);
    game.Tap("Canvas/MainScreen/VideoOfferButton");
    ASSERT_TRUE(game.Active("AdOverlay"));
    game.Seconds(2);
    EXPECT_EQ(game.Text("AdOverlay/Countdown"), "Reward in 3 s");
    EXPECT_EQ(game.Send({{"cmd", "ads"}})["ads"]["showing"], "rewardedVideo");
    // 2 s and 3.1 s make 5.1 s, just past the five seconds that the countdown implies (3 s left
    // after 2 s).
    game.Seconds(3.1);
    EXPECT_EQ(game.Text("AdOverlay/Countdown"), "Reward earned!");
    game.Tap("AdOverlay/CloseButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_FALSE(game.Active("AdOverlay"));
    EXPECT_EQ(game.Pref("money"), 3100);
    EXPECT_EQ(game.Text("Canvas/MainScreen/WalletBar/MoneyText"), "3100");
}

// The video is closed after 1 s of its 5 s, so the wallet must stay at its starting 3000.
TEST(ServicesSession, ClosingTheVideoEarlyPaysNothing) {
    Game game;
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    game.Seconds(2);
    game.Tap("Canvas/MainScreen/VideoOfferButton");
    game.Seconds(1);
    game.Tap("AdOverlay/CloseButton");
    // Leaves time for a late payment to arrive; a check right after the tap could miss it.
    game.Seconds(1);
    EXPECT_EQ(game.Pref("money"), 3000);
}

// One wallet runs through the whole test, so each amount builds on the one before: 3000 - 1000 =
// 2000 for the tokens, + 500 = 2500 for the first pack, unchanged by the cancelled one, + 12000 =
// 14500 at the end. The 6 tokens are the 5 bought and 1 from the start.
TEST(ServicesSession, TheShopSellsTokensAndCoinPacksThroughTheStoreSheet) {
    Game game;
    game.Send({{"cmd", "frames"}, {"n", 5}});
    game.Tap("Canvas/MainScreen/ShopButton");
    EXPECT_EQ(game.Text("Canvas/ShopScreen/CoinPack[4]/Label"), "12,000 coins");
    EXPECT_EQ(game.Text("Canvas/ShopScreen/CoinPack[4]/Detail"), "11.99 USD");

    game.Tap("Canvas/ShopScreen/TokenOffer[0]");  // 5 tokens for 1000
    EXPECT_EQ(game.Pref("money"), 2000);
    EXPECT_EQ(game.Pref("tokens"), 6);

    game.Tap("Canvas/ShopScreen/CoinPack[0]");
    ASSERT_TRUE(game.Active("StoreSheet"));
    EXPECT_EQ(game.Text("StoreSheet/Sheet/ProductTitle"), "500 coins");
    EXPECT_EQ(game.Text("StoreSheet/Sheet/Price"), "0.99 USD");
    game.Tap("StoreSheet/Sheet/BuyButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_FALSE(game.Active("StoreSheet"));
    EXPECT_EQ(game.Pref("money"), 2500);

    game.Tap("Canvas/ShopScreen/CoinPack[5]");
    game.Tap("StoreSheet/Sheet/CancelButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(game.Pref("money"), 2500);

    // The store reporting products itself: only the exact identifier pays.
    game.Send({{"cmd", "purchase"}, {"product", "Coins_12000"}});
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(game.Pref("money"), 2500);
    // Differs from the product above only in its first letter. Send expects ok for both commands,
    // so only the wallet tells a paid product from an ignored one.
    game.Send({{"cmd", "purchase"}, {"product", "coins_12000"}});
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(game.Pref("money"), 14500);
}

TEST(ServicesSession, TheShopsVideoOffersPayOrLog) {
    Game game;
    game.Send({{"cmd", "frames"}, {"n", 5}});
    game.Tap("Canvas/MainScreen/ShopButton");
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    game.Seconds(2);  // the second network fills its placement
    game.Tap("Canvas/ShopScreen/SecondNetworkOffer");
    ASSERT_TRUE(game.Active("AdOverlay/SkipButton"));
    game.LogTexts();
    // Skipping ends the video before its end: the game logs a line and the wallet stays at 3000.
    game.Tap("AdOverlay/SkipButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_TRUE(Contains(game.LogTexts(), "The ad was skipped before reaching the end."));
    EXPECT_EQ(game.Pref("money"), 3000);

    // The older offer loads on the tap and shows as soon as it has loaded;
    // the placement refills first.
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    // The refill takes the first success and the load started by the tap takes this one. With a
    // single outcome the tapped offer would be left to chance.
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    game.Tap("Canvas/ShopScreen/VideoOffer");
    game.Seconds(1.6);
    ASSERT_TRUE(game.Active("AdOverlay"));
    // Finishes the video without waiting out its length or tapping the overlay.
    game.Send({{"cmd", "adviewer"}, {"action", "watch"}});
    game.Send({{"cmd", "frames"}, {"n", 3}});
    EXPECT_EQ(game.Pref("money"), 3100);
    const Json offer = game.Send({{"cmd", "object"}, {"path", "Canvas/ShopScreen/VideoOffer"}});
    // Starts as false so that an offer without a Button component fails the check too. After
    // paying, the offer must be ready for another tap.
    bool interactable = false;
    for (const Json& component : offer["object"]["components"]) {
        if (component["kind"] == "Button") interactable = component["fields"]["interactable"];
    }
    EXPECT_TRUE(interactable);

    // Sent past the helper because the refusal is the expected answer. It also shows that the
    // watched video is no longer up.
    const Json wrong = game.session.Send(R"({"cmd":"adviewer","action":"watch"})");
    EXPECT_EQ(wrong, Json::parse(R"({"ok":false,"error":"no video is showing"})"));
}

TEST(ServicesSession, SignInPicksAnAccountAndTheNextTapSwitchesIt) {
    Game game;
    game.Send({{"cmd", "frames"}, {"n", 5}});
    game.Tap("Canvas/MainScreen/SignInButton");
    ASSERT_TRUE(game.Active("AccountSheet"));
    game.Tap("AccountSheet/Sheet/Account[0]");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(game.Send({{"cmd", "signin"}})["signin"]["account"], "Test Player");
    EXPECT_EQ(game.Text("Canvas/MainScreen/SignInButton/Label"), "Signed in as Test Player");

    game.Tap("Canvas/MainScreen/SignInButton");  // signs out, then in again
    ASSERT_TRUE(game.Active("AccountSheet"));
    game.Tap("AccountSheet/Sheet/CancelButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    // Read before the next sign-in, which would change the counts. The first tap made one
    // authentication; the second made one sign-out and another authentication, which counts
    // although it was cancelled.
    const Json state = game.Send({{"cmd", "signin"}})["signin"];
    EXPECT_EQ(state["account"], nullptr);
    EXPECT_EQ(game.Text("Canvas/MainScreen/SignInButton/Label"), "Sign in");
    EXPECT_EQ(state["signOuts"], 1);
    EXPECT_EQ(state["authentications"], 2);

    // With the outcome set beforehand, the next tap signs in without opening the account sheet.
    game.Send({{"cmd", "signinnext"}, {"outcome", "success"}});
    game.Tap("Canvas/MainScreen/SignInButton");
    game.Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_FALSE(game.Active("AccountSheet"));
    EXPECT_EQ(game.Send({{"cmd", "signin"}})["signin"]["account"], "Test Player");
}

TEST(ServicesSession, ARecordedSessionWithServicesReplaysToTheSameState) {
    TempDir dir;
    std::string hash;
    {
        // The enclosing block ends this run before the recording is read, since the code below
        // needs the closing entry with the frame count.
        Game game({"--record", dir / "session.rec"});
        game.Send({{"cmd", "adload"}, {"outcome", "fail"}});
        game.Seconds(4);  // one failed preload, one good one (or as chance has it)
        game.Tap("Canvas/MainScreen/VideoOfferButton");
        game.Seconds(5.1);
        game.Tap("AdOverlay/CloseButton");
        game.Tap("Canvas/MainScreen/ShopButton");
        game.Tap("Canvas/ShopScreen/CoinPack[2]");
        game.Tap("StoreSheet/Sheet/BuyButton");
        game.Send({{"cmd", "purchase"}, {"product", "coins_1000"}});
        game.Send({{"cmd", "frames"}, {"n", 3}});
        // 100 from the video, 2000 from the pack bought through the sheet and 1000 from the
        // product the store reported: 6100 in all.
        EXPECT_EQ(game.Pref("money"), 3000 + 100 + 2000 + 1000);
        hash = game.Send({{"cmd", "hash"}})["hash"];
    }
    std::string recording = AppTest::ReadFile(dir / "session.rec");
    // Searches from the back, because the closing entry is the last one.
    const size_t end = recording.rfind("{\"end\":");
    ASSERT_NE(end, std::string::npos);
    // The searched prefix is 7 characters long, so the number starts right after it, and stoi
    // stops at the first character that is not a digit.
    const int frames = std::stoi(recording.substr(end + 7));
    // A fresh data directory, with no taps or outcomes sent: everything the first run was told has
    // to come from the recording. Running exactly the recorded number of frames makes the two
    // hashes comparable.
    Game replay({"--replay", dir / "session.rec"});
    replay.Send({{"cmd", "frames"}, {"n", frames}});
    EXPECT_EQ(replay.Send({{"cmd", "hash"}})["hash"], hash);
}

TEST(ServicesSession, ABadIdentifierStopsTheGameNamingTheSetting) {
    TempDir content;
    // Goes two levels up from the executable: from a/bin/game to a, then down to
    // a/share/ringfolio.
    const std::filesystem::path shipped =
        std::filesystem::path(RINGFOLIO_EXE).parent_path().parent_path() / "share" / "ringfolio";
    // Everything shipped, so only the one setting is wrong.
    std::filesystem::copy(shipped, content.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::string settings = AppTest::ReadFile((shipped / "services.json").string());
    const std::string good = "\"videoNetworkGameId\": \"0000000\"";
    // Stops here if the shipped setting reads differently, since replace with a position of npos
    // would throw.
    ASSERT_NE(settings.find(good), std::string::npos);
    settings.replace(settings.find(good), good.size(), "\"videoNetworkGameId\": \"123456\"");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts.
    std::ofstream(content / "services.json") << settings;

    // Set in the test's own environment for the started game to inherit, and removed right after
    // the run so that later tests use the shipped content again.
    setenv("RINGFOLIO_CONTENT_DIR", content.Path().c_str(), 1);
    std::string err;
    const int status = AppTest::Run({"--headless"}, "", nullptr, &err);
    unsetenv("RINGFOLIO_CONTENT_DIR");
    EXPECT_EQ(status, 3);
    EXPECT_NE(
        err.find("ads.videoNetworkGameId must be a 7-digit number in text form, not \"123456\""),
        std::string::npos)
        << err;
}

// The bonus doubles the money, 70 to 140, but adds just one token, 2 to 3.
TEST(ServicesSession, TheBonusVideoOnAWinScreenDoublesWhatTheSaveStores) {
    Game game({"--seed", "7", "--puzzle",
               "columns=3,colors=1,mechanics=1,angle=90,chapter=Dogs,level=0,money=1"});
    // Known amounts make the final sums exact: 1000 + 140 = 1140 and 5 + 3 = 8.
    game.Send({{"cmd", "setpref"}, {"key", "money"}, {"int", 1000}});
    game.Send({{"cmd", "setpref"}, {"key", "tokens"}, {"int", 5}});
    game.Send({{"cmd", "adload"}, {"outcome", "succeed"}});
    ASSERT_TRUE(AppTest::PlayToThreeStars(game.session, "EasyBoard"));
    game.Seconds(5);
    const std::string card = "WinCanvas/WinScreen/Card/";
    EXPECT_EQ(game.Text(card + "MoneyRow/Amount"), "70");
    EXPECT_EQ(game.Text(card + "TokensRow/Amount"), "2");
    game.Tap(card + "BonusButton");
    ASSERT_TRUE(game.Active("AdOverlay"));
    game.Seconds(5.1);
    game.Tap("AdOverlay/CloseButton");
    game.Seconds(4);
    EXPECT_EQ(game.Text(card + "MoneyRow/Amount"), "140");
    EXPECT_EQ(game.Text(card + "TokensRow/Amount"), "3");
    // Tapped after the card shows the raised amounts, so the wallet must grow by those and not by
    // the first 70 and 2.
    game.Tap(card + "SaveButton");
    game.Send({{"cmd", "frames"}, {"n", 3}});
    EXPECT_EQ(game.Pref("money"), 1140);
    EXPECT_EQ(game.Pref("tokens"), 8);
}
