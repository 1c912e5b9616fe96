// MMPI scoring: the key's counts and overlaps, the published lists it follows, and the values and
// exact result text for answer patterns.
#include "TestSupport.h"
#include "base/NumberFormat.h"
#include "scoring/MmpiKey.h"
#include "scoring/ScoreMMPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using Answers = int (*)(int item);

// Builds answers for `questions` items from a per-item function. Otv is indexed from 1, so slot 0
// keeps what create() gave it.
TestArrays answersOf(Answers answerOf, int questions = kMmpiItems)
{
    TestArrays a = TestArrays::create(questions, 2);
    for (int i = 1; i <= questions; ++i)
        a.Otv[i] = static_cast<qint16>(answerOf(i));
    return a;
}

// Answer 3 everywhere. Keys hold only answer-1 and answer-2 lists, so every ratio is 0, as the
// third AnswerPatterns case expects.
TestArrays noAnswers()
{
    return answersOf([](int) { return 3; });
}

struct Result {
    ScoreSet scores;
    QString text;
};

// Runs both MMPI routines on one pass, routine 1 then routine 2. Routine 1 writes no text
// (EachRoutineFillsItsOwnScales), so the text is read only after routine 2.
Result scoreBoth(const TestArrays &answers)
{
    Result r;
    ScoringPass pass{answers, r.scores, 0, {}};
    ScoreMMPI1(pass);
    ScoreMMPI2(pass);
    r.text = pass.resultText;
    return r;
}

// Finds the key's scale for a column id by linear search.
const MmpiScale &scaleOf(Sc id)
{
    const auto it = std::find_if(MmpiKey.begin(), MmpiKey.end(), [id](const MmpiScale &s) { return s.value == id; });
    EXPECT_NE(it, MmpiKey.end());
    return *it;
}

// Copies a span into a vector so lists compare in order and print on failure.
std::vector<int> listOf(std::span<const int> items)
{
    return {items.begin(), items.end()};
}

bool contains(std::span<const int> items, int item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A value of the scale as hundredths, checking that it is held in the scale's precision.
int hundredthsOf(const ScoreSet &scores, const MmpiScale &scale)
{
    const Score &v = scores[scale.value];
    // The stored kind must match the key's precision flag.
    EXPECT_EQ(v.kind(), scale.single ? Score::Kind::Single : Score::Kind::Double) << scale.code;
    const double x = scale.single ? static_cast<double>(v.toSingle()) : v.toDouble();
    // Rounds to the nearest hundredth. The equality checks below then require the stored value to
    // be that hundredth itself, so the routines store rounded ratios: Et with 1 of 40 is .025,
    // stored as .02, returned as 2.
    const int h = static_cast<int>(std::lround(x * 100));
    if (scale.single) {
        EXPECT_EQ(v.toSingle(), static_cast<float>(h) / 100.0f) << scale.code;
    } else {
        EXPECT_EQ(v.toDouble(), h / 100.0) << scale.code;
    }
    return h;
}

// Answers that match the first `matched` keyed items of the scale (answer-1 items first); every
// other item gets an answer that scores nowhere.
TestArrays matchingFirst(const MmpiScale &scale, int matched)
{
    // Counts `matched` down through the answer-1 items, then the answer-2 items. For Ac, with 4
    // and 14 items, matched 6 answers 1 on all four and 2 on the first two answer-2 items.
    // kMmpiItems or more matches every keyed item. Other scales' items may get answers too, but
    // only this scale is read.
    TestArrays a = noAnswers();
    for (const int item : scale.answer1)
        if (matched-- > 0)
            a.Otv[item] = 1;
    for (const int item : scale.answer2)
        if (matched-- > 0)
            a.Otv[item] = 2;
    return a;
}

} // namespace

