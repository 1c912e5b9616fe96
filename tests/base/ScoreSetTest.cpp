// The score set: names, precision, the values of each test and the taken rule.
#include "base/ScoreSet.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"

#include <gtest/gtest.h>

// Ten columns are flagged single and the ten names below are all flagged, so these ten are exactly
// the single ones.
TEST(ScoreSet, EightyThreeColumnsTenSingle)
{
    int singles = 0;
    for (const auto &c : scoreColumns())
        singles += c.single ? 1 : 0;
    EXPECT_EQ(scoreColumns().size(), 83u);
    EXPECT_EQ(singles, 10);
    for (const char *name : {"SpL", "MMCp", "MMEt", "MMIe", "MMN", "Le10", "PoDe", "StrP", "KLI", "KLQ4"})
        EXPECT_TRUE(scoreColumn(*scoreByName(QString::fromLatin1(name))).single) << name;
}

TEST(ScoreSet, ValuesPerTest)
{
    // Each pair is a test number and how many score columns it owns. Numbers 0 and 13 expect none,
    // which the conditional below gives when testOfNumber finds no test. The counts for 1 to 12
    // add to 84 against 83 columns, so some column is listed under more than one test.
    const std::pair<int, size_t> counts[] = {{1, 8}, {2, 1}, {3, 1},  {4, 2},  {5, 2},   {6, 30}, {7, 10},
                                             {8, 8}, {9, 1}, {10, 1}, {11, 3}, {12, 17}, {0, 0},  {13, 0}};
    for (auto [numTst, n] : counts) {
        const auto test = testOfNumber(numTst);
        EXPECT_EQ(test ? scoresOfTest(*test).size() : 0, n) << numTst;
    }
    // Columns of a test keep their order: the MMPI list runs from MMA to MMN.
    EXPECT_EQ(scoreColumn(scoresOfTest(Tst::Mmpi).front()).name, std::string("MMA"));
    EXPECT_EQ(scoreColumn(scoresOfTest(Tst::Mmpi).back()).name, std::string("MMN"));
    // A lower-case name still finds Sc::KLE.
    EXPECT_EQ(scoreByName(QStringLiteral("kle")), Sc::KLE);
}

TEST(ScoreSet, TakenWhenAnyValueAboveZero)
{
    // A fresh set has no test taken. For numbers without a test the check short-circuits and
    // passes.
    ScoreSet s;
    for (int t = 0; t <= 13; ++t) {
        const auto test = testOfNumber(t);
        EXPECT_FALSE(test && s.isTaken(*test)) << t;
    }
    s[Sc::Le5] = Score::ofDouble(0.25);
    EXPECT_TRUE(s.isTaken(Tst::Leonhard));
    // The one Meh column makes both Mehrabian tests taken, so it is counted under each.
    s[Sc::Meh] = Score::ofDouble(0.5);
    EXPECT_TRUE(s.isTaken(Tst::Mehrabian32));
    EXPECT_TRUE(s.isTaken(Tst::Mehrabian30));
    // A null value is not positive, so Keirsey stays untaken.
    s[Sc::KeE] = Score::null();
    EXPECT_FALSE(s.isTaken(Tst::Keirsey));
    // zeroTest writes whole zeros, not nulls: Le5 comes back as kind Whole and the test is no
    // longer taken.
    s.zeroTest(Tst::Leonhard);
    EXPECT_FALSE(s.isTaken(Tst::Leonhard));
    EXPECT_EQ(s[Sc::Le5].kind(), Score::Kind::Whole);
}

TEST(ScoreSet, NullCountsAsZero)
{
    EXPECT_EQ(Score::null().toDouble(), 0.0);
    EXPECT_FALSE(Score::null().isPositive());
    // With the single flag set, an empty QVariant still gives a score that is not positive.
    // Without the flag it gives a null.
    EXPECT_FALSE(Score::fromVariant(QVariant(), true).isPositive());
    EXPECT_TRUE(Score::fromVariant(QVariant(), false).isNull());
}

TEST(ScoreSet, VariantRoundTripKeepsPrecision)
{
    // One value of each kind. The flag passed back is taken from the kind, so the float comes back
    // as Single rather than Double.
    const Score values[] = {Score::whole(0), Score::whole(3), Score::ofDouble(0.42), Score::ofSingle(0.27f),
                            Score::null()};
    for (const Score &v : values) {
        const bool single = v.kind() == Score::Kind::Single;
        EXPECT_EQ(Score::fromVariant(v.toVariant(), single), v);
    }
}

TEST(MdlPsy, StartState)
{
    const MdlPsy fresh;
    EXPECT_EQ(fresh.KoD, 0);
    EXPECT_EQ(fresh.RegMode, 0);
    for (const auto &c : scoreColumns())
        EXPECT_EQ(fresh.scores.d(c.id), 0.0);
    // A new array has no answers recorded, so an answer reads 0.
    const TestArrays a = TestArrays::create(3, 2);
    EXPECT_EQ(a.questions(), 3);
    EXPECT_EQ(a.variants(), 2);
    EXPECT_EQ(a.answer(4), 0);
}
