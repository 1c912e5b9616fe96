// Leonhard: the key of the ten accentuations, their ratios and the listing text.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

namespace {

// The order in which each case's values array is read.
constexpr std::array<Sc, 10> kScales{Sc::Le1, Sc::Le2, Sc::Le3, Sc::Le4, Sc::Le5,
                                     Sc::Le6, Sc::Le7, Sc::Le8, Sc::Le9, Sc::Le10};

struct LeonhardCase {
    const char *name;
    TestArrays answers;
    std::array<double, 10> values;
    const char *text;
};

// Le10 is held in single precision and the rest in double, so the expected value is built in the
// kind the column holds.
Score valueOf(Sc id, double v)
{
    return id == Sc::Le10 ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
}

} // namespace

TEST(Leonhard, KeyHasTheInstrumentsCounts)
{
    struct Row {
        Sc scale;
        int yes;
        int no;
        int divisor;
    };
    // In every row yes + no equals the divisor, e.g. 9 + 3 = 12 for Le3 and 5 + 3 = 8 for Le6.
    const Row rows[] = {{Sc::Le1, 11, 1, 12}, {Sc::Le2, 11, 1, 12}, {Sc::Le3, 9, 3, 12}, {Sc::Le4, 8, 0, 8},
                        {Sc::Le5, 8, 0, 8},   {Sc::Le6, 5, 3, 8},   {Sc::Le7, 7, 1, 8},  {Sc::Le8, 8, 0, 8},
                        {Sc::Le9, 4, 0, 4},   {Sc::Le10, 7, 1, 8}};
    const auto key = leonhardKey();
    ASSERT_EQ(key.size(), std::size(rows));
    // For each item, the scales that key it. A repeat within one scale fails, while items shared
    // across scales are collected here.
    std::map<int, std::set<Sc>> scalesOfItem;
    for (std::size_t s = 0; s < key.size(); ++s) {
        SCOPED_TRACE(scoreColumn(rows[s].scale).name);
        EXPECT_EQ(key[s].scale, rows[s].scale);
        EXPECT_EQ(itemCount(key[s].answer1), rows[s].yes);
        EXPECT_EQ(itemCount(key[s].answer2), rows[s].no);
        EXPECT_EQ(itemCount(key[s].answer3), 0);
        EXPECT_EQ(key[s].divisor, rows[s].divisor);
        std::set<int> items;
        for (auto [item, answer] : entriesOf(key[s])) {
            EXPECT_TRUE(items.insert(item).second) << "item " << item << " twice";
            EXPECT_TRUE(item >= 1 && item <= 88) << item;
            scalesOfItem[item].insert(key[s].scale);
        }
    }
    std::map<int, std::set<Sc>> shared;
    std::set<int> unkeyed;
    for (int i = 1; i <= 88; ++i) {
        // operator[] adds an empty set for each unkeyed item, which is how those items are found.
        if (scalesOfItem[i].empty())
            unkeyed.insert(i);
        else if (scalesOfItem[i].size() > 1)
            shared[i] = scalesOfItem[i];
    }
    // Three of the 88 items are keyed nowhere.
    EXPECT_EQ(unkeyed, (std::set<int>{16, 51, 80}));
    // Only these three items count on two scales each.
    const std::map<int, std::set<Sc>> expectedShared{
        {1, {Sc::Le5, Sc::Le7}}, {54, {Sc::Le1, Sc::Le9}}, {81, {Sc::Le2, Sc::Le3}}};
    EXPECT_EQ(shared, expectedShared);
}

TEST(Leonhard, Cases)
{
    // With all answers 2, a scale scores its no-items, e.g. Le6 3/8 = .375 shows as .38 and Le7
    // 1/8 = .125 as .12. With all answers 1, it scores its yes-items, e.g. Le1 11/12 = .917 shows
    // as .92 and Le6 5/8 = .625 as .62, so halves go to the even hundredth. Item 1 is a yes-item
    // on Le5 (0 to 1/8) and on Le7 (1/8 to 2/8). Item 54 is Le1's one no-item and one of Le9's
    // four yes-items.
    const LeonhardCase cases[] = {
        {"no to every item",
         Answers(88, 2, 2),
         {0.08, 0.08, 0.25, 0, 0, 0.38, 0.12, 0, 0, 0.12},
         "Тип личности: демонстративный -  .08; педантичный -  .08; ригидный -  .25; возбудимый -  0; "
         "гипертемичный -  0; дистимический -  .38; сензитивный -  .12; циклотимический -  0; "
         "аффективно-экзальтированный -  0; эмотивный -  .12. Коэффициент выше 0,5 является признаком яркой "
         "выраженности."},
        {"yes to every item",
         Answers(88, 2, 1),
         {0.92, 0.92, 0.75, 1, 1, 0.62, 0.88, 1, 1, 0.88},
         "Тип личности: демонстративный -  .92; педантичный -  .92; ригидный -  .75; возбудимый -  1; "
         "гипертемичный -  1; дистимический -  .62; сензитивный -  .88; циклотимический -  1; "
         "аффективно-экзальтированный -  1; эмотивный -  .88. Коэффициент выше 0,5 является признаком яркой "
         "выраженности."},
        {"item 1 yes raises two scales",
         Answers(88, 2, 2).set(1, 1),
         {0.08, 0.08, 0.25, 0, 0.12, 0.38, 0.25, 0, 0, 0.12},
         "Тип личности: демонстративный -  .08; педантичный -  .08; ригидный -  .25; возбудимый -  0; "
         "гипертемичный -  .12; дистимический -  .38; сензитивный -  .25; циклотимический -  0; "
         "аффективно-экзальтированный -  0; эмотивный -  .12. Коэффициент выше 0,5 является признаком яркой "
         "выраженности."},
        {"item 54 yes moves a point from Le1 to Le9",
         Answers(88, 2, 2).set(54, 1),
         {0, 0.08, 0.25, 0, 0, 0.38, 0.12, 0, 0.25, 0.12},
         "Тип личности: демонстративный -  0; педантичный -  .08; ригидный -  .25; возбудимый -  0; "
         "гипертемичный -  0; дистимический -  .38; сензитивный -  .12; циклотимический -  0; "
         "аффективно-экзальтированный -  .25; эмотивный -  .12. Коэффициент выше 0,5 является признаком яркой "
         "выраженности."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Leonhard, c.answers);
        for (std::size_t s = 0; s < kScales.size(); ++s)
            EXPECT_EQ(r.scores[kScales[s]], valueOf(kScales[s], c.values[s])) << scoreColumn(kScales[s]).name;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

TEST(Leonhard, UnkeyedItemsChangeNothing)
{
    const Outcome base = score(Tst::Leonhard, Answers(88, 2, 2));
    // set takes a list of items. These are the three unkeyed ones, turned from the base's no to
    // yes.
    const Outcome r = score(Tst::Leonhard, Answers(88, 2, 2).set({16, 51, 80}, 1));
    EXPECT_EQ(r.scores, base.scores);
    EXPECT_EQ(r.text, base.text);
}
