// Cattell sixteen personality factors, 105-item form: the distortion scale, the sixteen factors and their text.
#include "Scoring.h"

#include "ScaleKey.h"
#include "shell/NumberFormat.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace {

// Items 1 to 102 take the seventeen scales in turn; 103 belongs to MD, 104 and 105 to B. On every scale but
// intelligence (B) the keyed answer gives 2 points and the middle answer 1; on B only the right answer counts.
constexpr std::array<ScaleKey, 17> kKey{{
    {.scale = Sc::KLMD, .answer1 = {1, 52}, .answer3 = {18, 35, 69, 86, 103}, .divisor = 14, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLA, .answer1 = {19, 53, 70}, .answer3 = {2, 36, 87}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLB, .answer1 = {71, 104}, .answer2 = {3, 37, 105}, .answer3 = {20, 54, 88}, .divisor = 8},
    {.scale = Sc::KLC, .answer1 = {4, 21, 55}, .answer3 = {38, 72, 89}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLE, .answer1 = {39, 56, 90}, .answer3 = {5, 22, 73}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLF, .answer1 = {23, 57}, .answer3 = {6, 40, 74, 91}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLG, .answer1 = {7, 41, 75}, .answer3 = {24, 58, 92}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLH, .answer1 = {8, 59, 76}, .answer3 = {25, 42, 93}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLI, .answer1 = {9, 26, 60}, .answer3 = {43, 77, 94}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLL, .answer1 = {10, 78, 95}, .answer3 = {27, 44, 61}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLM, .answer1 = {45, 62, 79}, .answer3 = {11, 28, 96}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLN, .answer1 = {29, 46, 63}, .answer3 = {12, 80, 97}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLO, .answer1 = {30, 64, 98}, .answer3 = {13, 47, 81}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLQ1, .answer1 = {14, 31, 99}, .answer3 = {48, 65, 82}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLQ2, .answer1 = {15, 49, 66}, .answer3 = {32, 83, 100}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLQ3, .answer1 = {16, 33, 50}, .answer3 = {67, 84, 101}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
    {.scale = Sc::KLQ4, .answer1 = {17, 68, 102}, .answer3 = {34, 51, 85}, .divisor = 12, .keyedPoints = 2, .middlePoints = 1},
}};

static_assert(std::ranges::all_of(kKey, [](const ScaleKey &k) {
    return k.divisor == k.entries() * k.keyedPoints;
}));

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
    for (const ScaleKey &key : kKey)
        addPoints(pass.scores, key.scale, scalePoints(key, pass.answers));
    for (const ScaleKey &key : kKey)
        finishRatio(pass.scores, key.scale, key.divisor);

    QString text;
    for (const Piece &p : kText) {
        text += p.text;
        text += number(pass.scores, p);
    }
    pass.txtSent = text + QStringLiteral(").");
}
