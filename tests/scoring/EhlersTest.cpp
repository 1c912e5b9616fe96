// Ehlers: both keys, the ratios and the four verdict bands of each test.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Test 9: the first `points` keyed entries answered as keyed, every other item the other way.
TestArrays motivationToSucceed(int points)
{
    // Every one of the 41 items starts at answer 1, so items on no list keep that answer.
    Answers a(41, 2, 1);
    int given = 0;
    for (auto [item, keyed] : entriesOf(ehlersMuKey()))
        a.set(item, given++ < points ? keyed : 3 - keyed);
    return a;
}

// Test 10: `points` items answered with a scoring answer, the others with an answer that does not score.
TestArrays motivationToAvoidFailure(int points)
{
    // All 30 items start at answer 0 and each is overwritten by the group loop below.
    Answers a(30, 3, 0);
    int given = 0;
    for (const EhlersInGroup &g : ehlersInKey()) {
        // The smallest answer from 1 up that is not among the group's scoring answers: 2 for {1,
        // 0}, 1 for {2, 0}, 3 for {1, 2}, 1 for {2, 3}; since it starts at 1 it never matches the
        // 0 entries.
        int missing = 1;
        while (std::ranges::find(g.scoringAnswers, missing) != g.scoringAnswers.end())
            ++missing;
        // `given` runs on across groups, so the scoring items are the first items of the earliest
        // groups in key order.
        for (int item : itemsOf(g.items))
            a.set(item, given++ < points ? g.scoringAnswers[0] : missing);
    }
    return a;
}

struct EhlersCase {
    Tst test;
    int points;
    double value;
    const char *text;
};

} // namespace

TEST(Ehlers, MotivationToSucceedKey)
{
    const ScaleKey &key = ehlersMuKey();
    EXPECT_EQ(key.scale, Sc::ElMu);
    // 23 entries keyed to answer 1 and 9 to answer 2 make the 32 of the divisor, leaving nine of
    // the 41 items unkeyed.
    EXPECT_EQ(itemCount(key.answer1), 23);
    EXPECT_EQ(itemCount(key.answer2), 9);
    EXPECT_EQ(itemCount(key.answer3), 0);
    EXPECT_EQ(key.divisor, 32);
    std::set<int> keyed;
    for (auto [item, answer] : entriesOf(key)) {
        EXPECT_TRUE(keyed.insert(item).second) << "item " << item << " twice";
        EXPECT_TRUE(item >= 1 && item <= 41) << item;
    }
    std::set<int> unkeyed;
    for (int i = 1; i <= 41; ++i)
        if (!keyed.count(i))
            unkeyed.insert(i);
    // These nine items count for nothing; the flip in OnlyTheScoringAnswersOfAnItemCount leaves
    // the scores unchanged.
    EXPECT_EQ(unkeyed, (std::set<int>{1, 11, 12, 19, 23, 33, 34, 35, 40}));
}

TEST(Ehlers, MotivationToAvoidFailureKey)
{
    // Each group as its item count and its scoring answers; the counts 7 + 5 + 5 + 6 + 4 + 3 add
    // up to 30.
    const std::pair<int, std::array<int, 2>> groups[] = {{7, {1, 0}}, {5, {2, 0}}, {5, {3, 0}},
                                                         {6, {1, 2}}, {4, {1, 3}}, {3, {2, 3}}};
    const auto key = ehlersInKey();
    ASSERT_EQ(key.size(), std::size(groups));
    std::set<int> items;
    for (std::size_t g = 0; g < key.size(); ++g) {
        EXPECT_EQ(itemCount(key[g].items), groups[g].first) << g;
        EXPECT_EQ(key[g].scoringAnswers, groups[g].second) << g;
        for (int item : itemsOf(key[g].items))
            EXPECT_TRUE(items.insert(item).second) << "item " << item << " twice";
    }
    // Thirty distinct items running from 1 to 30 mean every item of test 10 is in exactly one
    // group.
    EXPECT_EQ(items.size(), 30u);
    EXPECT_EQ(*items.begin(), 1);
    EXPECT_EQ(*items.rbegin(), 30);
    EXPECT_EQ(kEhlersInDivisor, 30);
}

