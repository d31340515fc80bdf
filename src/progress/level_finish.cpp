/*
 * Prices a win, counts the payout up on the card and writes the result when the player leaves.
 * OnStart has to run first, as it copies the level's settings and the stored balances that the
 * reward is later added to. AddMoneyAndTokens then sets the amounts and starts the counts, and
 * checkTokens sets the token amount once more after a delay. For an ordinary level the stars and
 * balances are written by SaveAndLoad or RestartLevel, so until then the stored stars still mean
 * the best before this win. A challenge or daily board branches off at the win: its records are
 * kept at once and it pays nothing.
 */
#include "progress/level_finish.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/challenge.h"
#include "board/daily_deal.h"
#include "board/puzzle_hint.h"
#include "board/game_manager_puzzle.h"
#include "board/level_records.h"
#include "platform/engine/engine.h"
#include "progress/analitycs_component.h"
#include "progress/economy_manager.h"
#include "progress/keys.h"
#include "progress/return_to_menu.h"
#include "progress/statistics.h"

namespace Kelvaro {

namespace {

using Records = MenuManagerPuzzleRecords;

// Easy and hard stars have separate keys, so a hard win is priced against earlier hard results
// alone.
std::string StarsKey(bool isHard, int level) {
    const std::string& chapter = Records::levelData.chapterName;
    return isHard ? Keys::HardStars(chapter, level) : Keys::EasyStars(chapter, level);
}

}  // namespace

// --- The tables ---

int MoneyReward(bool isHard, int stars, int bestBefore) {
    // By best before 0, 1, 2, 3; any other stored value takes the last column.
    static constexpr int kEasy[3][5] = {
        {10, 5, 5, 5, 5}, {30, 25, 15, 15, 15}, {70, 65, 55, 35, 0}};
    // Rows are the stars just earned, columns the best before. Three hard stars after a best of
    // one read row 2, column 1 and pay 90; three after three pay 0, while one or two stars still
    // pay on a replay.
    static constexpr int kHard[3][5] = {
        {17, 7, 7, 7, 7}, {46, 36, 21, 21, 21}, {100, 90, 75, 45, 0}};
    if (stars < 1 || stars > 3) return 0;
    const int column = bestBefore >= 0 && bestBefore <= 3 ? bestBefore : 4;
    return (isHard ? kHard : kEasy)[stars - 1][column];
}

// Improving in steps pays the same as one perfect run: on hard, two stars pay 1 and three stars
// later pay 2, which equals the 3 for going straight to three. A best of three, or a stored value
// outside 0 to 3, earns nothing more.
int TokenReward(bool isHard, int stars, int bestBefore) {
    const bool firstTokens = bestBefore == 0 || bestBefore == 1;
    if (stars == 3 && firstTokens) return isHard ? 3 : 2;
    if (stars == 3 && bestBefore == 2) return isHard ? 2 : 1;
    if (stars == 2 && firstTokens) return 1;
    return 0;
}

// The running total of TokenReward for a given best, so the two tables must change together.
int MarkersAlreadyPaid(bool isHard, int bestBefore) {
    if (bestBefore == 2) return 1;
    if (bestBefore == 3) return isHard ? 3 : 2;
    return 0;
}

int ScaledMoney(int base, float moneyCoef) {
    const float product = static_cast<float>(base) * moneyCoef;
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(product)) return 0;
    // 2^31 is the first float past the largest int.
    if (product >= 2147483648.0f) return 2147483647;
    if (product <= -2147483648.0f) return -2147483647 - 1;
    // The cast drops the fraction toward zero: a base of 25 at 1.5 gives 37.
    return static_cast<int>(product);
}

// --- Start and the win ---

void LevelFinish::OnStart() {
    const auto& level = Records::levelData;
    moneyCoef = level.money;
    if (loadingScreen) loadingScreen->SetActive(false);
    moneyAmount = 0;
    tokensAmount = 0;
    difficult = level.difficulty;
    isHard = level.isHard;
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    // Both balances are read once here. StoreBalances writes these copies plus the reward, so a
    // change made to either key during the level would be overwritten.
    tokens = prefs.GetInt(Keys::Tokens(), 0);
    money = prefs.GetInt(Keys::Money(), 0);
    // The bonus video is preloaded from the start.
    rewardedAd = GetRuntime().Ads().CreateRewardedAd(rewardedUnitId);
    RequestVideoAd();
}

// Read from the board on each call, so it is meaningful once the board has counted its stars.
// Without a board it gives 0, which both reward tables answer with 0.
int LevelFinish::StarsEarned() const {
    return gameManagerPuzzle ? gameManagerPuzzle->numberOfStars : 0;
}

int LevelFinish::BestBefore() const {
    return GetRuntime().Prefs().GetInt(StarsKey(isHard, difficult), 0);
}

