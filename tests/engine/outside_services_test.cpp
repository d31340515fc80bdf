// The delivery queue, service events and the simulated outside services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/services/simulated_services.h"
#include "engine_fixtures.h"
#include "platform/engine/engine.h"

using Engine::GameObject;
using Engine::HeadlessRunner;

namespace {

// The number lets a journal line show which raise ran the handler: raising with {2} makes First
// write "first 2".
struct Payload {
    int value = 0;
};
using TestEvent = Engine::ServiceEvent<void, Payload>;

// A component, so that its subscriptions have an owner that a scene can destroy. Its handlers
// write to a journal kept outside it, which can still be read once the component is gone.
class Listener final : public Engine::ComponentOf<Listener, Engine::Behaviour> {
public:
    static const char* KindName() { return "Listener"; }
    // Neither pointer is owned. ListenerScene sets both while the scene loads, and the handlers
    // use them unchecked, so they must be set before the first raise.
    std::vector<std::string>* journal = nullptr;
    TestEvent* event = nullptr;
    void First(void*, const Payload& payload) {
        journal->push_back("first " + std::to_string(payload.value));
    }
    // Edits the subscription list from inside a handler: it takes First off and puts Third on
    // while the event is still being raised.
    void Second(void*, const Payload&) {
        journal->push_back("second");
        // Changes made while the event runs apply from the next raise.
        event->Unsubscribe(*this, &Listener::First);
        event->Subscribe(*this, &Listener::Third);
    }
    void Third(void*, const Payload&) { journal->push_back("third"); }
};

// The component keeps the addresses of this object's journal and event, so a fixture has to stay
// where it was constructed. LoadScene has run the lambda by the time it returns, which is why
// tests can use the pointers at once.
struct ListenerScene {
    HeadlessRunner runner;
    Listener* listener = nullptr;
    GameObject* object = nullptr;
    std::vector<std::string> journal;
    TestEvent event;
    ListenerScene() {
        EngineTest::LoadScene(runner, [this](Engine::Scene& scene) {
            object = &scene.CreateObject("Listener");
            listener = &object->AddComponent<Listener>();
            listener->journal = &journal;
            listener->event = &event;
        });
    }
};

}  // namespace

// Subscriptions form a list, not a set: the same method subscribed twice has two entries, and one
// Unsubscribe takes away one of them. Removing something that has no entry changes nothing.
TEST(ServiceEvent, SubscribingTwiceRunsTwiceAndRemovingRemovesOne) {
    ListenerScene fixture;
    Listener& listener = *fixture.listener;
    fixture.event.Unsubscribe(listener, &Listener::First);  // not there: nothing
    fixture.event.Subscribe(listener, &Listener::First);
    fixture.event.Subscribe(listener, &Listener::First);
    fixture.event.Raise(nullptr, {1});
    EXPECT_EQ(fixture.journal, (std::vector<std::string>{"first 1", "first 1"}));
    fixture.event.Unsubscribe(listener, &Listener::First);
    fixture.event.Unsubscribe(listener, &Listener::Third);  // another method: nothing
    // Drops the two lines of the first raise, so the next check sees what the second raise wrote
    // and nothing else.
    fixture.journal.clear();
    fixture.event.Raise(nullptr, {2});
    EXPECT_EQ(fixture.journal, (std::vector<std::string>{"first 2"}));
    EXPECT_EQ(fixture.event.SubscriptionCount(), 1u);
}

TEST(ServiceEvent, ChangesDuringARaiseApplyToTheNextOne) {
    ListenerScene fixture;
    Listener& listener = *fixture.listener;
    // Second has to be subscribed ahead of First. The other way round, First would already have
    // written "first 1" before Second could remove it.
    fixture.event.Subscribe(listener, &Listener::Second);
    fixture.event.Subscribe(listener, &Listener::First);
    fixture.event.Raise(nullptr, {1});
    // First was removed before its turn; Third was added meanwhile.
    EXPECT_EQ(fixture.journal, (std::vector<std::string>{"second"}));
}

