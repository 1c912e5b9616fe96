// Keirsey temperament sorter: the pole counts of the four dimensions and the psycho-formula.
#include "Scoring.h"

#include "base/NumberFormat.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The items form seven columns: item i lies in column ((i - 1) mod 7) + 1. Each column counts for one pair of
// poles (kKeirseyPairs): the first variant for its first pole, the second for the other.
constexpr std::array<std::size_t, 7> kPairOfColumn{0, 1, 1, 2, 2, 3, 3};

// The items of a pair: those of each of its columns.
int itemsOfPair(std::size_t pair, int items)
{
    const auto columns = std::count(kPairOfColumn.begin(), kPairOfColumn.end(), pair);
    return static_cast<int>(columns) * items / static_cast<int>(kPairOfColumn.size());
}

} // namespace

void ScoreKeirsey(ScoringPass &pass)
{
    // The answers for the first and for the second pole of each pair.
    std::array<std::array<int, 2>, kKeirseyPairs.size()> count{};
    const int items = instrument(Tst::Keirsey).items;
    for (int i = 1; i <= items; ++i) {
        const std::size_t pair = kPairOfColumn[static_cast<std::size_t>(i - 1) % kPairOfColumn.size()];
        const int answer = pass.answers.answer(i);
        if (answer == 1 || answer == 2)
            ++count[pair][static_cast<std::size_t>(answer - 1)];
    }

    // The first pole wins ties. E/I leaves the loser's value as it found it; the others set it to 0.
    QString formula;
    for (std::size_t p = 0; p < kKeirseyPairs.size(); ++p) {
        const KeirseyPair &pair = kKeirseyPairs[p];
        const bool setsLoser = p != 0;
        const bool firstWins = count[p][0] >= count[p][1];
        const Sc winner = firstWins ? pair.first : pair.second;
        const Sc loser = firstWins ? pair.second : pair.first;
        const double lead = static_cast<double>(std::abs(count[p][0] - count[p][1])) / itemsOfPair(p, items);
        pass.scores[winner] = Score::ofDouble(lead);
        pass.scores[loser] = Score::ofDouble(setsLoser ? 0.0 : pass.scores.d(loser));
        formula += QStringLiteral("  ") + keirseyLetter(winner) + QStringLiteral(" = ") + fmtNum(lead);
    }
    pass.resultText = QStringLiteral("Ваша пси-формула: ") + formula;
}
