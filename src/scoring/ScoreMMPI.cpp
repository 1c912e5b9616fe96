// MMPI scoring: counts the keyed answers of each scale and turns the counts into rounded shares.
#include "ScoreMMPI.h"

#include "MmpiKey.h"
#include "base/NumberFormat.h"

namespace {

// The result text names scale A by its ability to adapt.
constexpr QStringView kResultNameOfA = u"cтрах, способность к адаптации";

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
void scoreRoutine(std::span<const MmpiScale> key, ScoringPass &pass, int routine)
{
    for (const MmpiScale &scale : key) {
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

void resultText(std::span<const MmpiScale> key, ScoringPass &pass)
{
    QString text;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const Sc value = key[i].value;
        text += mmpiLeadIn(static_cast<int>(i), i == 0 ? kResultNameOfA : scoreColumn(value).label) +
                fmtNum(pass.scores[value]);
    }
    text += QLatin1Char('.');
    pass.resultText = text;
}

} // namespace

void ScoreMMPI1(ScoringPass &pass)
{
    scoreRoutine(MmpiKey, pass, 1);
}

void ScoreMMPI2(ScoringPass &pass)
{
    scoreRoutine(MmpiKey, pass, 2);
    resultText(MmpiKey, pass);
}

void scoreMmpiWith(std::span<const MmpiScale> key, ScoringPass &pass)
{
    scoreRoutine(key, pass, 1);
    scoreRoutine(key, pass, 2);
    resultText(key, pass);
}
