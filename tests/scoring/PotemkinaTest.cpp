// Potemkina: the cycle of the eight orientations, the tenths and the listing text.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// The eight scales in the order the listing text names them. PotemkinaCase::values and the loop in
// Cases index by this order, so position s of a case's values is the expected score of kScales[s].
constexpr std::array<Sc, 8> kScales{Sc::PoAl, Sc::PoEg, Sc::PoPr, Sc::PoRe, Sc::PoTr, Sc::PoSv, Sc::PoVl, Sc::PoDe};

// PoDe is expected as a single-precision Score and the other seven as doubles. A literal such as
// 0.7 therefore goes through the same kind of Score as the computed value before EXPECT_EQ
// compares the two.
Score valueOf(Sc id, double v)
{
    return id == Sc::PoDe ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
}

struct PotemkinaCase {
    const char *name;
    TestArrays answers;
    // Fractions of ten, because each scale keys ten items with divisor 10. For example, three yes
    // answers on one scale give 3 / 10 = .3.
    std::array<double, 8> values; // in the order of kScales, which is the text's
    const char *text;
};

} // namespace

// Within each half the scales take turns item by item: process, result, altruism, egoism; labour, freedom,
// power, money. Every item belongs to exactly one scale and only yes is keyed.
TEST(Potemkina, KeyFollowsTheCycle)
{
    // Each half cycles through its four scales item by item. Item i of the first forty belongs to
    // firstHalf[(i - 1) % 4]: item 3 gives index 2, which is PoAl. Item 43 gives secondHalf[(43 -
    // 41) % 4] = secondHalf[2], which is PoVl.
    const std::array<Sc, 4> firstHalf{Sc::PoPr, Sc::PoRe, Sc::PoAl, Sc::PoEg};
    const std::array<Sc, 4> secondHalf{Sc::PoTr, Sc::PoSv, Sc::PoVl, Sc::PoDe};
    // Maps each keyed item to its scale. emplace returns false in .second when an item was already
    // mapped, so an item keyed on two scales, or twice on one, is reported.
    std::map<int, Sc> scaleOf;
    for (const ScaleKey &key : potemkinaKey()) {
        // Ten items keyed with answer 1, none with answers 2 or 3, and divisor 10. A scale's score
        // is therefore the share of its ten items answered yes.
        EXPECT_EQ(itemCount(key.answer1), 10);
        EXPECT_EQ(itemCount(key.answer2) + itemCount(key.answer3), 0);
        EXPECT_EQ(key.divisor, 10);
        for (auto [item, answer] : entriesOf(key))
            EXPECT_TRUE(scaleOf.emplace(item, key.scale).second) << "item " << item << " twice";
    }
    // Eight scales of ten distinct items give 80 only if no item repeats. The assertion stops the
    // test here, because scaleOf[i] below would silently insert a default scale for any missing
    // item.
    ASSERT_EQ(scaleOf.size(), 80u);
    for (int i = 1; i <= 80; ++i) {
        // Item 40 gives firstHalf[3], which is PoEg. Item 41 starts the second cycle at
        // secondHalf[0], which is PoTr.
        const Sc expected = i <= 40 ? firstHalf[(i - 1) % 4] : secondHalf[(i - 41) % 4];
        EXPECT_EQ(scaleOf[i], expected) << "item " << i;
    }
}

TEST(Potemkina, Cases)
{
    // With yes on items 1 to 4, item 1 falls to process, 2 to result, 3 to altruism and 4 to
    // egoism. Each of those scales scores 1 / 10 = .1. The text prints such values without a
    // leading zero and prints whole values as "1" or "0". In the money and labour case, items 44
    // to 68 in steps of four all give (i - 41) % 4 = 3, which is money. Items 41 to 65 give 0,
    // which is labour, so each scale scores 7 / 10 = .7.
    const PotemkinaCase cases[] = {
        {"yes to every item",
         Answers(80, 2, 1),
         {1, 1, 1, 1, 1, 1, 1, 1},
         "Ориентация личности в мотивационно-потребностной сфере: на альтруизм -  1; на эгоизм -  1; на процесс -  1; "
         "на результат -  1; на труд -  1; на свободу -  1; на власть -  1; на деньги -  1. Коэффициент выше 0,5 "
         "является признаком яркой выраженности."},
        {"no to every item",
         Answers(80, 2, 2),
         {0, 0, 0, 0, 0, 0, 0, 0},
         "Ориентация личности в мотивационно-потребностной сфере: на альтруизм -  0; на эгоизм -  0; на процесс -  0; "
         "на результат -  0; на труд -  0; на свободу -  0; на власть -  0; на деньги -  0. Коэффициент выше 0,5 "
         "является признаком яркой выраженности."},
        {"yes to items 1 to 4",
         Answers(80, 2, 2).range(1, 4, 1),
         {0.1, 0.1, 0.1, 0.1, 0, 0, 0, 0},
         "Ориентация личности в мотивационно-потребностной сфере: на альтруизм -  .1; на эгоизм -  .1; на процесс -  "
         ".1; на результат -  .1; на труд -  0; на свободу -  0; на власть -  0; на деньги -  0. Коэффициент выше 0,5 "
         "является признаком яркой выраженности."},
        {"seven yes on money and on labour",
         Answers(80, 2, 2).set({44, 48, 52, 56, 60, 64, 68}, 1).set({41, 45, 49, 53, 57, 61, 65}, 1),
         {0, 0, 0, 0, 0.7, 0, 0, 0.7},
         "Ориентация личности в мотивационно-потребностной сфере: на альтруизм -  0; на эгоизм -  0; на процесс -  0; "
         "на результат -  0; на труд -  .7; на свободу -  0; на власть -  0; на деньги -  .7. Коэффициент выше 0,5 "
         "является признаком яркой выраженности."},
        // only answer 1 scores, even where a row offers more variants
        {"other answers",
         Answers(80, 3, 3).set(3, 1),
         {0.1, 0, 0, 0, 0, 0, 0, 0},
         "Ориентация личности в мотивационно-потребностной сфере: на альтруизм -  .1; на эгоизм -  0; на процесс -  0; "
         "на результат -  0; на труд -  0; на свободу -  0; на власть -  0; на деньги -  0. Коэффициент выше 0,5 "
         "является признаком яркой выраженности."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is scored on a fresh ScoreSet through the same dispatch the program uses, so
        // no value carries over from the case before.
        const Outcome r = score(Tst::Potemkina, c.answers);
        // On a failure the message names the column, because SCOPED_TRACE names only the case.
        for (std::size_t s = 0; s < kScales.size(); ++s)
            EXPECT_EQ(r.scores[kScales[s]], valueOf(kScales[s], c.values[s])) << scoreColumn(kScales[s]).name;
        // The whole listing text is compared, so a change in spacing, in the order of scales or in
        // number formatting fails here as well.
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}