TEST(ServiceEvent, HandlersOfADestroyedOwnerNeverRun) {
    ListenerScene fixture;
    fixture.event.Subscribe(*fixture.listener, &Listener::First);
    fixture.runner.runtime.CurrentScene().Destroy(*fixture.object);
    // The frame lets the destruction take effect before the event is raised. The fixture's object
    // and listener pointers must not be used after it.
    fixture.runner.Frames(1);
    fixture.event.Raise(nullptr, {1});
    EXPECT_TRUE(fixture.journal.empty());
    // The entry is gone from the count too, so a dead owner's subscription is dropped and not
    // merely passed over.
    EXPECT_EQ(fixture.event.SubscriptionCount(), 0u);
}

TEST(DeliveryQueue, RunsAtItsPointOfTheFrameAndNeverInsideThePost) {
    std::vector<std::string> journal;  // outlives the scene's last hooks
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Engine::Scene& scene) {
        auto& recorder = scene.CreateObject("R").AddComponent<EngineTest::Recorder>(&journal, "r");
        recorder.onFrame = [&](EngineTest::Recorder&) {
            // Limits the hook to one post. Without the check the second frame would post again and
            // leave an extra delivery waiting.
            if (runner.runtime.time.frameCount == 1) {
                runner.runtime.Deliveries().Post(
                    [&] { journal.push_back("posted in a frame hook"); });
            }
        };
    });
    // Posted between frames, so it is due in the first of the two frames below, ahead of that
    // frame's hooks.
    runner.runtime.Deliveries().Post([&] { journal.push_back("posted before the frame"); });
    // Both lines come from loading the scene. The posted text is absent, which shows that Post
    // stores the function and returns without running it.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.load", "r.enable"}));
    // The first frame runs the early delivery and makes the second post; the second frame delivers
    // that one. No fixed step falls in the first frame here, so "r.fixed" appears once, ahead of
    // the second delivery.
    runner.Frames(2);
    // After the fixed steps and the UI, before the frame hooks; one posted
    // in a frame hook waits for the next frame.
    const std::vector<std::string> expected{
        "r.load",  "r.enable", "r.start", "posted before the frame",
        "r.frame", "r.late",   "r.fixed", "posted in a frame hook",
        "r.frame", "r.late"};
    EXPECT_EQ(journal, expected);
}

TEST(DeliveryQueue, DelaysCountUnscaledTimeInOrderOfDueTimeThenPosting) {
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [](Engine::Scene&) {});
    runner.runtime.time.timeScale = 0;  // paused: deliveries still come
    std::vector<int> order;
    auto& queue = runner.runtime.Deliveries();
    // Each function records the place it should come in, not the place it was posted in. This one
    // is posted first but has the longest delay, so it must run last.
    queue.Post([&] { order.push_back(3); }, 0.5);
    queue.Post([&] { order.push_back(1); }, 0.1);
    // Has the same delay as the post before it, so the order of posting has to decide between
    // them.
    queue.Post([&] { order.push_back(2); }, 0.1);
    // A frame lasts 1/60 s, so 5 frames stay short of the 0.1 s delay, 7 pass it, and 31 in total
    // pass 0.5 s.
    runner.Frames(5);  // 0.083 s
    EXPECT_TRUE(order.empty());
    runner.Frames(2);  // 0.117 s
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    runner.Frames(24);  // 0.517 s
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

