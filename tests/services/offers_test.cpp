// The rewarded-video offers and the sign-in button on the instant services.
#include <gtest/gtest.h>

#include "offers_fixture.h"
#include "services/ad_mob_manager.h"
#include "services/ads_manager.h"
#include "services/gp_authentication.h"
#include "services/mob_ads_rewarded.h"

using ServicesTest::OfferScene;

namespace {

using OlderScene = OfferScene<Kelvaro::AdMobManager>;

// The listener finds the offer through `scene` at the time of the click, so `scene` has to outlive
// the button.
void AuthorOlder(OlderScene& scene) {
    scene.offer->economyManager = *scene.wallet;
    scene.offer->btnReward = *scene.button;
    scene.button->AddListener([&scene] { scene.offer->OnGetMorePointsClicked(); });
}

// With one handler per event the sum is 4 while a video is under way and 0 once all have been
// taken off. `adReward` must exist by the time this is called.
size_t OlderSubscriptions(const Kelvaro::AdMobManager& offer) {
    return offer.adReward->onAdLoaded.SubscriptionCount() +
           offer.adReward->onAdRewarded.SubscriptionCount() +
           offer.adReward->onAdClosed.SubscriptionCount() +
           offer.adReward->onAdFailedToLoad.SubscriptionCount();
}

}  // namespace

TEST(OlderOffer, AWatchedVideoPaysOnceFreesTheButtonAndLeavesNoSubscription) {
    OlderScene scene(AuthorOlder);
    EXPECT_EQ(scene.offer->idApp, "ca-app-pub-0000000000000000~0000000000");
    EXPECT_EQ(scene.offer->idReward, "ca-app-pub-0000000000000000/0000000001");
    EXPECT_EQ(OlderSubscriptions(*scene.offer), 0u);  // nothing loaded at start
    // The second round shows that nothing is left over from the first: a reward handler still
    // attached would pay twice and push the balance past 1200.
    for (int round = 1; round <= 2; ++round) {
        scene.button->Click();
        EXPECT_FALSE(scene.button->interactable);
        EXPECT_EQ(OlderSubscriptions(*scene.offer), 4u);
        // Five frames are enough for the load, the show, the reward and the close, since the
        // simulated load takes no time.
        scene.runner.Frames(5);
        // The network reports its own reward (10 coins); the offer pays its own amount.
        EXPECT_EQ(scene.Money(), 1000 + 100 * round);
        EXPECT_TRUE(scene.button->interactable);
        EXPECT_EQ(OlderSubscriptions(*scene.offer), 0u);
    }
}

// A failed load says so and leaves the button to be pressed again, which
// tries another load.
TEST(OlderOffer, AFailedLoadLogsOnceSaysSoAndTurnsTheButtonBackOn) {
    OlderScene scene(AuthorOlder);
    // The notice is attached after the start hook has run, so the offer has to look at the field
    // when the load fails, not only at start.
    Engine::GameObject& noticeObject = scene.runner.runtime.CurrentScene().CreateObject("Notice");
    auto& notice = noticeObject.AddComponent<Engine::Text>();
    scene.offer->unavailableNotice = &notice;
    // Scripted before the click, because the click is what starts the load.
    scene.services.ads->ScriptNextLoad(false);
    scene.button->Click();
    EXPECT_FALSE(scene.button->interactable) << "off while it loads";
    scene.runner.Frames(5);
    EXPECT_EQ(scene.Lines("Failed to load ad"), 1);
    EXPECT_EQ(notice.text, Kelvaro::AdMobManager::kNoVideo);
    EXPECT_TRUE(scene.button->interactable);
    EXPECT_EQ(OlderSubscriptions(*scene.offer), 0u);
    EXPECT_EQ(scene.Money(), 1000);
    scene.services.ads->ScriptNextLoad(true);
    // This second click works only because the failure turned the button back on.
    scene.button->Click();
    scene.runner.Frames(5);
    EXPECT_EQ(notice.text, "") << "a loaded video clears the notice";
}

namespace {

using NewerScene = OfferScene<MobAdsRewarded>;

// No listener is added, as the tests call `ShowRewardedAd` themselves. The unit identifier is set
// on the offer here, while the older offer takes its own from the service settings.
void AuthorNewer(NewerScene& scene) {
    scene.offer->economyManager = *scene.wallet;
    scene.offer->coinsAmount = 250;
    scene.offer->rewardedUnitId = "ca-app-pub-0000000000000000/0000000002";
}

// Leaves out `onAdLoaded`, which this offer does not subscribe to; the first test below checks
// that separately.
size_t NewerSubscriptions(const MobAdsRewarded& offer) {
    return offer.rewardedAd->onAdFailedToLoad.SubscriptionCount() +
           offer.rewardedAd->onUserEarnedReward.SubscriptionCount() +
           offer.rewardedAd->onAdClosed.SubscriptionCount();
}

}  // namespace

