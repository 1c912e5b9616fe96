// Spielberger anxiety: the points of the chosen variants, personal and situational block.
#include "Scoring.h"

#include "ScaleKey.h"
#include "base/NumberFormat.h"

#include <algorithm>
#include <array>

namespace {

// The points per variant are data; the program holds the blocks and the divisor.
struct AnxietyBlock {
    Sc scale;
    int firstItem;
    int lastItem;
    int divisor; // 20 items of at most 4 points
};
constexpr std::array<AnxietyBlock, 2> kBlocks{{
    {Sc::SpL, 1, 20, 80},  // personal anxiety
    {Sc::SPS, 21, 40, 80}, // situational anxiety
}};
const int kVariants = instrument(Tst::Spielberger).maxAnswer; // a variant numbered higher adds nothing

} // namespace

double spielbergerMostPoints()
{
    double most = kBlocks[0].divisor;
    for (const AnxietyBlock &block : kBlocks)
        most = std::min(most, static_cast<double>(block.divisor) / (block.lastItem - block.firstItem + 1));
    return most;
}

void ScoreSpielberger(ScoringPass &pass)
{
    // The sums are exact and the ratios rounded on the exact quotient; a single-precision value is made only
    // from the rounded ratio, which is what it stores.
    for (const AnxietyBlock &block : kBlocks) {
        PointSum sum(pass.scores.d(block.scale));
        for (int i = block.firstItem; i <= block.lastItem; ++i) {
            const int k = pass.answers.answer(i);
            if (k >= 1 && k <= kVariants)
                sum.add(pass.answers.points(k, i));
        }
        const double ratio = sum.ratio2(block.divisor);
        pass.scores[block.scale] =
            scoreColumn(block.scale).single ? Score::ofSingle(static_cast<float>(ratio)) : Score::ofDouble(ratio);
    }

    pass.resultText = kAnxietyPersonal.toString() + fmtNum(pass.scores[Sc::SpL]) + kAnxietySituational.toString() +
                      fmtNum(pass.scores[Sc::SPS]);
}