TEST(MmpiKey, CountsDivisorsAndPrecisionPerScale)
{
    // A table of cases whose columns read in the order of the key: its padding costs nothing.
    struct Row { // NOLINT(clang-analyzer-optin.performance.Padding)
        Sc value;
        const char *code;
        int routine, answer1, answer2, divisor;
        bool single;
    };
    // The divisor equals answer1 + answer2 except for Ag (137 against 139), Cs (49 against 50), D
    // (59 against 60), In (166 against 165) and Iq (58 against 48). Those gaps set the maxima in
    // HighestValueOfEachScale. Routine 1 holds the first 15 scales, routine 2 the other 15.
    const Row rows[] = {
        {Sc::MMA, "A", 1, 37, 0, 37, false},    {Sc::MMAc, "Ac", 1, 4, 14, 18, false},
        {Sc::MMCa, "Ca", 1, 7, 19, 26, false},  {Sc::MMAg, "Ag", 1, 47, 90, 139, false},
        {Sc::MMAp, "Ap", 1, 18, 23, 41, false}, {Sc::MMAr, "Ar", 1, 21, 25, 46, false},
        {Sc::MMCn, "Cn", 1, 28, 22, 50, false}, {Sc::MMCp, "Cp", 1, 12, 10, 22, true},
        {Sc::MMCs, "Cs", 1, 8, 41, 50, false},  {Sc::MMD, "D", 1, 20, 39, 60, false},
        {Sc::MMD2, "D2", 1, 3, 12, 15, false},  {Sc::MMDo, "Do", 1, 5, 11, 16, false},
        {Sc::MMDy, "Dy", 1, 49, 8, 57, false},  {Sc::MMEm, "Em", 1, 25, 23, 48, false},
        {Sc::MMEs, "Es", 1, 25, 42, 67, false}, {Sc::MMEt, "Et", 2, 38, 2, 40, true},
        {Sc::MMF, "F", 2, 44, 20, 64, false},   {Sc::MMHL, "HL", 2, 2, 16, 18, false},
        {Sc::MMHo, "Ho", 2, 47, 3, 50, false},  {Sc::MMHs, "Hs", 2, 11, 20, 31, false},
        {Sc::MMHy, "Hy", 2, 2, 16, 18, false},  {Sc::MMHy2, "Hy2", 2, 1, 11, 12, false},
        {Sc::MMHY5, "Hy5", 2, 0, 7, 7, false},  {Sc::MMIe, "Ie", 2, 15, 20, 35, true},
        {Sc::MMIm, "Im", 2, 19, 2, 21, false},  {Sc::MMIn, "In", 2, 154, 12, 165, false},
        {Sc::MMIq, "Iq", 2, 21, 37, 48, false}, {Sc::MMLp, "Lp", 2, 13, 36, 49, false},
        {Sc::MMMp, "Mp", 2, 17, 16, 33, false}, {Sc::MMN, "N", 2, 47, 27, 74, true},
    };
    // The table must have one row per scale, checked at compile time.
    static_assert(std::size(rows) == kMmpiScales);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &want = rows[i];
        const MmpiScale &got = MmpiKey[i];
        EXPECT_EQ(got.value, want.value) << want.code;
        EXPECT_STREQ(got.code, want.code);
        EXPECT_EQ(got.routine, want.routine) << want.code;
        EXPECT_EQ(got.answer1.size(), std::size_t(want.answer1)) << want.code;
        EXPECT_EQ(got.answer2.size(), std::size_t(want.answer2)) << want.code;
        EXPECT_EQ(got.divisor, want.divisor) << want.code;
        EXPECT_EQ(got.single, want.single) << want.code;
        // The key's precision must also agree with the column's.
        EXPECT_EQ(got.single, scoreColumn(got.value).single) << want.code;
    }
}

TEST(MmpiKey, ItemsLieInRangeAndOccurOncePerScale)
{
    for (const MmpiScale &scale : MmpiKey) {
        std::set<int> seen;
        // One set covers both lists, so an item occurs at most once per scale, in one direction
        // only.
        for (const auto items : {scale.answer1, scale.answer2})
            for (const int item : items) {
                EXPECT_GE(item, 1) << scale.code;
                // Items stop at 565, and OverlapsBetweenScales checks that item 566 is keyed
                // nowhere.
                EXPECT_LE(item, 565) << scale.code;
                EXPECT_TRUE(seen.insert(item).second) << scale.code << " keys item " << item << " twice";
            }
    }
}