namespace {

// A scene with nothing in it and the simulated services on screen.
struct OnScreen {
    HeadlessRunner runner;
    Engine::SimulatedServices services;
    // Four of the options are overwritten here, so a caller's values for them are lost. Others,
    // such as videoNetworkSupported, get through as passed. The tests' waits rest on these times:
    // 0.5 s for a load and 2 s for a video.
    explicit OnScreen(Engine::SimulatedServiceOptions options = {}) {
        options.onScreen = true;
        options.loadSeconds = 0.5;
        options.videoSeconds = 2;
        options.products = {{"coins_500", "500 coins", "0.99 USD"}};
        services = Engine::InstallSimulatedServices(runner.runtime, options);
        EngineTest::LoadScene(runner, [](Engine::Scene& scene) { scene.CreateObject("Root"); });
    }
    // Looks the path up in the current scene on every call, because overlays come and go and a
    // scene change replaces everything. Gives null when nothing has that path.
    GameObject* Find(const char* path) { return runner.runtime.CurrentScene().Find(path); }
    // A missing or inactive object gives false without a tap being tried, so ASSERT_TRUE on the
    // result also checks that the control is there and can be used.
    bool Tap(const char* path) {
        GameObject* object = Find(path);
        return object != nullptr && object->ActiveInHierarchy() && runner.Tap(*object);
    }
};

// Writes the events of an ad into one list in the order they arrive, so a single comparison checks
// which events came, how often and in what order.
struct AdJournal : Engine::Object {
    std::vector<std::string> lines;
    void Loaded(Engine::RewardedAd*, const Engine::AdEventArgs&) { lines.push_back("loaded"); }
    // Keeps the reason in the line, so a test can compare it: a scripted failure reads "failed No
    // fill".
    void Failed(Engine::RewardedAd*, const Engine::AdFailedToLoadArgs& a) {
        lines.push_back("failed " + a.message);
    }
    void Earned(Engine::RewardedAd*, const Engine::AdReward&) { lines.push_back("earned"); }
    void Closed(Engine::RewardedAd*, const Engine::AdEventArgs&) { lines.push_back("closed"); }
    // Makes this journal the owner of all four subscriptions. Call it before the frames that
    // deliver the events, since an event raised earlier leaves no line.
    void Watch(Engine::RewardedAd& ad) {
        ad.onAdLoaded.Subscribe(*this, &AdJournal::Loaded);
        ad.onAdFailedToLoad.Subscribe(*this, &AdJournal::Failed);
        ad.onUserEarnedReward.Subscribe(*this, &AdJournal::Earned);
        ad.onAdClosed.Subscribe(*this, &AdJournal::Closed);
    }
};

}  // namespace

TEST(SimulatedAds, AVideoCountsDownThenRewardsAndClosesOnTheCloseButton) {
    OnScreen world;
    auto ad = world.runner.runtime.Ads().CreateRewardedAd("unit");
    AdJournal journal;
    ad->LoadAd({});
    // Watching after LoadAd still catches the result, because a load reports in a later frame and
    // not from inside the call.
    journal.Watch(*ad);
    EXPECT_TRUE(journal.lines.empty());  // nothing inside the load call
    // Equals the loadSeconds that OnScreen sets, so the load is due by the end of this wait.
    world.runner.Seconds(0.5);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"loaded"}));
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    // Showing uses up the loaded ad at once, before any frame has run. Another Show would need
    // another load.
    EXPECT_FALSE(ad->IsLoaded());
    world.runner.Frames(1);
    ASSERT_NE(world.Find("AdOverlay"), nullptr);
    EXPECT_EQ(world.Find("AdOverlay/Countdown")->GetComponent<Engine::Text>()->text,
              "Reward in 2 s");
    // Slightly more than the 2 s video, so the countdown has surely ended. The reward comes at
    // that point, while "closed" waits for the viewer to tap the button.
    world.runner.Seconds(2.05);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"loaded", "earned"}));
    EXPECT_EQ(world.Find("AdOverlay/Countdown")->GetComponent<Engine::Text>()->text,
              "Reward earned!");
    ASSERT_TRUE(world.Tap("AdOverlay/CloseButton"));
    // The result of the tap is delivered in the next frame, so the journal is read after it.
    world.runner.Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"loaded", "earned", "closed"}));
    EXPECT_EQ(world.Find("AdOverlay"), nullptr);
}