TEST(NewerOffer, PreloadsAgainAfterACloseAndAfterAFailure) {
    NewerScene scene(AuthorNewer);
    // Nothing has been tapped yet: the video that is ready after these frames was requested by the
    // offer itself.
    scene.runner.Frames(2);
    ASSERT_TRUE(scene.offer->rewardedAd->IsLoaded());
    EXPECT_EQ(NewerSubscriptions(*scene.offer), 3u);
    EXPECT_EQ(scene.offer->rewardedAd->onAdLoaded.SubscriptionCount(), 0u);

    scene.offer->ShowRewardedAd();
    scene.runner.Frames(5);
    // 1000 to begin with plus the authored 250.
    EXPECT_EQ(scene.Money(), 1250);
    EXPECT_TRUE(scene.offer->rewardedAd->IsLoaded()) << "loaded again without a tap";
    EXPECT_EQ(NewerSubscriptions(*scene.offer), 3u);

    // The video to be shown is already loaded, so these two failures fall on the reload after its
    // close and on the first retry. The third attempt is not scripted and succeeds, which is why
    // more frames are given below.
    scene.services.ads->ScriptNextLoad(false);
    scene.services.ads->ScriptNextLoad(false);
    scene.offer->ShowRewardedAd();
    scene.runner.Frames(8);
    EXPECT_EQ(scene.Money(), 1500);
    EXPECT_TRUE(scene.offer->rewardedAd->IsLoaded()) << "retried at once after two failures";
    // Still three after a close and two failures, so handlers do not pile up from load to load. A
    // second reward handler would pay the 250 twice.
    EXPECT_EQ(NewerSubscriptions(*scene.offer), 3u);
}

TEST(NewerOffer, ATapBeforeTheVideoHasLoadedIsIgnored) {
    auto options = NewerScene::Instant();
    // One second is about 60 frames, so the constructor's single frame and the three below end
    // well before the load does.
    options.loadSeconds = 1;
    NewerScene scene(AuthorNewer, options);
    scene.offer->ShowRewardedAd();
    scene.runner.Frames(3);
    EXPECT_FALSE(scene.services.ads->Showing());
    // Long enough for the load to finish; a tap that had been remembered would put the video on
    // screen now.
    scene.runner.Seconds(1);
    EXPECT_TRUE(scene.offer->rewardedAd->IsLoaded());
    EXPECT_FALSE(scene.services.ads->Showing()) << "no show was queued by the early tap";
}

TEST(NewerOffer, AVideoClosedEarlyPaysNothing) {
    NewerScene scene(AuthorNewer);
    scene.runner.Frames(2);
    // Set once the video is loaded and before it is shown. The close without a reward must still
    // start the next load, as the last check shows.
    scene.services.ads->instantViewer = Engine::ViewerAction::Close;
    scene.offer->ShowRewardedAd();
    scene.runner.Frames(5);
    EXPECT_EQ(scene.Money(), 1000);
    EXPECT_TRUE(scene.offer->rewardedAd->IsLoaded());
}

TEST(NewerOffer, TheDestroyHookLeavesNoSubscriptionAndStartsNoLoad) {
    NewerScene scene(AuthorNewer);
    scene.runner.Frames(2);
    Engine::RewardedAd& ad = *scene.offer->rewardedAd;
    // Calls only the hook, so the component and its ad are still there to be inspected afterwards.
    scene.offer->OnDestroy();
    EXPECT_EQ(ad.onAdClosed.SubscriptionCount() + ad.onAdFailedToLoad.SubscriptionCount() +
                  ad.onUserEarnedReward.SubscriptionCount(),
              0u);
    // A load begun by the hook would leave a delivery waiting here.
    EXPECT_EQ(scene.runner.runtime.Deliveries().Pending(), 0u);
}

namespace {

using SecondScene = OfferScene<Kelvaro::AdsManager>;

void AuthorSecond(SecondScene& scene) {
    scene.offer->economyManager = *scene.wallet;
    scene.button->AddListener([&scene] { scene.offer->ShowRewardedAd(); });
}

}  // namespace

