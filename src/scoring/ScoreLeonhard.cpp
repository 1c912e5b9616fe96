// Leonhard character accentuations: ten yes/no scales, each a share of its keyed entries.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<ScaleKey, 10> kKey{{
    {.scale = Sc::Le1, .answer1 = {7, 19, 22, 29, 41, 44, 63, 66, 73, 85, 88}, .answer2 = {54}, .divisor = 12},
    {.scale = Sc::Le2, .answer1 = {4, 14, 17, 26, 39, 48, 58, 62, 70, 81, 83}, .answer2 = {36}, .divisor = 12},
    {.scale = Sc::Le3, .answer1 = {2, 15, 24, 34, 37, 56, 68, 78, 81}, .answer2 = {12, 46, 59}, .divisor = 12},
    {.scale = Sc::Le4, .answer1 = {8, 20, 30, 42, 52, 64, 74, 86}, .divisor = 8},
    {.scale = Sc::Le5, .answer1 = {1, 11, 23, 33, 45, 55, 67, 77}, .divisor = 8},
    {.scale = Sc::Le6, .answer1 = {9, 21, 43, 75, 87}, .answer2 = {31, 53, 65}, .divisor = 8},
    {.scale = Sc::Le7, .answer1 = {1, 27, 38, 49, 60, 71, 82}, .answer2 = {5}, .divisor = 8},
    {.scale = Sc::Le8, .answer1 = {6, 18, 28, 40, 50, 61, 72, 84}, .divisor = 8},
    {.scale = Sc::Le9, .answer1 = {10, 32, 54, 76}, .divisor = 4},
    {.scale = Sc::Le10, .answer1 = {3, 13, 35, 47, 57, 69, 79}, .answer2 = {25}, .divisor = 8},
}};

// Each divisor is the scale's number of entries, so every value lies between 0 and 1.
static_assert(std::ranges::all_of(kKey, [](const ScaleKey &k) { return k.divisor == k.entries(); }));

} // namespace

std::span<const ScaleKey> leonhardKey()
{
    return kKey;
}

void ScoreLeonhard(ScoringPass &pass)
{
    scoreScales(pass, kKey);

    // The scales in the order of the key, each under its type.
    QString text = QStringLiteral("Тип личности: ");
    for (const ScaleKey &k : kKey) {
        if (&k != &kKey.front())
            text += QStringLiteral("; ");
        text += scoreColumn(k.scale).label.toString() + QStringLiteral(" - ") + fmtNum(pass.scores[k.scale]);
    }
    pass.resultText = text + QStringLiteral(". ") + kPronouncedSentence.toString();
}