TEST(MmpiKey, OverlapsBetweenScales)
{
    // Union over all scales of the items keyed answer 1 and, separately, those keyed answer 2.
    std::set<int> ones, twos;
    for (const MmpiScale &scale : MmpiKey) {
        ones.insert(scale.answer1.begin(), scale.answer1.end());
        twos.insert(scale.answer2.begin(), scale.answer2.end());
    }
    int unkeyed = 0, bothWays = 0;
    for (int item = 1; item <= kMmpiItems; ++item) {
        unkeyed += !ones.contains(item) && !twos.contains(item);
        // No scale keys an item both ways, so bothWays counts items keyed answer 1 on one scale
        // and answer 2 on another.
        bothWays += ones.contains(item) && twos.contains(item);
    }
    EXPECT_EQ(unkeyed, 63);
    EXPECT_EQ(bothWays, 254);
    EXPECT_FALSE(ones.contains(566) || twos.contains(566));

    // Items shared by two scales in the same direction; ItemFortyOneCountsOnAAndD2 relies on item
    // 41.
    EXPECT_TRUE(contains(scaleOf(Sc::MMA).answer1, 41));
    EXPECT_TRUE(contains(scaleOf(Sc::MMD2).answer1, 41));
    EXPECT_TRUE(contains(scaleOf(Sc::MMHy).answer1, 253));
    EXPECT_TRUE(contains(scaleOf(Sc::MMHy2).answer1, 253));
}

TEST(MmpiKey, PrescribedLists)
{
    struct Row {
        Sc value;
        std::vector<int> answer1, answer2;
    };
    // Prescribed scales must match these lists exactly, in this order.
    const Row rows[] = {
        {Sc::MMHY5, {}, {6, 12, 30, 70, 128, 129, 147}},
        {Sc::MMHy2, {253}, {26, 71, 89, 93, 109, 124, 132, 136, 234, 265, 289}},
        {Sc::MMD2, {41, 52, 182}, {8, 30, 39, 57, 64, 89, 95, 145, 207, 208, 233, 259}},
    };
    for (const Row &row : rows) {
        const MmpiScale &scale = scaleOf(row.value);
        EXPECT_EQ(listOf(scale.answer1), row.answer1) << scale.code;
        EXPECT_EQ(listOf(scale.answer2), row.answer2) << scale.code;
        EXPECT_EQ(scale.source, MmpiKeySource::Prescribed) << scale.code;
    }
    const std::vector<int> a = listOf(scaleOf(Sc::MMA).answer1);
    ASSERT_EQ(a.size(), 37u);
    // Only the two ends of A's 37 answer-1 items are pinned here. PublishedScalesFollowTheirKeys
    // checks the rest against the published key.
    EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 7), (std::vector<int>{32, 41, 67, 76, 94, 138, 147}));
    EXPECT_EQ(std::vector<int>(a.end() - 2, a.end()), (std::vector<int>{544, 555}));
}

