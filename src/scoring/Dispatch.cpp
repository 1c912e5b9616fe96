// The dispatch by test number, what each instrument needs of its catalogue row, and the result record.
#include "Scoring.h"

#include "ScaleKey.h"

#include <array>

namespace {

constexpr std::array<InstrumentInfo, 12> kInstruments{{
    {1, 70, 2, false},   // Keirsey
    {2, 32, 7, true},    // Mehrabian, 32 items
    {3, 30, 7, true},    // Mehrabian, 30 items
    {4, 57, 2, false},   // Eysenck
    {5, 40, 4, true},    // Spielberger
    {6, 566, 2, false},  // MMPI
    {7, 88, 2, false},   // Leonhard
    {8, 80, 1, false},   // Potemkina
    {9, 41, 2, false},   // Ehlers, motivation to succeed
    {10, 30, 3, false},  // Ehlers, motivation to avoid failure
    {11, 134, 3, false}, // Strelau
    {12, 105, 3, false}, // Cattell
}};

constexpr int kEysenck = 4;

} // namespace

std::optional<InstrumentInfo> instrumentInfo(int numTst)
{
    if (numTst < 1 || numTst > static_cast<int>(kInstruments.size()))
        return std::nullopt;
    return kInstruments[numTst - 1];
}

double maxPointsPerItem(int numTst)
{
    switch (numTst) {
    case 2:
    case 3:
        return mehrabianMostPoints(numTst);
    case 5:
        return spielbergerMostPoints();
    default:
        return 0;
    }
}

void scoreTest(int numTst, ScoringPass &pass)
{
    switch (numTst) {
    case 1:
        ScoreKeirsey(pass);
        break;
    case 2:
        ScoreMehrabian32(pass);
        break;
    case 3:
        ScoreMehrabian30(pass);
        break;
    case 4:
        ScoreEysenck(pass);
        break;
    case 5:
        ScoreSpielberger(pass);
        break;
    case 6:
        ScoreMMPI1(pass);
        ScoreMMPI2(pass);
        break;
    case 7:
        ScoreLeonhard(pass);
        break;
    case 8:
        ScorePotemkina(pass);
        break;
    case 9:
        ScoreEhlersMu(pass);
        break;
    case 10:
        ScoreEhlersIn(pass);
        break;
    case 11:
        ScoreStrelau(pass);
        break;
    case 12:
        ScoreCattell(pass);
        break;
    default:
        break;
    }
}

QVector<std::pair<Sc, Score>> resultRecord(int numTst, const ScoreSet &scores, int AzL)
{
    QVector<std::pair<Sc, Score>> record;
    const bool annulled = numTst == kEysenck && AzL > kMostLieAnswers;
    for (Sc id : scoresOfTest(numTst))
        record.append({id, annulled ? Score::whole(0) : scores[id]});
    return record;
}
