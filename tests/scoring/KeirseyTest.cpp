// Keirsey: the pole counts of the seven columns, the leads and the psycho-formula.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// For each dimension the number of its items answered 1 (E, S, T, J); the rest of its items get `other`.
// Items count towards E/I in column 1, S/N in columns 2-3, T/F in 4-5, J/P in 6-7.
TestArrays keirsey(int e, int s, int t, int j, int other = 2)
{
    Answers a(70, 2, other);
    std::array<int, 4> firstPole{e, s, t, j};
    std::array<int, 4> given{};
    for (int i = 1; i <= 70; ++i) {
        const int column = (i - 1) % 7 + 1;
        const int dim = column == 1 ? 0 : column <= 3 ? 1 : column <= 5 ? 2 : 3;
        if (given[dim] < firstPole[dim]) {
            a.set(i, 1);
            ++given[dim];
        }
    }
    return a;
}

struct KeirseyCase {
    const char *name;
    TestArrays answers;
    std::array<double, 8> values; // KeE, KeI, KeS, KeN, KeT, KeF, KeJ, KeP
    const char *text;
};

constexpr std::array<Sc, 8> kValues{Sc::KeE, Sc::KeI, Sc::KeS, Sc::KeN, Sc::KeT, Sc::KeF, Sc::KeJ, Sc::KeP};

} // namespace

TEST(Keirsey, Cases)
{
    const KeirseyCase cases[] = {
        // E 7, I 3, S 8, N 12, T 10, F 10, J 13, P 7
        {"worked example",
         keirsey(7, 8, 10, 13),
         {0.4, 0, 0, 0.2, 0, 0, 0.3, 0},
         "Ваша пси-формула:   E =  .4  N =  .2  T =  0  J =  .3"},
        {"all answers 1",
         Answers(70, 2, 1),
         {1, 0, 1, 0, 1, 0, 1, 0},
         "Ваша пси-формула:   E =  1  S =  1  T =  1  J =  1"},
        {"all answers 2",
         Answers(70, 2, 2),
         {0, 1, 0, 1, 0, 1, 0, 1},
         "Ваша пси-формула:   I =  1  N =  1  F =  1  P =  1"},
        {"E/I tie",
         keirsey(5, 20, 20, 20),
         {0, 0, 1, 0, 1, 0, 1, 0},
         "Ваша пси-формула:   E =  0  S =  1  T =  1  J =  1"},
        // answer 3 counts for neither pole; the lead is still divided by 10 or 20
        {"other answers count for no pole",
         keirsey(5, 3, 0, 1, 3),
         {0.5, 0, 0.15, 0, 0, 0, 0.05, 0},
         "Ваша пси-формула:   E =  .5  S =  .15  T =  0  J =  .05"},
        {"narrow leads",
         keirsey(4, 11, 9, 10),
         {0, 0.2, 0.1, 0, 0, 0.1, 0, 0},
         "Ваша пси-формула:   I =  .2  S =  .1  F =  .1  J =  0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = score(Tst::Keirsey, c.answers);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        for (std::size_t v = 0; v < kValues.size(); ++v) {
            EXPECT_EQ(r.scores[kValues[v]], Score::ofDouble(c.values[v])) << scoreColumn(kValues[v]).name;
        }
    }
}

TEST(Keirsey, SecondPassStartsCountingAfresh)
{
    const TestArrays answers = keirsey(7, 8, 10, 13);
    ScoreSet scores;
    ScoringPass first{answers, scores, 0, {}};
    ScoreKeirsey(first);
    scores.zeroTest(Tst::Keirsey); // a confirmed repeat
    ScoringPass second{answers, scores, 0, {}};
    ScoreKeirsey(second);
    EXPECT_EQ(second.resultText, first.resultText);
    EXPECT_EQ(scores[Sc::KeE], Score::ofDouble(0.4));
    EXPECT_EQ(scores[Sc::KeN], Score::ofDouble(0.2));
}
