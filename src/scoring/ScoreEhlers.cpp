// Ehlers motivation: to succeed (test 9) and to avoid failure (test 10), each a share of its maximum.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

// Items 1, 11, 12, 19, 23, 33, 34, 35 and 40 count towards nothing.
constexpr ScaleKey kMuKey{
    .scale = Sc::ElMu,
    .answer1 = {2, 3, 4, 5, 7, 8, 9, 10, 14, 15, 16, 17, 21, 22, 25, 26, 27, 28, 29, 30, 32, 37, 41},
    .answer2 = {6, 13, 18, 20, 24, 31, 36, 38, 39},
    .divisor = 32,
};

static_assert(kMuKey.divisor == kMuKey.entries());

// Items, and the answers that score on them.
constexpr std::array<EhlersInGroup, 6> kInKey{{
    {{2, 14, 15, 18, 21, 22, 25}, {1, 0}},
    {{1, 5, 10, 26, 30}, {2, 0}},
    {{4, 6, 8, 17, 27}, {3, 0}},
    {{9, 11, 19, 20, 24, 28}, {1, 2}},
    {{3, 12, 23, 29}, {1, 3}},
    {{7, 13, 16}, {2, 3}},
}};
// Every item has its one group, so the maximum is one point an item.
static_assert([] {
    int items = 0;
    for (const EhlersInGroup &g : kInKey)
        items += itemCount(g.items);
    return items == kEhlersInDivisor;
}());

} // namespace

const ScaleKey &ehlersMuKey()
{
    return kMuKey;
}

std::span<const EhlersInGroup> ehlersInKey()
{
    return kInKey;
}

void ScoreEhlersMu(ScoringPass &pass)
{
    addPoints(pass.scores, Sc::ElMu, scalePoints(kMuKey, pass.answers));
    finishRatio(pass.scores, Sc::ElMu, kMuKey.divisor);
    const double value = pass.scores.d(Sc::ElMu);
    pass.resultText = kEhlersBands[ehlersBandOf(value)].success.toString() + fmtNum(value);
}

void ScoreEhlersIn(ScoringPass &pass)
{
    int points = 0;
    for (const EhlersInGroup &group : kInKey) {
        for (int item : group.items) {
            const int answer = item > 0 ? pass.answers.answer(item) : 0;
            if (answer > 0 && std::ranges::find(group.scoringAnswers, answer) != group.scoringAnswers.end())
                ++points;
        }
    }
    addPoints(pass.scores, Sc::ElIn, points);
    finishRatio(pass.scores, Sc::ElIn, kEhlersInDivisor);
    const double value = pass.scores.d(Sc::ElIn);
    pass.resultText = kEhlersBands[ehlersBandOf(value)].avoidance.toString() + fmtNum(value);
}
