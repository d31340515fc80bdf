#pragma once
// The level-end screen of a puzzle scene: works out what a win is worth from
// the stars earned now and before, counts the rewards up on the win screen,
// and saves the result on the way out (save-and-return, restart or back).
//
// It lives on an object that is active from the scene's start, so its start
// hook reads the balances before any win and its counts run while the win
// screen is still hidden.

#include <memory>
#include <string>
#include <vector>

#include "platform/ad_sdk.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/sequence.h"
#include "platform/engine/ui.h"
#include "progress/analitycs_component.h"

namespace Kelvaro {

// The level end reads the board; code that builds a LevelFinish includes
// the board's header too.
class GameManagerPuzzle;

// Rewards by difficulty, stars just earned and the best star count stored
// before. Pure, so the tables can be tested alone.
int MoneyReward(bool isHard, int stars, int bestBefore);
int TokenReward(bool isHard, int stars, int bestBefore);
// How many win-screen markers, from the first on, the level paid before.
int MarkersAlreadyPaid(bool isHard, int bestBefore);
// The table value times the level's coefficient, as 32-bit floats, the
// fraction dropped; a product outside the integers saturates (NaN gives 0).
int ScaledMoney(int base, float moneyCoef);

class LevelFinish : public Engine::ComponentOf<LevelFinish, Engine::Behaviour> {
public:
    static const char* KindName() { return "LevelFinish"; }
    static constexpr double kCountStepSeconds = 0.05;

    Engine::Ref<Engine::Text> moneyT;
    Engine::Ref<Engine::Text> tokenT;
    Engine::Ref<Engine::GameObject> loadingScreen;
    Engine::Ref<GameManagerPuzzle> gameManagerPuzzle;
    Engine::Ref<AnalitycsComponent> analitycsComponent;
    int moneyAmount = 0;
    int tokensAmount = 0;
    int difficult = 0;
    bool isHard = false;
    int tokens = 0;
    int money = 0;
    float moneyCoef = 0;
    // The bonus video: a watched one doubles the money reward and adds a token.
    Engine::Ref<Engine::Button> btnReward;
    // What a challenge's win card leaves out (it pays nothing), and its title.
    std::vector<Engine::Ref<Engine::GameObject>> rewardsOnly;
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Text> challengeNote;  // shown in the rewards' place
    // The empty sockets under the board's token markers (`sprays`): three,
    // the third only on hard levels. A marker shows in its socket once the
    // level has paid that token, before or with this result.
    std::vector<Engine::Ref<Engine::GameObject>> markerSlots;
    std::shared_ptr<Engine::RewardedAd> rewardedAd;  // made in the start hook
    std::string rewardedUnitId;                      // authored from the settings

    void OnStart() override;
    void OnDestroy() override;

    // Called by the board on a win, after it has counted the stars.
    virtual void AddMoneyAndTokens();
    Engine::Sequence SlowScaleMoney(int startM, int endM);
    Engine::Sequence SlowScaleTokens(int startT, int endT);
    Engine::Sequence checkTokens();

    // Button actions of the win screen.
    void SaveAndLoad();
    void RestartLevel();
    void ButtonBack();
    void ShowRewardedAd();

    void RequestVideoAd();
    Engine::AdRequest AdRequestBuild();
    void HandleRewardedAdLoaded(Engine::RewardedAd* sender, const Engine::AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(Engine::RewardedAd* sender,
                                      const Engine::AdFailedToLoadArgs& args);
    void HandleUserEarnedReward(Engine::RewardedAd* sender, const Engine::AdReward& args);
    void HandleRewardedAdClosed(Engine::RewardedAd* sender, const Engine::AdEventArgs& args);

    void VisitFields(Engine::FieldVisitor& visitor) override;

private:
    int BestBefore() const;
    int StarsEarned() const;
    // Writes the stars key when the result beats it; true when it did.
    bool KeepBestStars();
    void StoreBalances();
    // A challenge board keeps only its fewest moves, by its deal's code.
    // The challenge's best moves, kept per code (its moves left out).
    void KeepChallengeBest();
    std::string ChallengeBestKey() const;
    // The statistics' moves against the optimum, saved with the stars.
    void CountWin();
    void UnsubscribeVideo();
    // Fills the first `earned` token sockets and empties the rest.
    void ShowEarnedMarkers(int earned);
    // Bonus tokens earned (one at most, a bonus being once per level end):
    // checkTokens adds them to the table value it sets, so a bonus earned
    // while it runs is kept and shown.
    int bonusTokens_ = 0;
};

}  // namespace Kelvaro
