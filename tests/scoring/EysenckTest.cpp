// Eysenck: the key, the lie count with its annulment, the ratios and the temperament text.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Answers matching exactly `lies` lie entries, `e` extraversion and `n` neuroticism items, in key order.
TestArrays eysenck(int lies, int e, int n, int neutral = 2)
{
    // Answers for 57 items, each filled with `neutral`; every keyed item is overwritten below, so
    // the fill only reaches the nine items the key leaves out.
    Answers a(57, 2, neutral);
    // Indexed by scale position, so it relies on the key order of lie count, E, N that
    // KeyHasTheInstrumentsCounts checks.
    const int wanted[3] = {lies, e, n};
    int s = 0;
    for (const ScaleKey &key : eysenckKey()) {
        int given = 0;
        // The first wanted[s] entries of the scale get the keyed answer and the rest get 3 -
        // keyed, the other of answers 1 and 2. For example, eysenck(5, ...) matches lie entries
        // 1-5 and contradicts 6-9.
        for (auto [item, keyed] : entriesOf(key))
            a.set(item, given++ < wanted[s] ? keyed : 3 - keyed);
        ++s;
    }
    return a;
}

struct EysenckCase {
    const char *name;
    TestArrays answers;
    int lies;
    double e;
    double n;
    const char *text;
};

} // namespace

TEST(Eysenck, KeyHasTheInstrumentsCounts)
{
    const auto key = eysenckKey();
    ASSERT_EQ(key.size(), 3u);
    EXPECT_EQ(key[0].scale, kLieCount);
    EXPECT_EQ(key[1].scale, Sc::AzE);
    EXPECT_EQ(key[2].scale, Sc::AzN);
    // 3 + 6 + 15 + 24 = 48 keyed items, which leaves the 9 of 57 listed below.
    const std::pair<int, int> counts[] = {{3, 6}, {15, 0}, {24, 0}}; // answer 1, answer 2
    std::set<int> keyed;
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(itemCount(key[s].answer1), counts[s].first) << s;
        EXPECT_EQ(itemCount(key[s].answer2), counts[s].second) << s;
        EXPECT_EQ(itemCount(key[s].answer3), 0) << s;
        for (auto [item, answer] : entriesOf(key[s])) {
            // One set spans all three scales, so an item keyed on two scales fails here too.
            EXPECT_TRUE(keyed.insert(item).second) << "item " << item << " keyed twice";
            EXPECT_TRUE(item >= 1 && item <= 57) << item;
        }
    }
    // E is divided by 24 although it has only 15 items, so its highest ratio is 15/24 = .625,
    // shown as .62.
    EXPECT_EQ(key[1].divisor, 24);
    EXPECT_EQ(key[2].divisor, 24);
    std::set<int> unkeyed;
    for (int i = 1; i <= 57; ++i)
        if (!keyed.count(i))
            unkeyed.insert(i);
    // These nine are the items eysenck() leaves at `neutral`, and the ones
    // UnkeyedItemsChangeNothing flips.
    EXPECT_EQ(unkeyed, (std::set<int>{5, 15, 20, 29, 32, 34, 37, 41, 51}));
}

TEST(Eysenck, Cases)
{
    // E and N are keyed counts over 24, and .5 counts as high. Five lies still score, while six
    // annul the result and zero both ratios. Both exactly .5 leave the type undecided. For
    // example, 13/24 = .5417 shows as .54 and 11/24 = .458 as .46.
    const EysenckCase cases[] = {
        {"nothing keyed", eysenck(0, 0, 0), 0, 0, 0, "Тип - Флегматик: E=  0,   N=  0"},
        {"five lies pass", eysenck(5, 12, 12), 5, 0.5, 0.5,
         "Тип не выявлен (равновероятен каждый из типов: Флегматик, Холерик, Сангвиник, Меланхолик)"},
        {"six lies annul", eysenck(6, 12, 12), 6, 0, 0, "Ваши ответы не были искренние! Результат аннулирован."},
        {"all nine lies annul", eysenck(9, 15, 24), 9, 0, 0, "Ваши ответы не были искренние! Результат аннулирован."},
        {"13 extraversion answers", eysenck(0, 13, 6), 0, 0.54, 0.25, "Тип - Сангвиник: E=  .54,   N=  .25"},
        {"all extraversion items", eysenck(2, 15, 0), 2, 0.62, 0, "Тип - Сангвиник: E=  .62,   N=  0"},
        {"melancholic", eysenck(0, 3, 20), 0, 0.12, 0.83, "Тип - Меланхолик: E=  .12,   N=  .83"},
        {"choleric", eysenck(0, 14, 24), 0, 0.58, 1, "Тип - Холерик: E=  .58,   N=  1"},
        {"phlegmatic just below", eysenck(1, 11, 11), 1, 0.46, 0.46, "Тип - Флегматик: E=  .46,   N=  .46"},
        // exactly one of the two at 0.5: the half counts as high
        {"E at the half", eysenck(0, 12, 6), 0, 0.5, 0.25, "Тип - Сангвиник: E=  .5,   N=  .25"},
        {"N at the half", eysenck(0, 6, 12), 0, 0.25, 0.5, "Тип - Меланхолик: E=  .25,   N=  .5"},
        {"E at the half, N high", eysenck(0, 12, 24), 0, 0.5, 1, "Тип - Холерик: E=  .5,   N=  1"},
        {"N at the half, E high", eysenck(0, 13, 12), 0, 0.54, 0.5, "Тип - Холерик: E=  .54,   N=  .5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Eysenck, c.answers);
        EXPECT_EQ(r.AzL, c.lies);
        EXPECT_EQ(r.scores[Sc::AzE], Score::ofDouble(c.e));
        EXPECT_EQ(r.scores[Sc::AzN], Score::ofDouble(c.n));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

TEST(Eysenck, UnkeyedItemsChangeNothing)
{
    const Outcome base = score(Tst::Eysenck, eysenck(2, 13, 9));
    TestArrays flipped = eysenck(2, 13, 9);
    // The base keeps answer 2 on these items, so answer 1 changes every one of them.
    for (int i : {5, 15, 20, 29, 32, 34, 37, 41, 51})
        flipped.Otv[i] = 1;
    const Outcome r = score(Tst::Eysenck, flipped);
    EXPECT_EQ(r.scores, base.scores);
    EXPECT_EQ(r.text, base.text);
}

TEST(Eysenck, LieCountBelongsToOnePass)
{
    const TestArrays answers = eysenck(0, 13, 6);
    ScoreSet scores;
    // The pass starts with 9 in its third field. Had the lie count built on that value, the result
    // would be annulled and E zeroed, so both checks show the count coming from this pass's
    // answers alone.
    ScoringPass pass{answers, scores, 9, {}};
    ScoreEysenck(pass);
    EXPECT_EQ(pass.AzL, 0);
    EXPECT_EQ(pass.scores[Sc::AzE], Score::ofDouble(0.54));
}