TEST(Ehlers, Cases)
{
    // Band edges for test 9: 8 points (.25) is low, 9 (9 / 32 = .28) is middle, 16 (.5) is
    // moderately high, and 21 (21 / 32 = .66) is too high. For test 10, 8 / 30 = .27 is low, 9 /
    // 30 = .3 is middle, 15 is moderately high from .5, and 19 / 30 = .63 is too high. Values of 0
    // and 1 print without a point.
    const EhlersCase cases[] = {
        {Tst::EhlersSuccess, 0, 0, "Низкая мотивация к успеху Км =  0"},
        {Tst::EhlersSuccess, 8, 0.25, "Низкая мотивация к успеху Км =  .25"},
        {Tst::EhlersSuccess, 9, 0.28, "Средний уровень мотивации Км =  .28"},
        {Tst::EhlersSuccess, 15, 0.47, "Средний уровень мотивации Км =  .47"},
        {Tst::EhlersSuccess, 16, 0.5, "Умеренно высокий уровень мотивации Км =  .5"},
        {Tst::EhlersSuccess, 20, 0.62, "Умеренно высокий уровень мотивации Км =  .62"},
        {Tst::EhlersSuccess, 21, 0.66, "Слишком высокий уровень мотивации Км =  .66"},
        {Tst::EhlersSuccess, 32, 1, "Слишком высокий уровень мотивации Км =  1"},
        {Tst::EhlersFailure, 0, 0, "Низкая мотивация к избеганию неудач, защите Км =  0"},
        {Tst::EhlersFailure, 8, 0.27, "Низкая мотивация к избеганию неудач, защите Км =  .27"},
        {Tst::EhlersFailure, 9, 0.3, "Средний уровень мотивации к избеганию неудач, защите Км =  .3"},
        {Tst::EhlersFailure, 15, 0.5, "Умеренно высокий уровень мотивации к избеганию неудач, защите  Км =  .5"},
        {Tst::EhlersFailure, 18, 0.6, "Умеренно высокий уровень мотивации к избеганию неудач, защите  Км =  .6"},
        {Tst::EhlersFailure, 19, 0.63, "Слишком высокий уровень мотивации к избеганию неудач, защите Км =  .63"},
        {Tst::EhlersFailure, 30, 1, "Слишком высокий уровень мотивации к избеганию неудач, защите Км =  1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "test " << numTstOf(c.test) << ", " << c.points << " points");
        const TestArrays answers =
            c.test == Tst::EhlersSuccess ? motivationToSucceed(c.points) : motivationToAvoidFailure(c.points);
        const Outcome r = score(c.test, answers);
        const Sc value = c.test == Tst::EhlersSuccess ? Sc::ElMu : Sc::ElIn;
        EXPECT_EQ(r.scores[value], Score::ofDouble(c.value));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        // each test leaves the other's value alone
        EXPECT_EQ(r.scores[c.test == Tst::EhlersSuccess ? Sc::ElIn : Sc::ElMu], Score::whole(0));
    }
}

TEST(Ehlers, OnlyTheScoringAnswersOfAnItemCount)
{
    // Starts from a zero-point run, overwrites the given items in Otv directly and returns ElIn as
    // a double.
    const auto in = [](std::initializer_list<std::pair<int, int>> answers) {
        TestArrays a = motivationToAvoidFailure(0);
        for (auto [item, answer] : answers)
            a.Otv[item] = static_cast<qint16>(answer);
        return score(Tst::EhlersFailure, a).scores.d(Sc::ElIn);
    };
    // Item 3 scores on answers 1 and 3 but not on 2, and item 7 scores on 3 but not on 1: one
    // point gives 1 / 30 = .03 and two points give 2 / 30 = .07.
    EXPECT_EQ(in({{3, 2}, {7, 1}}), 0.0);
    EXPECT_EQ(in({{3, 1}}), 0.03);
    EXPECT_EQ(in({{3, 3}, {7, 3}}), 0.07);

    const Outcome base = score(Tst::EhlersSuccess, motivationToSucceed(10));
    TestArrays unkeyedFlipped = motivationToSucceed(10);
    // Swapping 1 and 2 on every unkeyed item must leave all the scores as in the base run.
    for (int i : {1, 11, 12, 19, 23, 33, 34, 35, 40})
        unkeyedFlipped.Otv[i] = static_cast<qint16>(3 - unkeyedFlipped.Otv[i]);
    EXPECT_EQ(score(Tst::EhlersSuccess, unkeyedFlipped).scores, base.scores);
}
