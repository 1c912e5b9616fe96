// Strelau temperament: strength of excitation, strength of inhibition and mobility of nervous processes.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

// The keyed answer (1 or 3) gives 2 points, the middle answer 1. Item 36 is keyed both ways on StrT, so
// every answer to it gives 2 points; items 17, 35, 58 and 104 count towards no scale.
constexpr std::array<ScaleKey, 3> kKey{{
    {.scale = Sc::StrV,
     .answer1 = {3,  4,  7,  13, 15, 16, 19,  21,  23,  24,  32,  39,  45,  56,  60,  61,  66,  72,  73, 78,
                 81, 82, 83, 94, 97, 98, 102, 105, 106, 113, 114, 117, 121, 122, 124, 130, 132, 133, 134},
     .answer3 = {47, 51, 107, 123},
     .divisor = 86,
     .keyedPoints = 2,
     .middlePoints = 1},
    {.scale = Sc::StrT,
     .answer1 = {2,  5,  8,  10, 12, 16, 27, 30, 36, 37,  38,  41,  48,  50,  52,  53,  62,  65,  69,
                 70, 75, 77, 84, 87, 89, 90, 96, 99, 103, 108, 109, 110, 112, 118, 120, 125, 126, 129},
     .answer3 = {18, 34, 36, 59, 67, 128},
     .divisor = 88,
     .keyedPoints = 2,
     .middlePoints = 1},
    {.scale = Sc::StrP,
     .answer1 = {1,  6,  9,  11, 14, 20, 22, 26, 28, 29, 31, 33, 40,  42,  43,  44,  46,  49,  54,  55,  64, 68,
                 71, 74, 76, 79, 80, 85, 86, 88, 91, 92, 93, 95, 100, 101, 107, 111, 115, 116, 119, 127, 131},
     .answer3 = {25, 57, 63},
     .divisor = 92,
     .keyedPoints = 2,
     .middlePoints = 1},
}};

static_assert(std::ranges::all_of(kKey, [](const ScaleKey &k) { return k.divisor == 2 * k.entries(); }));

} // namespace

std::span<const ScaleKey> strelauKey()
{
    return kKey;
}

void ScoreStrelau(ScoringPass &pass)
{
    scoreScales(pass, kKey);

    QString text;
    for (const ScaleKey &k : kKey) {
        const QStringView label = scoreColumn(k.scale).label;
        text += &k == &kKey.front() ? capitalised(label) : QStringLiteral(";  ") + label.toString();
        text += QStringLiteral(" - ") + fmtNum(pass.scores[k.scale]);
    }
    pass.resultText = text + QStringLiteral("; ") + kStrelauSentence.toString();
}
