// Spielberger anxiety: the points of the chosen variants, personal and situational block.
#include "Scoring.h"

#include "ScaleKey.h"
#include "shell/NumberFormat.h"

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

void ScoreSpielberger(ScoringPass &pass)
{
    for (const AnxietyBlock &block : kBlocks) {
        for (int i = block.firstItem; i <= block.lastItem; ++i) {
            const int k = pass.answers.answer(i);
            if (k >= 1 && k <= kVariants)
                addPoints(pass.scores, block.scale, pass.answers.points(k, i));
        }
    }
    for (const AnxietyBlock &block : kBlocks)
        finishRatio(pass.scores, block.scale, block.divisor);

    pass.txtSent = kAnxietyPersonal.toString() + fmtNum(pass.scores[Sc::SpL]) + kAnxietySituational.toString() +
                   fmtNum(pass.scores[Sc::SPS]);
}
