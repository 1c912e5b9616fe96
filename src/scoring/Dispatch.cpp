// The dispatch by test number, what each instrument needs of its catalogue row, and the result record.
#include "Scoring.h"

#include "ScaleKey.h"

std::optional<InstrumentInfo> instrumentInfo(int numTst)
{
    const auto test = testOfNumber(numTst);
    if (!test)
        return std::nullopt;
    const Instrument &i = instrument(*test);
    return InstrumentInfo{i.numTst(), i.items, i.maxAnswer, i.usesPoints};
}

double maxPointsPerItem(int numTst)
{
    const auto test = testOfNumber(numTst);
    if (!test || !instrument(*test).usesPoints)
        return 0;
    return *test == Tst::Spielberger ? spielbergerMostPoints() : mehrabianMostPoints(numTst);
}

int keyVersionOf(int numTst)
{
    const auto test = testOfNumber(numTst);
    return test ? instrument(*test).keyVersion : 0;
}

void scoreTest(int numTst, ScoringPass &pass)
{
    const auto test = testOfNumber(numTst);
    if (!test)
        return;
    for (ScoringRoutine routine : instrument(*test).routines)
        if (routine)
            routine(pass);
}

QVector<std::pair<Sc, Score>> resultRecord(int numTst, const ScoreSet &scores, int AzL)
{
    QVector<std::pair<Sc, Score>> record;
    const bool annulled = numTst == numTstOf(Tst::Eysenck) && AzL > kMostLieAnswers;
    for (Sc id : scoresOfTest(numTst))
        record.append({id, annulled ? Score::whole(0) : scores[id]});
    return record;
}