TEST(SecondNetworkOffer, PaysOnlyWhenFinishedAndLogsEachOutcome) {
    // One row for each way a viewing can end, with the log level, the exact line and the balance
    // that must follow.
    struct Case {
        Engine::ViewerAction viewer;
        Engine::Log::Level level;
        const char* line;
        int money;
    };
    const Case cases[] = {
        {Engine::ViewerAction::Fail, Engine::Log::Level::Error, "The ad failed to be shown.", 1000},
        {Engine::ViewerAction::Skip, Engine::Log::Level::Info,
         "The ad was skipped before reaching the end.", 1000},
        {Engine::ViewerAction::Watch, Engine::Log::Level::Info, "The ad was successfully shown.",
         1100},
    };
    for (const Case& c : cases) {
        // A new scene for each row puts the balance back to 1000, so the 1100 of the last row is a
        // single payment of 100.
        SecondScene scene(AuthorSecond);
        scene.runner.Frames(2);
        ASSERT_TRUE(scene.runner.runtime.VideoAds().IsReady("video"));
        scene.services.ads->instantViewer = c.viewer;
        // Drops what was logged during start, so the one line expected below comes from the click.
        scene.runner.runtime.log.TakeLines();
        scene.button->Click();
        scene.runner.Frames(4);
        EXPECT_EQ(scene.Money(), c.money) << c.line;
        const auto lines = scene.runner.runtime.log.TakeLines();
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_EQ(lines[0].level, c.level);
    }
}

TEST(SecondNetworkOffer, AnUnknownOutcomeDoesNothing) {
    SecondScene scene(AuthorSecond);
    scene.runner.runtime.log.TakeLines();
    // Goes straight to the handler with a number cast to the enum, to reach the path where no
    // known result matches. It must neither log nor pay.
    scene.offer->HandleShowResult(static_cast<Engine::ShowResult>(7));
    EXPECT_TRUE(scene.runner.runtime.log.TakeLines().empty());
    EXPECT_EQ(scene.Money(), 1000);
}

TEST(SecondNetworkOffer, OnAnUnsupportedDeviceTheButtonDoesNothing) {
    auto options = SecondScene::Instant();
    options.videoNetworkSupported = false;
    SecondScene scene(AuthorSecond, options);
    scene.runner.Frames(5);
    // Emptied here so that the final check speaks for the click alone.
    scene.runner.runtime.log.TakeLines();
    scene.button->Click();
    scene.runner.Frames(5);
    EXPECT_FALSE(scene.services.ads->Showing());
    EXPECT_EQ(scene.Money(), 1000);
    EXPECT_TRUE(scene.runner.runtime.log.TakeLines().empty());
}

namespace {

using SignInScene = OfferScene<GPAuthentication>;

// Adds no listener: the component binds its own to this button at start, which the first test
// below counts.
void AuthorSignIn(SignInScene& scene) { scene.offer->m_SignIn = *scene.button; }

}  // namespace

TEST(SignIn, StartConfiguresAndActivatesThePluginAndBindsSignIn) {
    SignInScene scene(AuthorSignIn);
    const auto& games = *scene.services.gameServices;
    // Must hold before the checks below, which dereference the configuration.
    ASSERT_TRUE(games.Configuration());
    EXPECT_TRUE(games.Configuration()->requestIdToken);
    EXPECT_TRUE(games.Configuration()->requestServerAuthCode);
    EXPECT_FALSE(games.Configuration()->forceRefresh);
    EXPECT_TRUE(games.Active());
    EXPECT_EQ(scene.button->ListenerCount(), 1u);
}

// The first tap only signs in. Each later one signs out and in again, whatever the first result
// was, so after the third there are 3 sign-outs and 4 authentications.
TEST(SignIn, AfterAnyFirstResultEachTapSignsOutOnceAndInOnce) {
    for (Engine::SignInStatus first :
         {Engine::SignInStatus::Success, Engine::SignInStatus::Canceled,
          Engine::SignInStatus::NetworkError}) {
        SignInScene scene(AuthorSignIn);
        auto& games = *scene.services.gameServices;
        games.ScriptNextOutcome(first);
        scene.button->Click();
        EXPECT_EQ(games.Authentications(), 1);
        // Lets the scripted result arrive before the next tap.
        scene.runner.Frames(1);
        for (int tap = 1; tap <= 3; ++tap) {
            scene.button->Click();
            scene.runner.Frames(1);
            EXPECT_EQ(games.SignOuts(), tap) << Engine::SignInStatusName(first);
            EXPECT_EQ(games.Authentications(), tap + 1);
            // One listener means the action was replaced and not added to; a second would run two
            // actions on each tap.
            EXPECT_EQ(scene.button->ListenerCount(), 1u);
        }
    }
}

TEST(SignIn, ReloadingTheSceneBindsSignInAgain) {
    SignInScene scene(AuthorSignIn);
    // The game service belongs to the fixture and not to the scene, so this reference and its
    // counts carry over the reload.
    auto& games = *scene.services.gameServices;
    scene.button->Click();
    scene.runner.Frames(1);
    scene.runner.runtime.LoadSceneNow(0);
    scene.runner.Frames(1);
    scene.button->Click();  // the new scene's button
    scene.runner.Frames(1);
    // The new button starts with plain sign-in again, although a sign-in had already completed in
    // the old scene: two authentications and no sign-out.
    EXPECT_EQ(games.SignOuts(), 0);
    EXPECT_EQ(games.Authentications(), 2);
}
