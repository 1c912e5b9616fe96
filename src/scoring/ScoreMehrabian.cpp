// Mehrabian achievement motivation, both forms: the coefficient from the points of the chosen variants.
#include "Scoring.h"

#include "ScaleKey.h"
#include "shell/NumberFormat.h"

#include <array>

namespace {

// The key of these forms is the points each variant carries in the database; the program holds the rest.
struct MehrabianForm {
    int numTst;
    int items;
    int divisor; // seven points an item
};
constexpr std::array<MehrabianForm, 2> kForms{{
    {2, 32, 224},
    {3, 30, 210},
}};
static_assert(kForms[0].divisor == 7 * kForms[0].items && kForms[1].divisor == 7 * kForms[1].items);

constexpr double kSuccessFrom = 0.73;
constexpr double kAvoidanceUpTo = 0.27;

// A variant without points in the database reaches here as 0 points.
void scoreForm(const MehrabianForm &form, ScoringPass &pass)
{
    PointSum sum(pass.scores.d(Sc::Meh));
    for (int i = 1; i <= form.items; ++i)
        sum.add(pass.answers.points(pass.answers.answer(i), i));
    const double meh = sum.ratio2(form.divisor);
    pass.scores[Sc::Meh] = Score::ofDouble(meh);

    pass.txtSent = QStringLiteral("Ваш коэффициент мотивации = ") + fmtNum(meh);
    if (meh >= kSuccessFrom)
        pass.txtSent += QStringLiteral(" - ориентация на успех.");
    else if (meh <= kAvoidanceUpTo)
        pass.txtSent += QStringLiteral(" - избегание неудач.");
}

} // namespace

double mehrabianMostPoints(int numTst)
{
    for (const MehrabianForm &form : kForms)
        if (form.numTst == numTst)
            return static_cast<double>(form.divisor) / form.items;
    return 0;
}

void ScoreMehrabian32(ScoringPass &pass)
{
    scoreForm(kForms[0], pass);
}

void ScoreMehrabian30(ScoringPass &pass)
{
    scoreForm(kForms[1], pass);
}