TEST(SimulatedAds, ClosingEarlyOrLeavingTheSceneGivesNoReward) {
    // Runs both ways of leaving early, each in a fresh world, so neither sees the other's ad or
    // journal. The flag is printed on failure to tell them apart.
    for (bool leaveScene : {false, true}) {
        OnScreen world;
        auto ad = world.runner.runtime.Ads().CreateRewardedAd("unit");
        AdJournal journal;
        ad->LoadAd({});
        journal.Watch(*ad);
        world.runner.Seconds(0.5);
        ad->Show();
        // The ad has been up for one frame, far short of the 2 s that earn the reward.
        world.runner.Frames(1);
        if (leaveScene) {
            // Replaces the scene while the ad is up, with no button tapped. The ad must still
            // report "closed", or a game waiting for that event would wait for good.
            world.runner.runtime.LoadSceneNow(0);
            world.runner.Seconds(1.1);
        } else {
            ASSERT_TRUE(world.Tap("AdOverlay/CloseButton"));
            world.runner.Frames(1);
        }
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"loaded", "closed"})) << leaveScene;
        // The service itself must be free again too, not only the ad object.
        EXPECT_FALSE(world.services.ads->Showing());
    }
}

TEST(SimulatedAds, ScriptedLoadsComeFirstAndChanceUsesTheSeed) {
    OnScreen world;
    // Decides the outcome of the next load and no further: the first load below fails and the
    // second succeeds.
    world.services.ads->ScriptNextLoad(false);
    auto ad = world.runner.runtime.Ads().CreateRewardedAd("unit");
    AdJournal journal;
    journal.Watch(*ad);
    ad->LoadAd({});
    world.runner.Seconds(0.5);
    // The same ad object can be asked again after a failed load; no new one is created.
    ad->LoadAd({});
    world.runner.Seconds(0.5);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"failed No fill", "loaded"}));

    // With a rate between 0 and 1 the same seed gives the same outcomes.
    auto outcomes = [](std::uint64_t seed) {
        // A new runner for every call starts the random sequence again from the seed. Sharing one
        // would let the second string carry on where the first ended.
        HeadlessRunner runner(seed);
        Engine::SimulatedServiceOptions options;
        options.loadFailureRate = 0.5;
        Engine::SimulatedAds ads(runner.runtime, options);
        std::string result;
        // Asks for 16 outcomes without loading an ad, and writes them as a string such as "+-++"
        // so that two runs compare in one step.
        for (int i = 0; i < 16; ++i) result += ads.NextLoadSucceeds() ? '+' : '-';
        return result;
    };
    EXPECT_EQ(outcomes(7), outcomes(7));
    // Both signs have to occur, which shows that a rate of 0.5 really draws. As the seed is fixed,
    // the result does not change from run to run.
    EXPECT_NE(outcomes(7).find('-'), std::string::npos);
    EXPECT_NE(outcomes(7).find('+'), std::string::npos);
}

TEST(SimulatedAds, ThePlacementCanBeSkippedFinishedOrFail) {
    struct Case {
        const char* how;
        Engine::ShowResult expected;
    };
    // Each case gets its own world, because a show uses up the placement and leaves a result
    // behind.
    for (const Case& c : {Case{"skip button", Engine::ShowResult::Skipped},
                          Case{"watched", Engine::ShowResult::Finished},
                          Case{"fail", Engine::ShowResult::Failed}}) {
        OnScreen world;
        Engine::VideoAdNetwork& network = world.runner.runtime.VideoAds();
        EXPECT_FALSE(network.IsReady("video"));
        // Starts the first load, so the placement is ready 0.5 s later. Before this call it was
        // not ready.
        network.Initialize("1234567", false);
        world.runner.Seconds(0.5);
        ASSERT_TRUE(network.IsReady("video"));
        std::vector<Engine::ShowResult> results;
        // The callback fills a local list by reference, so the frames that deliver the result have
        // to run inside this loop body.
        network.Show("video", {[&](Engine::ShowResult r) { results.push_back(r); }});
        world.runner.Frames(1);
        EXPECT_FALSE(network.IsReady("video"));
        const std::string how = c.how;
        if (how == "skip button") {
            ASSERT_TRUE(world.Tap("AdOverlay/SkipButton"));
        } else if (how == "watched") {
            world.runner.Seconds(2.05);
            // The button still exists after the video has ended but is inactive, so the viewer can
            // no longer skip and has to close.
            EXPECT_FALSE(world.Find("AdOverlay/SkipButton")->ActiveInHierarchy());
            ASSERT_TRUE(world.Tap("AdOverlay/CloseButton"));
        } else {
            // Acts for the viewer directly instead of tapping a control on the overlay.
            EXPECT_TRUE(world.services.ads->Act(Engine::ViewerAction::Fail));
        }
        world.runner.Frames(1);
        // Compares the whole list, so a show that reported twice, such as Skipped and then
        // Finished, would fail as well.
        EXPECT_EQ(results, std::vector<Engine::ShowResult>{c.expected}) << how;
        // One more load time. The placement loads again after each outcome without a second
        // Initialize.
        world.runner.Seconds(0.5);
        EXPECT_TRUE(network.IsReady("video")) << "the placement fills again";
    }
}

