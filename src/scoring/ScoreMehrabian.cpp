// Mehrabian achievement motivation, both forms: the coefficient from the points of the chosen variants.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <array>

namespace {

// The key of these forms is the points each variant carries in the database; the program holds the rest.
struct MehrabianForm {
    Tst test;
    int items;
    int divisor; // seven points an item
};
MehrabianForm form(Tst test)
{
    const Instrument &i = instrument(test);
    return {test, i.items, i.maxAnswer * i.items};
}
const std::array<MehrabianForm, 2> kForms{form(Tst::Mehrabian32), form(Tst::Mehrabian30)};

// A variant without points in the database reaches here as 0 points.
void scoreForm(const MehrabianForm &form, ScoringPass &pass)
{
    PointSum sum(pass.scores.d(Sc::Meh));
    for (int i = 1; i <= form.items; ++i)
        sum.add(pass.answers.points(pass.answers.answer(i), i));
    const double meh = sum.ratio2(form.divisor);
    pass.scores[Sc::Meh] = Score::ofDouble(meh);

    pass.resultText = kMehrabianLead.toString() + fmtNum(meh) + mehrabianOrientation(meh);
}

} // namespace

double mehrabianMostPoints(Tst test)
{
    for (const MehrabianForm &form : kForms)
        if (form.test == test)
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
