// Strelau: the key of the three properties, the two-and-one points, the ratios and the text.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

namespace {

// Mobility is expected in single precision and the other two properties as doubles, which matches
// how Cases builds the expected Scores.
struct StrelauCase {
    const char *name;
    TestArrays answers;
    double excitation;
    double inhibition;
    float mobility;
    const char *text;
};

} // namespace

TEST(Strelau, KeyHasTheInstrumentsCounts)
{
    struct Row {
        Sc scale;
        int keyed1;
        int keyed3;
        int divisor;
    };
    // Each divisor is twice the scale's keyed entries, the maximum at two points per entry.
    // Excitation has 39 + 4 = 43 entries, giving 86. Inhibition has 38 + 6 = 44, giving 88.
    // Mobility has 43 + 3 = 46, giving 92.
    const Row rows[] = {{Sc::StrV, 39, 4, 86}, {Sc::StrT, 38, 6, 88}, {Sc::StrP, 43, 3, 92}};
    const auto key = strelauKey();
    // The key must list the scales in the order of rows, and the size check keeps rows[s] inside
    // the array.
    ASSERT_EQ(key.size(), std::size(rows));
    std::map<int, int> entriesOfItem;
    std::set<int> twiceOnOneScale;
    for (std::size_t s = 0; s < key.size(); ++s) {
        SCOPED_TRACE(scoreColumn(rows[s].scale).name);
        EXPECT_EQ(key[s].scale, rows[s].scale);
        EXPECT_EQ(itemCount(key[s].answer1), rows[s].keyed1);
        EXPECT_EQ(itemCount(key[s].answer2), 0);
        EXPECT_EQ(itemCount(key[s].answer3), rows[s].keyed3);
        EXPECT_EQ(key[s].divisor, rows[s].divisor);
        // A keyed answer earns two points and answer 2 earns one on every entry. Hence "answer 2
        // everywhere" scores 43 / 86 = .5 on excitation.
        EXPECT_EQ(key[s].keyedPoints, 2);
        EXPECT_EQ(key[s].middlePoints, 1);
        std::set<int> items;
        for (auto [item, answer] : entriesOf(key[s])) {
            // insert returns false for an item seen before on the same scale, which marks it as
            // repeated within one scale.
            if (!items.insert(item).second)
                twiceOnOneScale.insert(item);
            EXPECT_TRUE(item >= 1 && item <= 134) << item;
            // Counts entries across all three scales, so an item keyed once on each of two scales
            // counts 2.
            ++entriesOfItem[item];
        }
    }
    // Item 36 is the only item entered twice on one scale. ItemsThatNeverMoveAValue shows that
    // those two entries leave inhibition unchanged whatever the answer.
    EXPECT_EQ(twiceOnOneScale, std::set<int>{36});
    std::set<int> several;
    std::set<int> unkeyed;
    for (int i = 1; i <= 134; ++i) {
        if (entriesOfItem[i] == 0)
            unkeyed.insert(i);
        else if (entriesOfItem[i] > 1)
            several.insert(i);
    }
    // Items 16 and 107 hold entries on more than one scale, and 36 holds two entries on its scale.
    EXPECT_EQ(several, (std::set<int>{16, 36, 107}));
    // These four items carry no entry, so no answer to them can change a score.
    EXPECT_EQ(unkeyed, (std::set<int>{17, 35, 58, 104}));
}

TEST(Strelau, Cases)
{
    // With answer 1 everywhere only the answer-1 entries score. Excitation gets 39 * 2 = 78 of 86
    // = .907, shown as .91. Inhibition gets 76 of 88 = .864, shown as .86. Mobility gets 86 of 92
    // = .935, shown as .93. With answer 3 everywhere, excitation gets 8 of 86, shown as .09, and
    // inhibition gets 12 of 88, shown as .14.
    const StrelauCase cases[] = {
        {"answer 2 everywhere", Answers(134, 3, 2), 0.5, 0.5, 0.5f,
         "Сила процессов возбуждения -  .5;  сила процессов торможения -  .5;  подвижность нервных процессов -  .5; "
         "При значениях выше 0,47 рассматривается как высокая степень выраженности."},
        {"answer 1 everywhere", Answers(134, 3, 1), 0.91, 0.86, 0.93f,
         "Сила процессов возбуждения -  .91;  сила процессов торможения -  .86;  подвижность нервных процессов -  "
         ".93; При значениях выше 0,47 рассматривается как высокая степень выраженности."},
        {"answer 3 everywhere", Answers(134, 3, 3), 0.09, 0.14, 0.07f,
         "Сила процессов возбуждения -  .09;  сила процессов торможения -  .14;  подвижность нервных процессов -  "
         ".07; При значениях выше 0,47 рассматривается как высокая степень выраженности."},
        // item 107: keyed 3 on excitation, 1 on mobility: 44 of 86 and 45 of 92 points
        {"item 107 answered 3", Answers(134, 3, 2).set(107, 3), 0.51, 0.5, 0.49f,
         "Сила процессов возбуждения -  .51;  сила процессов торможения -  .5;  подвижность нервных процессов -  "
         ".49; При значениях выше 0,47 рассматривается как высокая степень выраженности."},
        {"no answers", Answers(134, 3, 0), 0, 0, 0.0f,
         "Сила процессов возбуждения -  0;  сила процессов торможения -  0;  подвижность нервных процессов -  0; "
         "При значениях выше 0,47 рассматривается как высокая степень выраженности."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Strelau, c.answers);
        EXPECT_EQ(r.scores[Sc::StrV], Score::ofDouble(c.excitation));
        EXPECT_EQ(r.scores[Sc::StrT], Score::ofDouble(c.inhibition));
        // StrP alone is compared as a single-precision Score.
        EXPECT_EQ(r.scores[Sc::StrP], Score::ofSingle(c.mobility));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

TEST(Strelau, ItemsThatNeverMoveAValue)
{
    // The baseline is answer 2 everywhere, one point on every entry. Each change below moves only
    // the items under test away from it.
    const Outcome base = score(Tst::Strelau, Answers(134, 3, 2));
    for (int answer : {1, 3}) {
        // Whether item 36 is answered 1 or 3, inhibition keeps the baseline's value.
        EXPECT_EQ(score(Tst::Strelau, Answers(134, 3, 2).set(36, answer)).scores[Sc::StrT], base.scores[Sc::StrT])
            << answer;
        // Answering all four unkeyed items at once must leave every score and the whole text
        // identical to the baseline.
        const Outcome r = score(Tst::Strelau, Answers(134, 3, 2).set({17, 35, 58, 104}, answer));
        EXPECT_EQ(r.scores, base.scores) << answer;
        EXPECT_EQ(r.text, base.text) << answer;
    }
}