TEST(SimulatedAds, AnUnsupportedNetworkNeverGetsReady) {
    Engine::SimulatedServiceOptions options;
    options.videoNetworkSupported = false;
    OnScreen world(options);
    Engine::VideoAdNetwork& network = world.runner.runtime.VideoAds();
    EXPECT_FALSE(network.IsSupported());
    network.Initialize("1234567", false);
    // Four times the load time, so a load that had started would have ended by now.
    world.runner.Seconds(2);
    EXPECT_FALSE(network.IsReady("video"));
}

namespace {

// One button that sells "coins_500" and one separate listener. Each writes to its own list, so a
// test can tell which of them a completion reached.
struct PurchaseScene {
    HeadlessRunner runner;
    Engine::SimulatedServices services;
    std::vector<std::string> byButton, byListener;
    // The flag decides whether a purchase opens a sheet to tap or is left for the test to complete
    // through the store.
    explicit PurchaseScene(bool onScreen) {
        Engine::SimulatedServiceOptions options;
        options.onScreen = onScreen;
        options.products = {{"coins_500", "500 coins", "0.99 USD"}};
        services = Engine::InstallSimulatedServices(runner.runtime, options);
        EngineTest::LoadScene(runner, [this](Engine::Scene& scene) {
            GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<Engine::Canvas>();
            canvas.AddComponent<Engine::UIRect>().stretch = true;
            GameObject& button = canvas.AddChild("Pack");
            button.AddComponent<Engine::UIRect>().rect = {100, 100, 300, 200};
            button.AddComponent<Engine::Image>();
            button.AddComponent<Engine::Button>();
            auto& purchase = button.AddComponent<Engine::PurchaseButton>();
            purchase.productId = "coins_500";
            purchase.onPurchaseComplete = [this](const Engine::Product* p) {
                byButton.push_back(p->id);
            };
            scene.CreateObject("Listener")
                .AddComponent<Engine::PurchaseListener>()
                .onPurchaseComplete = [this](const Engine::Product* p) {
                byListener.push_back(p->id);
            };
        });
        // Gives the new components one frame before a test taps the button or completes a
        // purchase.
        runner.Frames(1);
    }
    bool Tap(const char* path) {
        GameObject* object = runner.runtime.CurrentScene().Find(path);
        return object != nullptr && object->ActiveInHierarchy() && runner.Tap(*object);
    }
};

}  // namespace

TEST(SimulatedStore, TheSheetBuysOnceOrCancels) {
    PurchaseScene world(true);
    ASSERT_TRUE(world.Tap("Canvas/Pack"));
    // While a sheet is open this holds the id of the product on it; otherwise it is empty, as
    // checked after the purchase.
    EXPECT_EQ(world.services.store->OpenSheet(), "coins_500");
    EXPECT_EQ(world.runner.runtime.CurrentScene()
                  .Find("StoreSheet/Sheet/Price")
                  ->GetComponent<Engine::Text>()
                  ->text,
              "0.99 USD");
    ASSERT_TRUE(world.Tap("StoreSheet/Sheet/BuyButton"));
    world.runner.Frames(2);
    EXPECT_EQ(world.byButton, std::vector<std::string>{"coins_500"});
    EXPECT_FALSE(world.services.store->OpenSheet());

    ASSERT_TRUE(world.Tap("Canvas/Pack"));
    ASSERT_TRUE(world.Tap("StoreSheet/Sheet/CancelButton"));
    world.runner.Frames(2);
    // Still the one entry from the first purchase, so cancelling added none. The listener got
    // nothing either, because the button took the completion.
    EXPECT_EQ(world.byButton, std::vector<std::string>{"coins_500"});
    EXPECT_TRUE(world.byListener.empty());
}

