// The dispatch by test number, the checks of a run's answers and values, and the result record.
#include "Scoring.h"

#include "ScaleKey.h"

#include <cmath>

// Instruments that do not use points give 0. Spielberger has its own maximum, and every other
// points instrument goes through mehrabianMostPoints.
double maxPointsPerItem(Tst test)
{
    if (!instrument(test).usesPoints)
        return 0;
    return test == Tst::Spielberger ? spielbergerMostPoints() : mehrabianMostPoints(test);
}

QString noSuchTest(int numTst)
{
    return QStringLiteral("теста с номером %1 нет").arg(numTst);
}

// The number of answers must equal the instrument's item count exactly. Each answer must lie in
// 0..variants, so 0 passes. Questions are reported from 1: a bad answer at index 4 is reported as
// question 5.
std::optional<QString> answersFault(Tst test, const QVector<qint16> &answers, int variants)
{
    const int items = instrument(test).items;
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

// There are two checks in order. First, the record's columns must be exactly the test's own
// columns, in table order. Second, every non-null value must be finite and lie within 0..items;
// for Eysenck, with 57 items, a value of 60 is refused.
std::optional<QString> recordFault(Tst test, const QVector<std::pair<Sc, Score>> &record)
{
    const auto own = scoresOfTest(test);
    const auto names = [](auto begin, auto end, auto name) {
        QStringList list;
        for (auto it = begin; it != end; ++it)
            list << QString::fromLatin1(scoreColumn(name(*it)).name);
        return list.join(QStringLiteral(", "));
    };
    // Comparing the sizes first keeps the index loop from reading past the end of `record`.
    bool sameColumns = std::size(own) == std::size_t(record.size());
    for (std::size_t i = 0; sameColumns && i < own.size(); ++i)
        sameColumns = record[qsizetype(i)].first == own[i];
    if (!sameColumns)
        return QStringLiteral("столбцы результата (%1) не те, что у теста %2 (%3)")
            .arg(names(record.begin(), record.end(), [](const auto &p) { return p.first; }))
            .arg(numTstOf(test))
            .arg(names(own.begin(), own.end(), [](Sc id) { return id; }));
    const int most = instrument(test).items;
    for (const auto &[id, value] : record) {
        if (value.isNull())
            continue;
        const double v = value.toDouble();
        if (!std::isfinite(v) || v < 0 || v > most)
            return QStringLiteral("значение %1 = %2, а у теста %3 значения от 0 до %4")
                .arg(QString::fromLatin1(scoreColumn(id).name), QString::number(v, 'g', 17))
                .arg(numTstOf(test))
                .arg(most);
    }
    return std::nullopt;
}

int keyVersionOf(Tst test)
{
    return instrument(test).keyVersion;
}

// Empty routine slots are skipped. Only MMPI fills both of its slots; every other instrument fills
// the first and leaves the second null.
void scoreTest(Tst test, ScoringPass &pass)
{
    for (ScoringRoutine routine : instrument(test).routines)
        if (routine)
            routine(pass);
}

// When AzL annuls the test, every column is a whole 0. The columns come from scoresOfTest in table
// order, so the record passes recordFault's column check.
QVector<std::pair<Sc, Score>> resultRecord(Tst test, const ScoreSet &scores, int AzL)
{
    QVector<std::pair<Sc, Score>> record;
    const bool annulled = instrument(test).annulledBy(AzL);
    for (Sc id : scoresOfTest(test))
        record.append({id, annulled ? Score::whole(0) : scores[id]});
    return record;
}
