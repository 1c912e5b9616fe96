// Cattell sixteen personality factors, 105-item form: the distortion scale, the sixteen factors and their text.
#include "Scoring.h"

#include "ScaleKey.h"
#include "shell/NumberFormat.h"

#include <QStringView>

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

// The text shows fifteen factors, most with the complement of their opposite pole; MD and N stay out of it.
struct Piece {
    QStringView text;
    Sc scale;
    bool complement; // 1 - value, in the value's precision, not rounded again
};
constexpr std::array<Piece, 29> kText{{
    {u"Свойства личности: Общительность - ", Sc::KLA, false},
    {u" (замкнутость - ", Sc::KLA, true},
    {u"); интеллект - ", Sc::KLB, false},
    {u"; эмоциональная устойчивость - ", Sc::KLC, false},
    {u" (неустойчивость - ", Sc::KLC, true},
    {u"); доминантность - ", Sc::KLE, false},
    {u" (подчиненность - ", Sc::KLE, true},
    {u"); экспрессивность - ", Sc::KLF, false},
    {u" (сдержанность - ", Sc::KLF, true},
    {u"); нормативность поведения - ", Sc::KLG, false},
    {u" (подверженность чувствам - ", Sc::KLG, true},
    {u"); смелость - ", Sc::KLH, false},
    {u" (робость - ", Sc::KLH, true},
    {u"); чувствительность - ", Sc::KLI, false},
    {u" (жесткость - ", Sc::KLI, true},
    {u"); подозрительность - ", Sc::KLL, false},
    {u" (доверчивость - ", Sc::KLL, true},
    {u"); развитое воображение - ", Sc::KLM, false},
    {u" (практичность - ", Sc::KLM, true},
    {u"); уверенность в себе  - ", Sc::KLO, false},
    {u" (тревожность - ", Sc::KLO, true},
    {u"); радикализм - ", Sc::KLQ1, false},
    {u" (консерватизм - ", Sc::KLQ1, true},
    {u"); нонконформизм - ", Sc::KLQ2, false},
    {u" (конформизм - ", Sc::KLQ2, true},
    {u"); высокий самоконтроль - ", Sc::KLQ3, false},
    {u" (низкий самоконтроль - ", Sc::KLQ3, true},
    {u"); напряженность - ", Sc::KLQ4, false},
    {u" (расслабленность - ", Sc::KLQ4, true},
}};

QString number(const ScoreSet &scores, const Piece &p)
{
    const Score &v = scores[p.scale];
    if (!p.complement)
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

    QString text;
    for (const Piece &p : kText) {
        text += p.text;
        text += number(pass.scores, p);
    }
    pass.txtSent = text + QStringLiteral(").");
}
