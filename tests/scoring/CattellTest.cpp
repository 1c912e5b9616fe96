// Cattell: the key of the seventeen scales, the points, the ratios and the text with its complements.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// The seventeen scales in the order cattellKey() returns them and in the order items 1 to 102
// cycle through them, so item i falls on kOrder[(i - 1) % 17]: item 1 and item 18 go to MD, item
// 19 to A, item 9 to I, item 102 to Q4; index s also matches CattellCase::values.
constexpr std::array<Sc, 17> kOrder{Sc::KLMD, Sc::KLA, Sc::KLB, Sc::KLC, Sc::KLE,  Sc::KLF,  Sc::KLG,  Sc::KLH, Sc::KLI,
                                    Sc::KLL,  Sc::KLM, Sc::KLN, Sc::KLO, Sc::KLQ1, Sc::KLQ2, Sc::KLQ3, Sc::KLQ4};

Score valueOf(Sc id, double v)
{
    return id == Sc::KLI || id == Sc::KLQ4 ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
}

struct CattellCase {
    const char *name;
    TestArrays answers;
    std::array<double, 17> values; // in the order of kOrder
    const char *textFile;          // the expected text, under tests/data
};

} // namespace

// Items 1 to 102 take the scales in turn, 103 goes to MD, 104 and 105 to B; every item is keyed once.
TEST(Cattell, KeyFollowsTheItemOrder)
{
    const auto key = cattellKey();
    ASSERT_EQ(key.size(), kOrder.size());
    std::map<int, Sc> scaleOf;
    for (std::size_t s = 0; s < key.size(); ++s) {
        const ScaleKey &k = key[s];
        SCOPED_TRACE(scoreColumn(kOrder[s]).name);
        EXPECT_EQ(k.scale, kOrder[s]);
        const bool b = k.scale == Sc::KLB;
        const bool md = k.scale == Sc::KLMD;
        // 102 items over 17 scales give each scale 6; MD adds item 103 for 7 and B adds 104 and
        // 105 for 8; the divisor is entries times keyed points: 8 × 1, 7 × 2 = 14, 6 × 2 = 12.
        EXPECT_EQ(k.entries(), b ? 8 : md ? 7 : 6);
        EXPECT_EQ(k.divisor, b ? 8 : md ? 14 : 12);
        EXPECT_EQ(k.keyedPoints, b ? 1 : 2);
        EXPECT_EQ(k.middlePoints, b ? 0 : 1);
        if (!b) {
            EXPECT_EQ(itemCount(k.answer2), 0);
        }
        // emplace fails on an item already seen, whether it is repeated inside one scale or shared
        // by two.
        for (auto [item, answer] : entriesOf(k))
            EXPECT_TRUE(scaleOf.emplace(item, k.scale).second) << "item " << item << " twice";
    }
    // With the size at 105, the loop below finds every item from 1 to 105 in the map rather than
    // inserting a default for a missing one.
    ASSERT_EQ(scaleOf.size(), 105u);
    for (int i = 1; i <= 105; ++i) {
        // For example item 103 maps to MD, item 104 to B, and item 102 to kOrder[101 % 17] =
        // kOrder[16], Q4.
        const Sc expected = i <= 102 ? kOrder[(i - 1) % 17] : i == 103 ? Sc::KLMD : Sc::KLB;
        EXPECT_EQ(scaleOf[i], expected) << "item " << i;
    }
}

TEST(Cattell, Cases)
{
    // With answer 2 on every item, each scale other than B gets its middle point on every entry: 6
    // × 1 / 12 = .5, and MD 7 × 1 / 14 = .5.
    const CattellCase cases[] = {
        {"answer 2 everywhere",
         Answers(105, 3, 2),
         {0.5, 0.5, 0.38, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         "scoring/cattell-answer-2-everywhere.txt"},
        {"answer 1 everywhere",
         Answers(105, 3, 1),
         {0.29, 0.5, 0.25, 0.5, 0.5, 0.33, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         "scoring/cattell-answer-1-everywhere.txt"},
        {"answer 3 everywhere",
         Answers(105, 3, 3),
         {0.71, 0.5, 0.38, 0.5, 0.5, 0.67, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         "scoring/cattell-answer-3-everywhere.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Cattell, c.answers);
        for (std::size_t s = 0; s < kOrder.size(); ++s)
            EXPECT_EQ(r.scores[kOrder[s]], valueOf(kOrder[s], c.values[s])) << scoreColumn(kOrder[s]).name;
        EXPECT_EQ(r.text, testDataParagraph(QString::fromUtf8(c.textFile)));
    }
}

// 7 of 12 points is .58; its complement is written as .42 in either precision.
TEST(Cattell, ComplementOfTheRoundedValue)
{
    const Outcome r = score(Tst::Cattell, Answers(105, 3, 2).set({19, 9, 102}, 1)); // one more point on A, I and Q4
    EXPECT_EQ(r.scores[Sc::KLA], Score::ofDouble(0.58));
    EXPECT_EQ(r.scores[Sc::KLI], Score::ofSingle(0.58f));
    EXPECT_EQ(r.scores[Sc::KLQ4], Score::ofSingle(0.58f));
    // A value is written with two spaces after the dash and no leading zero, and its complement
    // follows in brackets.
    EXPECT_TRUE(r.text.contains(QStringLiteral("Общительность -  .58 (замкнутость -  .42);"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(QStringLiteral("чувствительность -  .58 (жесткость -  .42);"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("напряженность -  .58 (расслабленность -  .42).")))
        << r.text.toStdString();
}

TEST(Cattell, DistortionAndNAreStoredButNotShown)
{
    const Outcome base = score(Tst::Cattell, Answers(105, 3, 2));
    // Items 1, 18, ... 103 are MD's seven, moved to answer 3, and items 12, 29 and 46 fall on N,
    // moved to answer 1; both values change while the text stays as in the base run.
    const Outcome r = score(Tst::Cattell, Answers(105, 3, 2).set({1, 18, 35, 52, 69, 86, 103}, 3).set({12, 29, 46}, 1));
    EXPECT_NE(r.scores[Sc::KLMD], base.scores[Sc::KLMD]);
    EXPECT_NE(r.scores[Sc::KLN], base.scores[Sc::KLN]);
    EXPECT_EQ(r.text, base.text);
}
