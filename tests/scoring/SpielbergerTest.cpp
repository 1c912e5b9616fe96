// Spielberger: the two blocks of points, their ratios in their precisions and the text.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Variant k is worth k points; personal block answers `personal`, situational block answers `situational`.
Answers spielberger(int personal, int situational)
{
    Answers a(40, 4, personal);
    a.range(21, 40, situational);
    a.pointsByVariant({1, 2, 3, 4});
    return a;
}

struct SpielbergerCase {
    const char *name;
    TestArrays answers;
    float personal;
    double situational;
    const char *text;
};

} // namespace

TEST(Spielberger, Cases)
{
    const SpielbergerCase cases[] = {
        {"all worth 4", spielberger(4, 4), 1.0f, 1.0, "Тревожность - личная:  1   ситуативная:  1"},
        {"all worth 1", spielberger(1, 1), 0.25f, 0.25, "Тревожность - личная:  .25   ситуативная:  .25"},
        // 15 * 2 + 5 * 3 = 45 of 80
        {"a personal sum of 45", spielberger(2, 1).range(16, 20, 3), 0.56f, 0.25,
         "Тревожность - личная:  .56   ситуативная:  .25"},
        {"a situational sum of 45", spielberger(4, 2).range(36, 40, 3), 1.0f, 0.56,
         "Тревожность - личная:  1   ситуативная:  .56"},
        // 2 of 80 points is .025, halfway: to the even hundredth
        {"a half to the even hundredth", spielberger(0, 0).set({1, 21}, 2), 0.02f, 0.02,
         "Тревожность - личная:  .02   ситуативная:  .02"},
        // 14 * 2 + 6 * 3 = 46: .575 although its binary neighbour lies below
        {"46 of 80", spielberger(2, 2).range(15, 20, 3).range(35, 40, 3), 0.58f, 0.58,
         "Тревожность - личная:  .58   ситуативная:  .58"},
        {"no answers", spielberger(0, 0), 0.0f, 0.0, "Тревожность - личная:  0   ситуативная:  0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Spielberger, c.answers);
        EXPECT_EQ(r.scores[Sc::SpL], Score::ofSingle(c.personal));
        EXPECT_EQ(r.scores[Sc::SPS], Score::ofDouble(c.situational));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

TEST(Spielberger, BlocksAreIndependent)
{
    const Outcome low = score(Tst::Spielberger, spielberger(2, 1));
    const Outcome high = score(Tst::Spielberger, spielberger(2, 4));
    EXPECT_EQ(high.scores[Sc::SpL], low.scores[Sc::SpL]);
    EXPECT_NE(high.scores[Sc::SPS], low.scores[Sc::SPS]);
    const Outcome other = score(Tst::Spielberger, spielberger(3, 1));
    EXPECT_EQ(other.scores[Sc::SPS], low.scores[Sc::SPS]);
}

// A catalogue row with more variants: a variant numbered 5 or higher adds nothing, whatever its points.
TEST(Spielberger, VariantsBeyondFourAddNothing)
{
    Answers a(40, 7, 5);
    a.pointsByVariant({1, 2, 3, 4, 4, 4, 4});
    a.range(21, 40, 7);
    const Outcome r = score(Tst::Spielberger, a);
    EXPECT_EQ(r.scores[Sc::SpL], Score::ofSingle(0));
    EXPECT_EQ(r.scores[Sc::SPS], Score::ofDouble(0));
}

// Points that are not whole numbers, as a psychologist's own key may hold: the sums are exact, so a sum of exactly
// 34 of 80 is the half .425 and goes to the even hundredth, where a single-precision sum (34.0000076) would give .43.
TEST(Spielberger, FractionalPointsSumExactly)
{
    struct Case {
        const char *name;
        std::initializer_list<double> points; // of variants 1 to 4
        int answer;                           // on every item
        float personal;
        double situational;
    };
    const Case cases[] = {
        {"twenty times 1.7 is 34", {1.7, 2, 3, 4}, 1, 0.42f, 0.42},
        {"twenty times 2.3 is 46", {1, 2.3, 3, 4}, 2, 0.58f, 0.58},
        {"twenty times 0.1 is 2", {1, 2, 0.1, 4}, 3, 0.02f, 0.02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answers a(40, 4, c.answer);
        a.pointsByVariant(c.points);
        const Outcome r = score(Tst::Spielberger, a);
        EXPECT_EQ(r.scores[Sc::SpL], Score::ofSingle(c.personal));
        EXPECT_EQ(r.scores[Sc::SPS], Score::ofDouble(c.situational));
    }
}
