// The level-end reward tables: money, tokens, markers already paid, and the
// money coefficient.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cmath>

#include "progress/level_finish.h"

namespace {

using Kelvaro::MarkersAlreadyPaid;
using Kelvaro::MoneyReward;
using Kelvaro::ScaledMoney;
using Kelvaro::TokenReward;

struct RewardCase {
    bool hard;
    int stars;
    int bestBefore;
    int money, tokens, markersPaid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << (c.hard ? "hard, " : "easy, ") << c.stars << " stars, best before " << c.bestBefore;
}

class Rewards : public testing::TestWithParam<RewardCase> {};

TEST_P(Rewards, FollowTheTables) {
    const RewardCase& c = GetParam();
    EXPECT_EQ(MoneyReward(c.hard, c.stars, c.bestBefore), c.money);
    EXPECT_EQ(TokenReward(c.hard, c.stars, c.bestBefore), c.tokens);
    EXPECT_EQ(MarkersAlreadyPaid(c.hard, c.bestBefore), c.markersPaid);
}

constexpr bool kEasy = false, kHard = true;

INSTANTIATE_TEST_SUITE_P(
    Tables, Rewards,
    testing::Values(
        // easy, 3 stars
        RewardCase{kEasy, 3, 0, 70, 2, 0}, RewardCase{kEasy, 3, 1, 65, 2, 0},
        RewardCase{kEasy, 3, 2, 55, 1, 1}, RewardCase{kEasy, 3, 3, 35, 0, 2},
        RewardCase{kEasy, 3, 4, 0, 0, 0},
        // easy, 2 and 1 stars
        RewardCase{kEasy, 2, 0, 30, 1, 0}, RewardCase{kEasy, 2, 1, 25, 1, 0},
        RewardCase{kEasy, 2, 2, 15, 0, 1}, RewardCase{kEasy, 2, 3, 15, 0, 2},
        RewardCase{kEasy, 2, 7, 15, 0, 0}, RewardCase{kEasy, 1, 0, 10, 0, 0},
        RewardCase{kEasy, 1, 1, 5, 0, 0}, RewardCase{kEasy, 1, 3, 5, 0, 2},
        RewardCase{kEasy, 1, 9, 5, 0, 0},
        // hard
        RewardCase{kHard, 3, 0, 100, 3, 0}, RewardCase{kHard, 3, 1, 90, 3, 0},
        RewardCase{kHard, 3, 2, 75, 2, 1}, RewardCase{kHard, 3, 3, 45, 0, 3},
        RewardCase{kHard, 3, 5, 0, 0, 0}, RewardCase{kHard, 2, 0, 46, 1, 0},
        RewardCase{kHard, 2, 1, 36, 1, 0}, RewardCase{kHard, 2, 2, 21, 0, 1},
        RewardCase{kHard, 2, 3, 21, 0, 3}, RewardCase{kHard, 2, 4, 21, 0, 0},
        RewardCase{kHard, 1, 0, 17, 0, 0}, RewardCase{kHard, 1, 2, 7, 0, 1},
        RewardCase{kHard, 1, 4, 7, 0, 0},
        // a star count the board never gives pays nothing
        RewardCase{kEasy, 0, 0, 0, 0, 0}, RewardCase{kHard, 4, 0, 0, 0, 0},
        // a negative stored count (never written by the game) counts as out of range
        RewardCase{kEasy, 3, -1, 0, 0, 0}, RewardCase{kHard, 2, -1, 21, 0, 0}));

// Over a level's life an easy level pays 2 tokens and a hard one 3, at once
// or in steps.
TEST(Rewards, TokensOverALevelsLife) {
    for (bool hard : {false, true}) {
        EXPECT_EQ(TokenReward(hard, 3, 0) + TokenReward(hard, 3, 3), hard ? 3 : 2);
        EXPECT_EQ(TokenReward(hard, 2, 0) + TokenReward(hard, 3, 2), hard ? 3 : 2);
    }
}

struct CoefCase {
    int base;
    float coef;
    int money;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CoefCase& c, std::ostream* os) { *os << c.base << " x " << c.coef; }

class MoneyCoefficient : public testing::TestWithParam<CoefCase> {};

TEST_P(MoneyCoefficient, MultipliesAsFloatsAndDropsTheFraction) {
    EXPECT_EQ(ScaledMoney(GetParam().base, GetParam().coef), GetParam().money);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyCoefficient,
    testing::Values(CoefCase{65, 1.5f, 97}, CoefCase{70, 1.0f, 70}, CoefCase{70, 1.1f, 77},
                    CoefCase{55, 1.3f, 71}, CoefCase{46, 2.2f, 101}, CoefCase{100, 3.2f, 320},
                    CoefCase{35, 0.0f, 0}, CoefCase{10, -1.5f, -15}, CoefCase{100, 1e30f, INT_MAX},
                    CoefCase{100, -1e30f, INT_MIN}, CoefCase{100, std::nanf(""), 0}));

}  // namespace
