/*
 * Passes service settings through the JSON reader and checks that valid text is accepted and that
 * a bad value is refused with an error naming the setting. The refusal cases each spoil one spot
 * in a fresh copy of the valid document from `Good`, so the refusal can be traced to that one
 * change.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/service_settings.h"

namespace {

// Holds exactly one product, `coins_500`; the duplicate case below relies on both its id and its
// place at index 0.
nlohmann::json Good() {
    return nlohmann::json::parse(R"({
      "ads": {"applicationId": "ca-app-pub-0000000000000000~0000000000",
              "rewardedVideoUnitId": "ca-app-pub-0000000000000000/0000000001",
              "rewardedAdUnitId": "ca-app-pub-0000000000000000/0000000002",
              "videoNetworkGameId": "0000000"},
      "gameServices": {"applicationId": "000000000000",
                       "webClientId": "000000000000-000simulated0web0client0for0tests0only.apps.example.invalid"},
      "store": {"products": [{"id": "coins_500", "title": "500 coins", "price": "0.99 USD"}]},
      "simulated": {"loadSeconds": 1, "loadFailureRate": 0.1, "accounts": ["A"]}
    })");
}

}  // namespace

TEST(ServiceSettings, TheShippedFileAndAGoodOneRead) {
    const auto shipped = Services::LoadServiceSettings(Services::DefaultServiceSettingsFile());
    ASSERT_TRUE(shipped) << shipped.error;
    // Tied to the shipped file: adding or removing a product there means changing this number.
    EXPECT_EQ(shipped.settings->products.size(), 6u);
    const auto good = Services::ParseServiceSettings(Good().dump());
    ASSERT_TRUE(good) << good.error;
    EXPECT_EQ(good.settings->rewardedAdUnitId, "ca-app-pub-0000000000000000/0000000002");
    EXPECT_DOUBLE_EQ(good.settings->loadFailureRate, 0.1);
}

TEST(ServiceSettings, BadValuesAreRefusedNamingTheSetting) {
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* named;
    };
    // Most rows miss the valid form by little: a slash where the tilde belongs, a digit too few, a
    // letter among digits. The network game ids have six and eight digits around the accepted
    // seven.
    const Case cases[] = {
        {"/ads/applicationId", "ca-app-pub-0000000000000000/0000000000", "ads.applicationId"},
        {"/ads/applicationId", "ca-app-pub-000000000000000~0000000000", "ads.applicationId"},
        {"/ads/applicationId", "xx-app-pub-0000000000000000~0000000000", "ads.applicationId"},
        {"/ads/rewardedVideoUnitId", "ca-app-pub-0000000000000000~0000000001",
         "ads.rewardedVideoUnitId"},
        {"/ads/rewardedAdUnitId", "ca-app-pub-0000000000000000/000000000a", "ads.rewardedAdUnitId"},
        {"/ads/rewardedAdUnitId", 5, "ads.rewardedAdUnitId must be text"},
        {"/ads/videoNetworkGameId", "123456", "ads.videoNetworkGameId"},
        {"/ads/videoNetworkGameId", "12345678", "ads.videoNetworkGameId"},
        {"/gameServices/applicationId", "00000000000a", "gameServices.applicationId"},
        {"/gameServices/webClientId", "short", "gameServices.webClientId"},
        {"/store/products/0/id", "", "store.products[0].id is empty"},
        {"/store/products/1",
         {{"id", "coins_500"}, {"title", "t"}, {"price", "p"}},
         "listed twice"},
        {"/simulated/loadFailureRate", 1.5, "simulated.loadFailureRate"},
        {"/simulated/extra", 1, "unknown setting simulated.extra"},
        {"/ads/typo", "x", "unknown setting ads.typo"},
    };
    for (const Case& c : cases) {
        nlohmann::json settings = Good();
        // Assigning through a pointer creates what is not there yet, so `/ads/typo` adds a key and
        // `/store/products/1` appends a second product.
        settings[nlohmann::json::json_pointer(c.pointer)] = c.value;
        const auto result = Services::ParseServiceSettings(settings.dump());
        EXPECT_FALSE(result) << c.pointer;
        EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    }
    // A row can only assign a value, so a missing key needs its own case. The whole message is
    // compared here.
    nlohmann::json missing = Good();
    missing["gameServices"].erase("webClientId");
    EXPECT_EQ(Services::ParseServiceSettings(missing.dump()).error,
              "gameServices.webClientId is missing");
    EXPECT_EQ(Services::ParseServiceSettings("{").error, "not valid JSON");
}