TEST(SimulatedStore, ACompletionGoesToItsButtonElseToTheListener) {
    PurchaseScene world(false);
    // Three completions without a sheet. The first matches the button's productId; "Coins_500"
    // differs in case alone and "anything" is not among the products, so both go to the listener,
    // in the order they were completed.
    world.services.store->Complete("coins_500");
    world.services.store->Complete("Coins_500");
    world.services.store->Complete("anything");
    EXPECT_TRUE(world.byButton.empty());  // never inside the call
    world.runner.Frames(1);
    EXPECT_EQ(world.byButton, std::vector<std::string>{"coins_500"});
    EXPECT_EQ(world.byListener, (std::vector<std::string>{"Coins_500", "anything"}));
}

TEST(SimulatedStore, AProductTheStoreDoesNotSellOpensNoSheet) {
    PurchaseScene world(true);
    // Asks the store directly, since the button in this scene can only ask for "coins_500". The id
    // is not in the product list, so no sheet opens and nobody is told of a completion.
    world.runner.runtime.Purchases().Purchase("coins_999");
    EXPECT_FALSE(world.services.store->OpenSheet());
    world.runner.Frames(1);
    EXPECT_TRUE(world.byButton.empty());
    EXPECT_TRUE(world.byListener.empty());
}

TEST(SimulatedGameServices, TheAccountSheetPicksOrCancels) {
    OnScreen world;
    auto& games = world.runner.runtime.GameServices();
    games.InitializeInstance(Engine::GameServicesConfigurationBuilder().RequestIdToken().Build());
    std::vector<Engine::SignInStatus> results;
    // Collects every answer in order, so the checks on back() look at the latest request.
    auto record = [&](Engine::SignInStatus s) { results.push_back(s); };
    games.Authenticate(Engine::SignInInteractivity::CanPromptAlways, record);
    world.runner.Frames(1);
    ASSERT_NE(world.Find("AccountSheet"), nullptr);
    games.Authenticate(Engine::SignInInteractivity::CanPromptAlways, record);  // while open
    world.runner.Frames(1);
    // The second request is turned away with its own answer, while the first stays pending until
    // an account is picked. That is why there is one entry and not two.
    EXPECT_EQ(results, std::vector<Engine::SignInStatus>{Engine::SignInStatus::AlreadyInProgress});
    // The index counts from 0, so this is the second account on the sheet.
    ASSERT_TRUE(world.Tap("AccountSheet/Sheet/Account[1]"));
    world.runner.Frames(1);
    EXPECT_EQ(results.back(), Engine::SignInStatus::Success);
    EXPECT_EQ(world.services.gameServices->SignedInAccount(), "Second Tester");

    // Ends the session, so the next request has to ask again and cancelling it leaves no account
    // signed in.
    games.SignOut();
    games.Authenticate(Engine::SignInInteractivity::CanPromptAlways, record);
    world.runner.Frames(1);
    ASSERT_TRUE(world.Tap("AccountSheet/Sheet/CancelButton"));
    world.runner.Frames(1);
    EXPECT_EQ(results.back(), Engine::SignInStatus::Canceled);
    EXPECT_FALSE(world.services.gameServices->SignedInAccount());

    // A scripted outcome answers the next request by itself, so no sheet appears for it.
    world.services.gameServices->ScriptNextOutcome(Engine::SignInStatus::NetworkError);
    games.Authenticate(Engine::SignInInteractivity::CanPromptAlways, record);
    world.runner.Frames(1);
    EXPECT_EQ(results.back(), Engine::SignInStatus::NetworkError);
    EXPECT_EQ(world.Find("AccountSheet"), nullptr);
}
