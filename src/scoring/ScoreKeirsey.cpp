// Keirsey temperament sorter: the pole counts of the four dimensions and the psycho-formula.
#include "Scoring.h"

#include "base/NumberFormat.h"

#include <QStringView>

#include <array>
#include <cstdlib>

namespace {

enum Pole { E, I, S, N, T, F, J, P, PoleCount };

// The items form seven columns: item i lies in column ((i - 1) mod 7) + 1.
struct KeirseyColumn {
    int column;
    Pole answer1; // the pole of the first variant
    Pole answer2; // the pole of the second variant
};
constexpr std::array<KeirseyColumn, 7> kColumns{{
    {1, E, I},
    {2, S, N},
    {3, S, N},
    {4, T, F},
    {5, T, F},
    {6, J, P},
    {7, J, P},
}};

// The first pole wins ties. E/I leaves the loser's value as it found it; the others set it to 0.
struct Dimension {
    Pole first;
    Pole second;
    Sc firstValue;
    Sc secondValue;
    int divisor;
    QStringView firstPiece;
    QStringView secondPiece;
    bool setsLoser;
};
constexpr std::array<Dimension, 4> kDimensions{{
    {E, I, Sc::KeE, Sc::KeI, 10, u"  E = ", u"  I = ", false},
    {S, N, Sc::KeS, Sc::KeN, 20, u"  S = ", u"  N = ", true},
    {T, F, Sc::KeT, Sc::KeF, 20, u"  T = ", u"  F = ", true},
    {J, P, Sc::KeJ, Sc::KeP, 20, u"  J = ", u"  P = ", true},
}};

} // namespace

void ScoreKeirsey(ScoringPass &pass)
{
    std::array<int, PoleCount> count{};
    const int items = instrument(Tst::Keirsey).items;
    for (int i = 1; i <= items; ++i) {
        const KeirseyColumn &c = kColumns[(i - 1) % 7];
        const int answer = pass.answers.answer(i);
        if (answer == 1)
            ++count[c.answer1];
        else if (answer == 2)
            ++count[c.answer2];
    }

    QString formula;
    for (const Dimension &d : kDimensions) {
        const bool firstWins = count[d.first] >= count[d.second];
        const Sc winner = firstWins ? d.firstValue : d.secondValue;
        const Sc loser = firstWins ? d.secondValue : d.firstValue;
        const double lead = static_cast<double>(std::abs(count[d.first] - count[d.second])) / d.divisor;
        pass.scores[winner] = Score::ofDouble(lead);
        pass.scores[loser] = Score::ofDouble(d.setsLoser ? 0.0 : pass.scores.d(loser));
        formula += firstWins ? d.firstPiece : d.secondPiece;
        formula += fmtNum(lead);
    }
    pass.txtSent = QStringLiteral("Ваша пси-формула: ") + formula;
}