void LevelFinish::AddMoneyAndTokens() {
    GetRuntime().log.Info("AddMoneyAndTokens");
    if (ChallengeRecords::current) {
        for (auto& object : rewardsOnly) {
            if (object) object->SetActive(false);
        }
        if (title)
            title->text =
                DailyRecords::playing >= 0 ? "Daily deal complete!" : "Challenge complete!";
        // Kept at the win, so every way out of the card keeps it.
        KeepChallengeBest();
        if (challengeNote && gameManagerPuzzle) {
            // KeepChallengeBest writes nothing while isRowOk is false, so the key may be absent;
            // this win's own move count then stands in.
            const int best =
                GetRuntime().Prefs().GetInt(ChallengeBestKey(), gameManagerPuzzle->moveCount);
            challengeNote->text =
                std::string(DailyRecords::playing >= 0 ? "The daily deal" : "A shared board") +
                " pays no rewards\nYour best: " + std::to_string(best) +
                (best == 1 ? " move" : " moves");
            challengeNote->GetGameObject().SetActive(true);
        }
        if (DailyRecords::playing >= 0 && gameManagerPuzzle) {
            const auto hints = GetRuntime().CurrentScene().FindAll<PuzzleHint>();
            RecordDailyWin(GetRuntime().Prefs(), DailyRecords::playing, StarsEarned(),
                           gameManagerPuzzle->moveCount,
                           hints.empty() ? -1 : hints.front()->bestMoves);
        }
        return;
    }
    const int stars = StarsEarned();
    const int bestBefore = BestBefore();

    const int tokenReward = TokenReward(isHard, stars, bestBefore);
    // Set now although checkTokens sets it again, so that leaving the card before that sequence
    // wakes still stores the tokens.
    if (tokenReward > 0) tokensAmount = tokenReward;
    // The sockets show the tokens the level has paid: those of earlier
    // results now, those of this one as they are counted (checkTokens).
    for (size_t i = 0; i < markerSlots.size(); ++i) {
        if (markerSlots[i]) markerSlots[i]->SetActive(i < 2 || isHard);
    }
    if (stars >= 1 && stars <= 3) ShowEarnedMarkers(MarkersAlreadyPaid(isHard, bestBefore));
    if (isHard && stars == 3 && (bestBefore == 0 || bestBefore == 1))
        StartSequence(SlowScaleTokens(2, 3));

    const int base = MoneyReward(isHard, stars, bestBefore);
    if (base > 0) moneyAmount = ScaledMoney(base, moneyCoef);

    // One character assigned, not a literal: GCC 12 misreads that inlined
    // copy as overlapping (-Wrestrict).
    if (tokenT) tokenT->text.assign(1, '0');
    // One coin per step of 0.05 s: 100 coins take about five seconds. The label only follows;
    // moneyAmount is already final, so leaving early loses nothing.
    StartSequence(SlowScaleMoney(0, moneyAmount));
    StartSequence(checkTokens());
}

namespace {

// One value per step: the counting display both labels use.
Engine::Sequence Count(Engine::Ref<Engine::Text> label, int from, int to) {
    // Both ends are shown, and a start above the end shows nothing. The counter is wider than int
    // because the end may be the largest int, where ++i on an int would overflow.
    for (long long i = from; i <= to; ++i) {
        if (label) label->text = std::to_string(i);
        co_await Engine::WaitSeconds{LevelFinish::kCountStepSeconds};
    }
}

}  // namespace

Engine::Sequence LevelFinish::SlowScaleMoney(int startM, int endM) {
    return Count(moneyT, startM, endM);
}

Engine::Sequence LevelFinish::SlowScaleTokens(int startT, int endT) {
    return Count(tokenT, startT, endT);
}

