// Eysenck temperament: the lie count, extraversion and neuroticism, and the temperament named from them.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <array>

namespace {

// The lie count has no divisor, so it stays a plain count held in the pass.
constexpr std::array<ScaleKey, 3> kKey{{
    {.scale = kLieCount, .answer1 = {6, 24, 36}, .answer2 = {12, 18, 30, 42, 48, 54}},
    {.scale = Sc::AzE, .answer1 = {1, 3, 8, 10, 13, 17, 22, 25, 27, 39, 44, 46, 49, 53, 56}, .divisor = 24},
    {.scale = Sc::AzN,
     .answer1 = {2, 4, 7, 9, 11, 14, 16, 19, 21, 23, 26, 28, 31, 33, 35, 38, 40, 43, 45, 47, 50, 52, 55, 57},
     .divisor = 24},
}};

} // namespace

std::span<const ScaleKey> eysenckKey()
{
    return kKey;
}

void ScoreEysenck(ScoringPass &pass)
{
    // The count is reset here, so AzL holds only this pass's count and none from an earlier run.
    pass.AzL = 0;
    for (const ScaleKey &key : kKey) {
        const double points = scalePoints(key, pass.answers);
        if (key.scale == kLieCount)
            pass.AzL += static_cast<int>(points);
        else
            addPoints(pass.scores, key.scale, points);
    }

    // This check runs before any ratio is taken, so an annulled run leaves E and N as the whole
    // number 0 and never divides them.
    if (instrument(Tst::Eysenck).annulledBy(pass.AzL)) {
        pass.scores[Sc::AzE] = Score::ofDouble(0);
        pass.scores[Sc::AzN] = Score::ofDouble(0);
        pass.resultText = QStringLiteral("Ваши ответы не были искренние! Результат аннулирован.");
        return;
    }

    // Only AzE and AzN become ratios; for example, 18 points over the divisor 24 give 0.75.
    for (const ScaleKey &key : kKey)
        if (key.scale != kLieCount)
            finishRatio(pass.scores, key.scale, key.divisor);

    const double e = pass.scores.d(Sc::AzE);
    const double n = pass.scores.d(Sc::AzN);
    // The temperament is named only when E and N allow one; otherwise the fixed undetermined text
    // is shown without the values.
    if (temperamentUndetermined(e, n)) {
        pass.resultText = kTemperamentUndetermined.toString();
        return;
    }
    pass.resultText = QStringLiteral("Тип - ") + temperamentOf(e, n).name.toString() + QStringLiteral(": E= ") +
                      fmtNum(e) + QStringLiteral(",   N= ") + fmtNum(n);
}