// F and Dy follow the published keys item for item; A, Es, Hs and D keep only published items, each
// in its published direction. Every other scale is marked as composed.
TEST(MmpiKey, PublishedScalesFollowTheirKeys)
{
    struct Row {
        Sc value;
        MmpiKeySource source;
        std::vector<int> answer1, answer2; // the published key
    };
    const Row rows[] = {
        {Sc::MMF,
         MmpiKeySource::Published,
         {14,  27,  31,  34,  35,  40,  42,  48,  49,  50,  53,  56,  66,  85,  121, 123, 139, 146, 151, 156, 168, 184,
          197, 200, 202, 205, 206, 209, 210, 211, 215, 218, 227, 245, 246, 247, 252, 256, 269, 275, 286, 288, 291, 293},
         {17, 20, 54, 65, 75, 83, 112, 113, 115, 164, 169, 177, 185, 196, 199, 220, 257, 258, 272, 276}},
        {Sc::MMDy,
         MmpiKeySource::Published,
         {19,  21,  24,  41,  63,  67,  70,  82,  86,  98,  100, 138, 141, 158, 165, 180, 189,
          201, 212, 236, 239, 259, 267, 304, 305, 321, 337, 338, 343, 357, 361, 362, 375, 382,
          383, 390, 394, 397, 398, 408, 443, 487, 488, 489, 509, 531, 549, 554, 564},
         {9, 79, 107, 163, 170, 193, 264, 369}},
        {Sc::MMA,
         MmpiKeySource::PublishedShortened,
         {32,  41,  67,  76,  94,  138, 147, 236, 259, 267, 278, 301, 305, 321, 337, 343, 344, 345, 356,
          359, 374, 382, 383, 384, 389, 396, 397, 411, 414, 418, 431, 443, 465, 499, 511, 518, 544, 555},
         {379}},
        {Sc::MMEs,
         MmpiKeySource::PublishedShortened,
         {2,   36,  51,  95,  109, 153, 174, 181, 187, 192, 208, 221, 231,
          234, 253, 270, 355, 367, 380, 410, 421, 430, 458, 513, 515},
         {14,  22,  32,  33,  34,  43,  48,  58,  62,  82,  94,  100, 132, 140, 189, 209, 217, 236, 241, 244, 251, 261,
          341, 344, 349, 359, 378, 384, 389, 420, 483, 488, 489, 494, 510, 525, 541, 544, 548, 554, 555, 559, 561}},
        {Sc::MMHs,
         MmpiKeySource::PublishedShortened,
         {23, 29, 43, 62, 72, 108, 114, 125, 161, 189, 273},
         {2, 3, 7, 9, 18, 51, 55, 63, 68, 103, 130, 153, 155, 163, 175, 188, 190, 192, 230, 243, 274, 281}},
        {Sc::MMD,
         MmpiKeySource::PublishedShortened,
         {5, 32, 41, 43, 52, 67, 86, 104, 130, 138, 142, 158, 159, 182, 189, 193, 236, 259, 288, 290},
         {2,   8,   9,   18,  30,  36,  39,  46,  51,  57,  58,  64,  80,  88,  89,  95,  98,  107, 122, 131,
          145, 152, 153, 154, 155, 160, 178, 191, 207, 208, 233, 241, 242, 248, 263, 270, 271, 272, 285, 296}},
    };
    // Starts with the prescribed scales, and each published row adds its own. Every scale not in
    // the set must be marked Composed.
    std::set<Sc> notComposed = {Sc::MMD2, Sc::MMHy2, Sc::MMHY5};
    for (const Row &row : rows) {
        notComposed.insert(row.value);
        const MmpiScale &scale = scaleOf(row.value);
        EXPECT_EQ(scale.source, row.source) << scale.code;
        // Published scales match item for item. Shortened ones only need each keyed item to sit in
        // the published list of the same direction, as A's 37 of 38 answer-1 items and none of its
        // one answer-2 item do.
        if (row.source == MmpiKeySource::Published) {
            EXPECT_EQ(listOf(scale.answer1), row.answer1) << scale.code;
            EXPECT_EQ(listOf(scale.answer2), row.answer2) << scale.code;
            continue;
        }
        for (const int item : scale.answer1)
            EXPECT_TRUE(std::ranges::binary_search(row.answer1, item)) << scale.code << " item " << item;
        for (const int item : scale.answer2)
            EXPECT_TRUE(std::ranges::binary_search(row.answer2, item)) << scale.code << " item " << item;
    }
    for (const MmpiScale &scale : MmpiKey) {
        if (!notComposed.contains(scale.value)) {
            EXPECT_EQ(scale.source, MmpiKeySource::Composed) << scale.code;
        }
    }
}