Engine::Sequence LevelFinish::checkTokens() {
    // Read before the first wait, since KeepBestStars may raise the stored value while this
    // sequence sleeps. A later read would take this result for the old best, and no branch below
    // would run.
    const int bestBefore = BestBefore();
    co_await Engine::WaitSeconds{1.5};

    const int stars = StarsEarned();
    const bool firstTokens = bestBefore == 0 || bestBefore == 1;
    const int paidAfter = MarkersAlreadyPaid(isHard, std::max(bestBefore, stars));
    if (stars == 3 && bestBefore == 2) {
        // The amount is assigned, not added to, so a bonus earned during the wait comes back in
        // through bonusTokens_: hard gives 2 + 1 = 3. The table part repeats TokenReward and must
        // agree with it.
        tokensAmount = (isHard ? 2 : 1) + bonusTokens_;
        co_await Engine::WaitSeconds{1.5};
        StartSequence(SlowScaleTokens(0, tokensAmount));
        ShowEarnedMarkers(paidAfter);
    } else if (stars == 3 && firstTokens) {
        tokensAmount = (isHard ? 3 : 2) + bonusTokens_;
        co_await Engine::WaitSeconds{1};
        StartSequence(SlowScaleTokens(0, 1));
        ShowEarnedMarkers(1);
        co_await Engine::WaitSeconds{1};
        // The first token has counted up alone; the rest follow a second later. tokensAmount is
        // read after that wait, so a bonus earned meanwhile joins the count.
        StartSequence(SlowScaleTokens(1, tokensAmount));
        ShowEarnedMarkers(paidAfter);
    } else if (stars == 2 && firstTokens) {
        tokensAmount = 1 + bonusTokens_;
        co_await Engine::WaitSeconds{1};
        StartSequence(SlowScaleTokens(0, tokensAmount));
        ShowEarnedMarkers(paidAfter);
    }
    // A bonus earned while a count above ran may have been overwritten on
    // the label; once every count is done the label shows the amount kept.
    co_await Engine::WaitSeconds{kCountStepSeconds * (tokensAmount + 2)};
    // The wait above outlasts a count from 0: three tokens take four steps, and the wait is five.
    if (bonusTokens_ > 0 && tokenT) tokenT->text = std::to_string(tokensAmount);
}

// --- The ways out ---

bool LevelFinish::KeepBestStars() {
    const int stars = StarsEarned();
    const std::string key = StarsKey(isHard, difficult);
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    // An equal result returns false too, so repeating a best is not reported to the analytics by
    // SaveAndLoad.
    if (prefs.GetInt(key, 0) >= stars) return false;
    prefs.SetInt(key, stars);
    return true;
}

// Writes the balance from the start plus the reward, not an increment, so running it twice does
// not pay twice: 100 and a reward of 25 store 125 both times. Plain addition could overflow, as
// ScaledMoney may return the largest int.
void LevelFinish::StoreBalances() {
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    prefs.SetInt(Keys::Money(), SaturatedSum(money, moneyAmount));
    prefs.SetInt(Keys::Tokens(), SaturatedSum(tokens, tokensAmount));
}

// Unlike StoreBalances this adds to running sums, so it must run once per win.
void LevelFinish::CountWin() {
    if (!gameManagerPuzzle || !gameManagerPuzzle->isRowOk) return;
    const auto hints = GetRuntime().CurrentScene().FindAll<PuzzleHint>();
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    CountLevelWin(prefs, gameManagerPuzzle->moveCount,
                  hints.empty() ? -1 : hints.front()->bestMoves);
    if (!hints.empty()) {
        CountHints(prefs, hints.front()->hintsAsked);
        CountUndos(prefs, hints.front()->undosMade);
    }
}

// Needs a current challenge, which it dereferences unchecked; its callers test for one first. It
// works on a copy, so clearing the moves leaves the shared challenge intact, and codes of one deal
// that differ in their moves share one record.
std::string LevelFinish::ChallengeBestKey() const {
    ChallengeBoard deal = *ChallengeRecords::current;
    deal.moves.clear();
    return Keys::ChallengeBest(EncodeChallenge(deal));
}

void LevelFinish::KeepChallengeBest() {
    if (!ChallengeRecords::current || !gameManagerPuzzle || !gameManagerPuzzle->isRowOk) return;
    const std::string key = ChallengeBestKey();
    Engine::PreferencesStore& prefs = GetRuntime().Prefs();
    const int best = prefs.GetInt(key, 0);
    const int moves = gameManagerPuzzle->moveCount;
    // Zero or less means no record yet. With 12 stored, 11 moves replace it and 12 do not.
    if (best <= 0 || moves < best) prefs.SetInt(key, moves);
}

void LevelFinish::SaveAndLoad() {
    if (ChallengeRecords::current) {
        ReturnToMenu(GetRuntime(), difficult, loadingScreen.Get());
        return;
    }
    // The callback below holds a reference to this local, so it may run only before SaveAndLoad
    // returns.
    const std::string chapter = Records::levelData.chapterName;
    auto saveResult = [this, &chapter] {
        GetRuntime().Prefs().SetInt(isHard ? Keys::IsHardCompleted(chapter, difficult)
                                           : Keys::IsEasyCompleted(chapter, difficult),
                                    1);
        CountWin();
        // KeepBestStars stands first because it stores the stars; behind the analytics test it
        // would be skipped in a scene without that component.
        if (KeepBestStars() && analitycsComponent) {
            analitycsComponent->OnLevelCompleted(chapter, difficult, isHard ? "hard" : "easy",
                                                 StarsEarned());
        }
    };
    ReturnToMenu(GetRuntime(), difficult, loadingScreen.Get(), saveResult,
                 [this] { StoreBalances(); });
}

