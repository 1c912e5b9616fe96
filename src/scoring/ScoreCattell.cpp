// Cattell sixteen personality factors, 105-item form: the distortion scale, the sixteen factors and their text.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

// On every scale but intelligence (B) the keyed answer (1 or 3) gives 2 points and the middle answer 1.
constexpr ScaleKey graded(Sc scale, ItemList keyed1, ItemList keyed3, int divisor)
{
    return {
        .scale = scale, .answer1 = keyed1, .answer3 = keyed3, .divisor = divisor, .keyedPoints = 2, .middlePoints = 1};
}

// Items 1 to 102 take the seventeen scales in turn; 103 belongs to MD, 104 and 105 to B.
// On B only the right answer counts, 1 point.
// clang-format off
constexpr std::array<ScaleKey, 17> kKey{{
    //     value       keyed answer 1   keyed answer 3         divisor
    graded(Sc::KLMD,  {1, 52},         {18, 35, 69, 86, 103}, 14),
    graded(Sc::KLA,   {19, 53, 70},    {2, 36, 87},           12),
    {.scale = Sc::KLB, .answer1 = {71, 104}, .answer2 = {3, 37, 105}, .answer3 = {20, 54, 88}, .divisor = 8},
    graded(Sc::KLC,   {4, 21, 55},     {38, 72, 89},          12),
    graded(Sc::KLE,   {39, 56, 90},    {5, 22, 73},           12),
    graded(Sc::KLF,   {23, 57},        {6, 40, 74, 91},       12),
    graded(Sc::KLG,   {7, 41, 75},     {24, 58, 92},          12),
    graded(Sc::KLH,   {8, 59, 76},     {25, 42, 93},          12),
    graded(Sc::KLI,   {9, 26, 60},     {43, 77, 94},          12),
    graded(Sc::KLL,   {10, 78, 95},    {27, 44, 61},          12),
    graded(Sc::KLM,   {45, 62, 79},    {11, 28, 96},          12),
    graded(Sc::KLN,   {29, 46, 63},    {12, 80, 97},          12),
    graded(Sc::KLO,   {30, 64, 98},    {13, 47, 81},          12),
    graded(Sc::KLQ1,  {14, 31, 99},    {48, 65, 82},          12),
    graded(Sc::KLQ2,  {15, 49, 66},    {32, 83, 100},         12),
    graded(Sc::KLQ3,  {16, 33, 50},    {67, 84, 101},         12),
    graded(Sc::KLQ4,  {17, 68, 102},   {34, 51, 85},          12),
}};
// clang-format on

static_assert(std::ranges::all_of(kKey, [](const ScaleKey &k) { return k.divisor == k.entries() * k.keyedPoints; }));

// The text shows fifteen factors, each bipolar one with the complement of its opposite pole; MD and N stay out of it.
constexpr std::array<Sc, 15> kText{Sc::KLA, Sc::KLB, Sc::KLC, Sc::KLE,  Sc::KLF,  Sc::KLG,  Sc::KLH, Sc::KLI,
                                   Sc::KLL, Sc::KLM, Sc::KLO, Sc::KLQ1, Sc::KLQ2, Sc::KLQ3, Sc::KLQ4};

// The value, or 1 - value in the value's precision, not rounded again.
QString number(const ScoreSet &scores, Sc scale, bool complement)
{
    const Score &v = scores[scale];
    if (!complement)
        return fmtNum(v);
    if (v.kind() == Score::Kind::Single)
        return fmtNum(1.0f - v.toSingle());
    return fmtNum(1.0 - v.toDouble());
}

} // namespace

std::span<const ScaleKey> cattellKey()
{
    return kKey;
}

void ScoreCattell(ScoringPass &pass)
{
    scoreScales(pass, kKey);

    QString text = QStringLiteral("Свойства личности: ");
    for (Sc factor : kText) {
        text += factor == kText.front() ? capitalised(cattellPole(factor)) : QStringLiteral("; ") + cattellPole(factor);
        text += QStringLiteral(" - ") + number(pass.scores, factor, false);
        const QStringView opposite = cattellOpposite(factor);
        if (!opposite.isEmpty())
            text += QStringLiteral(" (") + opposite.toString() + QStringLiteral(" - ") +
                    number(pass.scores, factor, true) + QStringLiteral(")");
    }
    pass.resultText = text + QStringLiteral(".");
}