TEST(ScoreMMPI, AnswerPatterns)
{
    struct Case {
        const char *name;
        Answers answerOf;
        std::array<int, kMmpiScales> hundredths; // in key order
        // The path is resolved by testDataParagraph, and the whole result text must equal that
        // paragraph.
        const char *textFile;                    // the expected text, under tests/data
    };
    // With all answers 1, a scale scores its answer-1 count over its divisor, and with all answers
    // 2 its answer-2 count. A gives 37/37 = 100 and 0. Ac gives 4/18 = .222 as 22 and 14/18 = .778
    // as 78. Hy5, which has no answer-1 items, gives 0 and 7/7 = 100.
    const Case cases[] = {
        {"all answers 1",
         [](int) { return 1; },
         {100, 22, 27, 34, 44, 46, 56, 55, 16, 33, 20, 31, 86, 52, 37,
          95,  69, 11, 94, 35, 11, 8,  0,  43, 90, 93, 44, 27, 52, 64},
         "scoring/mmpi-all-answers-1.txt"},
        {"all answers 2",
         [](int) { return 2; },
         {0, 78, 73, 65, 56, 54, 44, 45,  82, 65, 80, 69, 14, 48, 63,
          5, 31, 89, 6,  65, 89, 92, 100, 57, 10, 7,  77, 73, 48, 36},
         "scoring/mmpi-all-answers-2.txt"},
        {"no answer 1 or 2",
         [](int) { return 3; },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "scoring/mmpi-no-answer-1-or-2.txt"},
        {"odd items 1, even items 2",
         [](int i) { return i % 2 == 1 ? 1 : 2; },
         {59, 50, 54, 50, 46, 50, 46, 45, 52, 48, 33, 62, 51, 54, 57,
          48, 48, 44, 40, 48, 56, 50, 71, 51, 52, 53, 65, 49, 55, 57},
         "scoring/mmpi-odd-items-1-even-items-2.txt"},
        {"items 1, 2, 3 in turn",
         [](int i) { return (i - 1) % 3 + 1; },
         {35, 44, 31, 27, 24, 35, 44, 36, 32, 40, 33, 31, 28, 31, 36,
          32, 38, 39, 36, 19, 39, 33, 14, 29, 52, 29, 50, 31, 18, 30},
         "scoring/mmpi-items-1-2-3-in-turn.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = scoreBoth(answersOf(c.answerOf));
        for (int i = 0; i < kMmpiScales; ++i)
            EXPECT_EQ(hundredthsOf(r.scores, MmpiKey[i]), c.hundredths[i]) << MmpiKey[i].code;
        EXPECT_EQ(r.text, testDataParagraph(QString::fromUtf8(c.textFile)));
    }
}

// Halves go to the even hundredth; the single-precision Et (divisor 40) shows it at every odd count.
TEST(ScoreMMPI, HalfwayValuesGoToTheEvenHundredth)
{
    struct Case {
        Sc value;
        int matched;
        int hundredths;
    };
    // Do divides by 16: 2/16 = .125 gives 12, 6/16 = .375 gives 38 and 10/16 = .625 gives 62. Et
    // divides by 40: 1/40 = .025 gives 2, 3/40 = .075 gives 8 and 39/40 = .975 gives 98.
    const Case cases[] = {
        {Sc::MMDo, 2, 12}, {Sc::MMDo, 6, 38}, {Sc::MMDo, 10, 62}, {Sc::MMEt, 1, 2},   {Sc::MMEt, 3, 8},
        {Sc::MMEt, 5, 12}, {Sc::MMEt, 7, 18}, {Sc::MMEt, 9, 22},  {Sc::MMEt, 39, 98},
    };
    for (const Case &c : cases) {
        const MmpiScale &scale = scaleOf(c.value);
        const Result r = scoreBoth(matchingFirst(scale, c.matched));
        EXPECT_EQ(hundredthsOf(r.scores, scale), c.hundredths) << scale.code << " with " << c.matched << " matched";
    }
    const Result oneEt = scoreBoth(matchingFirst(scaleOf(Sc::MMEt), 1));
    // The text shows the rounded value without a leading zero, between the previous and next
    // scales' entries.
    EXPECT_TRUE(oneEt.text.contains(QStringLiteral(";   Et : этноцентризм -  .02;   F : ")))
        << oneEt.text.toStdString();
}

TEST(ScoreMMPI, HighestValueOfEachScale)
{
    // With every keyed item matched, a maximum differs from 1 wherever the divisor differs from
    // the item count. Iq gives 58/48 = 1.208, In 166/165 = 1.006, Ag 137/139 = .986, Cs 49/50 =
    // .98 and D 59/60 = .983.
    const std::map<Sc, int> belowOrAboveOne = {
        {Sc::MMIq, 121}, {Sc::MMIn, 101}, {Sc::MMAg, 99}, {Sc::MMCs, 98}, {Sc::MMD, 98},
    };
    for (const MmpiScale &scale : MmpiKey) {
        const Result r = scoreBoth(matchingFirst(scale, kMmpiItems));
        const auto special = belowOrAboveOne.find(scale.value);
        EXPECT_EQ(hundredthsOf(r.scores, scale), special == belowOrAboveOne.end() ? 100 : special->second)
            << scale.code;
    }
    const Result iq = scoreBoth(matchingFirst(scaleOf(Sc::MMIq), kMmpiItems));
    // A value above one is printed with its integer part, as 1.21.
    EXPECT_TRUE(iq.text.contains(QStringLiteral("Iq : уровень интеллекта -  1.21;"))) << iq.text.toStdString();
}

TEST(ScoreMMPI, ItemFortyOneCountsOnAAndD2)
{
    TestArrays answers = answersOf([](int) { return 2; });
    const Result before = scoreBoth(answers);
    // Item 41 is an answer-1 item on both A and D2, so this one change raises two scales.
    answers.Otv[41] = 1;
    const Result after = scoreBoth(answers);
    EXPECT_EQ(hundredthsOf(before.scores, scaleOf(Sc::MMA)), 0);
    EXPECT_EQ(hundredthsOf(after.scores, scaleOf(Sc::MMA)), 3);    // 1 of 37
    EXPECT_EQ(hundredthsOf(before.scores, scaleOf(Sc::MMD2)), 80); // 12 of 15
    EXPECT_EQ(hundredthsOf(after.scores, scaleOf(Sc::MMD2)), 87);  // 13 of 15
}

TEST(ScoreMMPI, LastItemChangesNothing)
{
    // Answers here is the function-pointer alias. Both all-1 and all-2 bases are tried.
    for (const Answers base : {Answers([](int) { return 1; }), Answers([](int) { return 2; })}) {
        TestArrays answers = answersOf(base);
        const Result reference = scoreBoth(answers);
        for (const qint16 other : std::initializer_list<qint16>{1, 2, 3}) {
            // Item 566 is keyed by no scale, so each of the three answers leaves scores and text
            // as in the reference.
            answers.Otv[566] = other;
            const Result r = scoreBoth(answers);
            EXPECT_EQ(r.scores, reference.scores);
            EXPECT_EQ(r.text, reference.text);
        }
    }
}

TEST(ScoreMMPI, EachRoutineFillsItsOwnScales)
{
    const TestArrays answers = answersOf([](int) { return 1; });
    ScoreSet scores;
    // Columns of other tests are seeded so that any write to them would show.
    scores[Sc::KeE] = Score::ofDouble(5);
    scores[Sc::Le1] = Score::whole(3);
    // Snapshot taken before either routine runs.
    const ScoreSet untouched = scores;
    ScoringPass pass{answers, scores, 0, {}};

    ScoreMMPI1(pass);
    EXPECT_TRUE(pass.resultText.isEmpty());
    for (int i = 0; i < kMmpiScales; ++i) {
        const Score &v = scores[MmpiKey[i].value];
        // Routine 1's scales, the first 15 in the key, must have been written, shown by their kind
        // no longer being Whole. The other 15 must still equal the snapshot.
        if (i < 15) {
            EXPECT_NE(v.kind(), Score::Kind::Whole) << MmpiKey[i].code;
        } else {
            EXPECT_EQ(v, untouched[MmpiKey[i].value]) << MmpiKey[i].code;
        }
    }

    ScoreMMPI2(pass);
    // After routine 2 the text matches a combined run, so splitting the calls over one pass
    // changes nothing.
    EXPECT_EQ(pass.resultText, scoreBoth(answers).text);
    // No column of another test changes, including the seeded KeE and Le1.
    for (const ScoreColumn &column : scoreColumns()) {
        if (column.test != Tst::Mmpi) {
            EXPECT_EQ(scores[column.id], untouched[column.id]) << column.name;
        }
    }
}

// Without the reset before a repeat, the new counts are added to the ratios already held.
TEST(ScoreMMPI, RepeatWithoutResetAddsToTheRatios)
{
    const TestArrays answers = answersOf([](int) { return 1; });
    ScoreSet scores;
    ScoringPass pass{answers, scores, 0, {}};
    // The same ScoreSet goes through both routines twice, with nothing reset in between.
    ScoreMMPI1(pass);
    ScoreMMPI2(pass);
    ScoreMMPI1(pass);
    ScoreMMPI2(pass);
    EXPECT_EQ(hundredthsOf(scores, scaleOf(Sc::MMA)), 103); // (1 + 37) / 37
    EXPECT_EQ(hundredthsOf(scores, scaleOf(Sc::MMIn)), 94); // (.93 + 154) / 165
    EXPECT_EQ(hundredthsOf(scores, scaleOf(Sc::MMEt)), 97); // (.95 + 38) / 40
    // Hy5 has no answer-1 items, so it stays 0 however many times it runs.
    EXPECT_EQ(hundredthsOf(scores, scaleOf(Sc::MMHY5)), 0);
}

// A catalogue row with fewer statements leaves the later items unanswered: they score nothing.
TEST(ScoreMMPI, FewerStatementsThanItems)
{
    // A 300-item run must agree with a full run that has answer 0 beyond item 300. Items past the
    // end of the array score like unanswered ones.
    const Result shortRun = scoreBoth(answersOf([](int) { return 1; }, 300));
    const Result full = scoreBoth(answersOf([](int i) { return i <= 300 ? 1 : 0; }));
    EXPECT_EQ(shortRun.scores, full.scores);
    EXPECT_EQ(shortRun.text, full.text);
    // An empty TestArrays must give the same text as answer 3 everywhere.
    EXPECT_EQ(scoreBoth(TestArrays{}).text, scoreBoth(noAnswers()).text);
}