void LevelFinish::RestartLevel() {
    if (ChallengeRecords::current) {
        // The same challenge again: the deal comes from its seed.
        RestartLevelScene(GetRuntime(), isHard, loadingScreen.Get());
        return;
    }
    // All of this precedes the reload, because the next OnStart reads the balances and the next
    // win is priced against the stored stars.
    CountWin();
    KeepBestStars();
    StoreBalances();
    RestartLevelScene(GetRuntime(), isHard, loadingScreen.Get());
}

// Passes no save callbacks, so CountWin, KeepBestStars and StoreBalances do not run on this way
// out.
void LevelFinish::ButtonBack() { ReturnToMenu(GetRuntime(), difficult, loadingScreen.Get()); }

// --- The bonus video ---

void LevelFinish::ShowRewardedAd() {
    // One doubling per level end.
    if (bonusTokens_ > 0 || !rewardedAd || !rewardedAd->IsLoaded()) return;
    rewardedAd->Show();
    if (btnReward) btnReward->interactable = false;
}

// Attaches the four handlers on each call. The closed and failed handlers therefore detach the old
// set before they call it again.
void LevelFinish::RequestVideoAd() {
    if (!rewardedAd) return;
    rewardedAd->LoadAd(AdRequestBuild());
    rewardedAd->onAdLoaded.Subscribe(*this, &LevelFinish::HandleRewardedAdLoaded);
    rewardedAd->onAdFailedToLoad.Subscribe(*this, &LevelFinish::HandleRewardedAdFailedToLoad);
    rewardedAd->onUserEarnedReward.Subscribe(*this, &LevelFinish::HandleUserEarnedReward);
    rewardedAd->onAdClosed.Subscribe(*this, &LevelFinish::HandleRewardedAdClosed);
}

Engine::AdRequest LevelFinish::AdRequestBuild() { return Engine::AdRequest::Builder().Build(); }

void LevelFinish::HandleRewardedAdLoaded(Engine::RewardedAd*, const Engine::AdEventArgs&) {}

void LevelFinish::HandleUserEarnedReward(Engine::RewardedAd*, const Engine::AdReward&) {
    const int m = moneyAmount;
    const int t = tokensAmount;
    // The old amounts become the starts of the new counts: 90 coins run on from 90 to 180.
    moneyAmount = SaturatedSum(m, m);
    tokensAmount = SaturatedSum(t, 1);
    ++bonusTokens_;
    StartSequence(SlowScaleMoney(m, moneyAmount));
    StartSequence(SlowScaleTokens(t, tokensAmount));
}

void LevelFinish::HandleRewardedAdClosed(Engine::RewardedAd*, const Engine::AdEventArgs&) {
    UnsubscribeVideo();
    RequestVideoAd();
}

void LevelFinish::HandleRewardedAdFailedToLoad(Engine::RewardedAd*,
                                               const Engine::AdFailedToLoadArgs&) {
    UnsubscribeVideo();
    RequestVideoAd();
    // A failed preload offers the button again only while no bonus has been
    // earned; otherwise each later video would double the money once more.
    if (btnReward && bonusTokens_ == 0) btnReward->interactable = true;
}

void LevelFinish::UnsubscribeVideo() {
    if (!rewardedAd) return;
    rewardedAd->onAdLoaded.Unsubscribe(*this, &LevelFinish::HandleRewardedAdLoaded);
    rewardedAd->onAdFailedToLoad.Unsubscribe(*this, &LevelFinish::HandleRewardedAdFailedToLoad);
    rewardedAd->onUserEarnedReward.Unsubscribe(*this, &LevelFinish::HandleUserEarnedReward);
    rewardedAd->onAdClosed.Unsubscribe(*this, &LevelFinish::HandleRewardedAdClosed);
}

// The ad is shared and may outlive this component, so its events must stop pointing here.
void LevelFinish::OnDestroy() { UnsubscribeVideo(); }

void LevelFinish::ShowEarnedMarkers(int earned) {
    if (!gameManagerPuzzle) return;
    auto& sprays = gameManagerPuzzle->sprays;
    for (size_t i = 0; i < sprays.size(); ++i) {
        if (sprays[i]) sprays[i]->SetActive(static_cast<int>(i) < earned);
    }
}

void LevelFinish::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("moneyT", moneyT);
    visitor("tokenT", tokenT);
    visitor("loadingScreen", loadingScreen);
    visitor("gameManagerPuzzle", gameManagerPuzzle);
    visitor("analitycsComponent", analitycsComponent);
    visitor("moneyAmount", moneyAmount);
    visitor("tokensAmount", tokensAmount);
    visitor("difficult", difficult);
    visitor("isHard", isHard);
    visitor("tokens", tokens);
    visitor("money", money);
    visitor("moneyCoef", moneyCoef);
    visitor("btnReward", btnReward);
    visitor("markerSlots", markerSlots);
    visitor("rewardedUnitId", rewardedUnitId);
}

}  // namespace Kelvaro
