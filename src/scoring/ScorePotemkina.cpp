// Potemkina social and psychological attitudes: eight orientations, the yes answers in tenths.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

// Only yes scores. Each half of the questionnaire serves four scales that take turns item by item.
constexpr std::array<ScaleKey, 8> kKey{{
    {.scale = Sc::PoPr, .answer1 = {1, 5, 9, 13, 17, 21, 25, 29, 33, 37}, .divisor = 10},
    {.scale = Sc::PoRe, .answer1 = {2, 6, 10, 14, 18, 22, 26, 30, 34, 38}, .divisor = 10},
    {.scale = Sc::PoAl, .answer1 = {3, 7, 11, 15, 19, 23, 27, 31, 35, 39}, .divisor = 10},
    {.scale = Sc::PoEg, .answer1 = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}, .divisor = 10},
    {.scale = Sc::PoTr, .answer1 = {41, 45, 49, 53, 57, 61, 65, 69, 73, 77}, .divisor = 10},
    {.scale = Sc::PoSv, .answer1 = {42, 46, 50, 54, 58, 62, 66, 70, 74, 78}, .divisor = 10},
    {.scale = Sc::PoVl, .answer1 = {43, 47, 51, 55, 59, 63, 67, 71, 75, 79}, .divisor = 10},
    {.scale = Sc::PoDe, .answer1 = {44, 48, 52, 56, 60, 64, 68, 72, 76, 80}, .divisor = 10},
}};

static_assert(std::ranges::all_of(kKey, [](const ScaleKey &k) { return k.divisor == k.entries(); }));

// The text lists the orientations in an order of its own.
constexpr std::array<Sc, 8> kText{Sc::PoAl, Sc::PoEg, Sc::PoPr, Sc::PoRe, Sc::PoTr, Sc::PoSv, Sc::PoVl, Sc::PoDe};

} // namespace

std::span<const ScaleKey> potemkinaKey()
{
    return kKey;
}

void ScorePotemkina(ScoringPass &pass)
{
    // The orientations are reported in plain tenths, not rounded.
    scoreScales(pass, kKey, false);

    QString text = QStringLiteral("Ориентация личности в мотивационно-потребностной сфере: ");
    for (Sc scale : kText) {
        if (scale != kText.front())
            text += QStringLiteral("; ");
        text += scoreColumn(scale).label.toString() + QStringLiteral(" - ") + fmtNum(pass.scores[scale]);
    }
    pass.resultText = text + QStringLiteral(". ") + kPronouncedSentence.toString();
}
