// The dispatch by test number, the checks of a run's answers and values, and the result record.
#include "Scoring.h"

#include "ScaleKey.h"

#include <cmath>

double maxPointsPerItem(int numTst)
{
    const auto test = testOfNumber(numTst);
    if (!test || !instrument(*test).usesPoints)
        return 0;
    return *test == Tst::Spielberger ? spielbergerMostPoints() : mehrabianMostPoints(numTst);
}

namespace {

QString noSuchTest(int numTst)
{
    return QStringLiteral("теста с номером %1 нет").arg(numTst);
}

} // namespace

std::optional<QString> answersFault(int numTst, const QVector<qint16> &answers, int variants)
{
    const auto test = testOfNumber(numTst);
    if (!test)
        return noSuchTest(numTst);
    const int items = instrument(*test).items;
    if (answers.size() != items)
        return QStringLiteral("ответов %1, а вопросов в тесте %2").arg(answers.size()).arg(items);
    for (qsizetype i = 0; i < answers.size(); ++i)
        if (answers[i] < 0 || answers[i] > variants)
            return QStringLiteral("ответ на вопрос %1 — %2, а вариантов ответа %3")
                .arg(i + 1)
                .arg(answers[i])
                .arg(variants);
    return std::nullopt;
}

std::optional<QString> recordFault(int numTst, const QVector<std::pair<Sc, Score>> &record)
{
    const auto test = testOfNumber(numTst);
    if (!test)
        return noSuchTest(numTst);
    const auto own = scoresOfTest(numTst);
    const auto names = [](auto begin, auto end, auto name) {
        QStringList list;
        for (auto it = begin; it != end; ++it)
            list << QString::fromLatin1(scoreColumn(name(*it)).name);
        return list.join(QStringLiteral(", "));
    };
    bool sameColumns = std::size(own) == std::size_t(record.size());
    for (std::size_t i = 0; sameColumns && i < own.size(); ++i)
        sameColumns = record[qsizetype(i)].first == own[i];
    if (!sameColumns)
        return QStringLiteral("столбцы результата (%1) не те, что у теста %2 (%3)")
            .arg(names(record.begin(), record.end(), [](const auto &p) { return p.first; }))
            .arg(numTst)
            .arg(names(own.begin(), own.end(), [](Sc id) { return id; }));
    const int most = instrument(*test).items;
    for (const auto &[id, value] : record) {
        if (value.isNull())
            continue;
        const double v = value.toDouble();
        if (!std::isfinite(v) || v < 0 || v > most)
            return QStringLiteral("значение %1 = %2, а у теста %3 значения от 0 до %4")
                .arg(QString::fromLatin1(scoreColumn(id).name), QString::number(v, 'g', 17))
                .arg(numTst)
                .arg(most);
    }
    return std::nullopt;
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
    const Instrument *descriptor = instrumentOf(Tst{numTst});
    const bool annulled = descriptor && descriptor->annulledBy(AzL);
    for (Sc id : scoresOfTest(numTst))
        record.append({id, annulled ? Score::whole(0) : scores[id]});
    return record;
}
