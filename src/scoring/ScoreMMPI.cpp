// MMPI scoring: counts the keyed answers of each scale and turns the counts into rounded shares.
#include "ScoreMMPI.h"

#include "MmpiKey.h"
#include "shell/NumberFormat.h"

namespace {

// The result text: each piece is followed directly by its scale's value; scales in key order.
// "cтрах" and "cоперничество" begin with a Latin c: the result text is spelt so.
const std::array<QString, kMmpiScales> kPieces = {
    QStringLiteral(" A : cтрах, способность к адаптации - "),
    QStringLiteral(";   Ac : способность к обучению - "),
    QStringLiteral(";   Ca : учебные достижения - "),
    QStringLiteral(";   Ag : зрелость - "),
    QStringLiteral(";   Ap : приспособляемость к норме - "),
    QStringLiteral(";   Ar : реактивная тревожность - "),
    QStringLiteral(";   Cn : контроль - "),
    QStringLiteral(";   Cp : cоперничество - "),
    QStringLiteral(";   Cs : адекватная личность - "),
    QStringLiteral(";   D : депрессия - "),
    QStringLiteral(";   D2 : психомоторная заторможенность - "),
    QStringLiteral(";   Do : доминирование - "),
    QStringLiteral(";   Dy : зависимость, несамостоятельность - "),
    QStringLiteral(";   Em : эмоциональная незрелость - "),
    QStringLiteral(";   Es : сила Эго - "),
    QStringLiteral(";   Et : этноцентризм - "),
    QStringLiteral(";   F : тенденция давать редкие ответы - "),
    QStringLiteral(";   HL : сосредоточенность на здоровье - "),
    QStringLiteral(";   Ho : враждебность - "),
    QStringLiteral(";   Hs : ипохондрия - "),
    QStringLiteral(";   Hy : чистая истерия - "),
    QStringLiteral(";   Hy2 : потребность в эмоциях - "),
    QStringLiteral(";   Hy5 : подавленная агрессия - "),
    QStringLiteral(";   Ie : интеллектуальная эффективность - "),
    QStringLiteral(";   Im : импульсивность - "),
    QStringLiteral(";    In : плохое внутреннее приспособление - "),
    QStringLiteral(";   Iq : уровень интеллекта - "),
    QStringLiteral(";   Lp : лидерство - "),
    QStringLiteral(";   Mp : позитивная симуляция - "),
    QStringLiteral(";   N : нормальность - "),
};

int keyedMatches(const MmpiScale &scale, const TestArrays &answers)
{
    int count = 0;
    for (const int item : scale.answer1)
        count += answers.answer(item) == 1 ? 1 : 0;
    for (const int item : scale.answer2)
        count += answers.answer(item) == 2 ? 1 : 0;
    return count;
}

// Adds the counts to what the values hold (0 after a reset) and replaces each by its share of the
// divisor, rounded to hundredths; single-precision scales divide and round in single precision.
void scoreRoutine(ScoringPass &pass, int routine)
{
    for (const MmpiScale &scale : MmpiKey) {
        if (scale.routine != routine)
            continue;
        const int count = keyedMatches(scale, pass.answers);
        Score &value = pass.scores[scale.value];
        if (scale.single) {
            const float counted = value.toSingle() + static_cast<float>(count);
            value = Score::ofSingle(round2(counted / static_cast<float>(scale.divisor)));
        } else {
            const double counted = value.toDouble() + count;
            value = Score::ofDouble(round2(counted / scale.divisor));
        }
    }
}

} // namespace

void ScoreMMPI1(ScoringPass &pass)
{
    scoreRoutine(pass, 1);
}

void ScoreMMPI2(ScoringPass &pass)
{
    scoreRoutine(pass, 2);
    QString text;
    for (int i = 0; i < kMmpiScales; ++i)
        text += kPieces[i] + fmtNum(pass.scores[MmpiKey[i].value]);
    text += QLatin1Char('.');
    pass.txtSent = text;
}
