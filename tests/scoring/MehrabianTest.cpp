// Mehrabian, both forms: the coefficient from the points of the chosen variants and its verdict.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Variant k is worth k points; the answers reach `sum` points: every item `sum / n`, the first `sum % n` one more.
TestArrays pointSum(int items, int sum)
{
    Answers a(items, 7, sum / items);
    a.pointsByVariant({1, 2, 3, 4, 5, 6, 7});
    a.range(1, sum % items, sum / items + 1);
    return a;
}

struct MehrabianCase {
    const char *name;
    Tst test;
    TestArrays answers;
    double meh;
    const char *text;
};

} // namespace

TEST(Mehrabian, Cases)
{
    const MehrabianCase cases[] = {
        {"163 of 224 rounds to .73", Tst::Mehrabian32, pointSum(32, 163), 0.73,
         "Ваш коэффициент мотивации =  .73 - ориентация на успех."},
        {"161 of 224 rounds to .72", Tst::Mehrabian32, pointSum(32, 161), 0.72, "Ваш коэффициент мотивации =  .72"},
        {"57 of 210 rounds to .27", Tst::Mehrabian30, pointSum(30, 57), 0.27,
         "Ваш коэффициент мотивации =  .27 - избегание неудач."},
        {"59 of 210 rounds to .28", Tst::Mehrabian30, pointSum(30, 59), 0.28, "Ваш коэффициент мотивации =  .28"},
        {"all worth 7, form 32", Tst::Mehrabian32, pointSum(32, 224), 1,
         "Ваш коэффициент мотивации =  1 - ориентация на успех."},
        {"all worth 7, form 30", Tst::Mehrabian30, pointSum(30, 210), 1,
         "Ваш коэффициент мотивации =  1 - ориентация на успех."},
        {"all worth 4, form 32", Tst::Mehrabian32, pointSum(32, 128), 0.57, "Ваш коэффициент мотивации =  .57"},
        {"all worth 4, form 30", Tst::Mehrabian30, pointSum(30, 120), 0.57, "Ваш коэффициент мотивации =  .57"},
        {"all worth 1, form 30", Tst::Mehrabian30, pointSum(30, 30), 0.14,
         "Ваш коэффициент мотивации =  .14 - избегание неудач."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(c.test, c.answers);
        EXPECT_EQ(r.scores[Sc::Meh], Score::ofDouble(c.meh));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

// The points are taken from the chosen variant of each item: a reversed item is worth 8 - k.
TEST(Mehrabian, PointsOfTheChosenVariantOfEachItem)
{
    Answers a(32, 7, 7);
    a.pointsByVariant({1, 2, 3, 4, 5, 6, 7});
    for (int i = 2; i <= 32; i += 2)
        for (int k = 1; k <= 7; ++k)
            a.points(k, i, 8 - k);
    const Outcome r = score(Tst::Mehrabian32, a); // 16 items of 7 and 16 of 1 point: 128 / 224
    EXPECT_EQ(r.scores[Sc::Meh], Score::ofDouble(0.57));
}

// No answer, or an answer beyond the variants that carry points, adds nothing.
TEST(Mehrabian, AnswersWithoutPointsAddNothing)
{
    Answers a(30, 7, 7);
    a.pointsByVariant({1, 2, 3, 4, 5, 6, 7});
    a.range(1, 15, 0);
    const Outcome r = score(Tst::Mehrabian30, a); // 15 * 7 = 105 of 210
    EXPECT_EQ(r.scores[Sc::Meh], Score::ofDouble(0.5));
    EXPECT_EQ(r.text, QStringLiteral("Ваш коэффициент мотивации =  .5"));
}

// Points that are not whole numbers sum exactly: 32 items of 0.875 and of 2.625 are 28 and 84 of 224, the halves
// .125 and .375, which go to the even hundredth; thirty items of 1.3 are 39 of 210.
TEST(Mehrabian, FractionalPointsSumExactly)
{
    struct Case {
        Tst test;
        double points;
        double meh;
    };
    for (const Case &c : {Case{Tst::Mehrabian32, 0.875, 0.12}, Case{Tst::Mehrabian32, 2.625, 0.38},
                          Case{Tst::Mehrabian30, 1.3, 0.19}, Case{Tst::Mehrabian30, 6.65, 0.95}}) {
        SCOPED_TRACE(c.points);
        Answers a(c.test == Tst::Mehrabian32 ? 32 : 30, 7, 1);
        a.pointsByVariant({c.points, 1, 1, 1, 1, 1, 1});
        EXPECT_EQ(score(c.test, a).scores[Sc::Meh], Score::ofDouble(c.meh));
    }
}
