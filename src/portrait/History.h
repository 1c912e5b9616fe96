// The subject's history: every stored run of a test as one line, and the difference of two runs of the same test,
// for the portrait screen's tab "История" and for the printed history page.
#pragma once

#include "store/Runs.h"
#include "store/Session.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct MdlPsy;

// The runs of the shared state's current subject, newest first, read on an open connection.
store::Result<QVector<store::RunRow>> subjectHistory(const store::ConnectionPtr &conn, const MdlPsy &state);

// The test as a history line names it: "Тест MMPI, № 6".
QString historyTestName(int numTst);

// A run whose result was annulled when it was scored: an Eysenck run with more lie answers than the test allows
// (its values are stored as 0).
bool annulled(const store::RunRow &run);

// One run: its finishing time (local, dd.MM.yyyy HH:mm), the test, and each value as "label = value" in the
// result-text form: "13.12.2026 10:15  Тест Айзенка, № 4:  Экстраверсия = .25; Нейротизм = .5"; an annulled run
// says so (kAnnulledRun) instead of its values.
QString historyLine(const store::RunRow &run);

// Whether two runs can be compared: two runs of the same test, neither of them annulled.
bool comparable(const store::RunRow &a, const store::RunRow &b);

// The difference of two runs of the same test, the earlier (by finishing time) first: a heading naming the test and
// both times, then one line per value: "Экстраверсия:  .25 → .5, разница +.25". The difference is taken in the value's
// own precision. Empty for runs of different tests.
QStringList compareRuns(const store::RunRow &a, const store::RunRow &b);

// The printed page of the subject's history: a page break, a heading with the subject's names, then the lines of
// the runs, newest first (or kNoRuns).
QStringList historyPage(const QString &Famil, const QString &Imya, const QString &Otchest,
                        const QVector<store::RunRow> &runs);

// The hint shown while the user has not chosen two runs of one test.
inline constexpr QStringView kCompareHint =
    u"Выберите в списке два прохождения одного теста, чтобы увидеть разницу значений.";
// Written for an annulled run in place of its values.
inline constexpr QStringView kAnnulledRun = u"результат аннулирован (ответы не были искренними), не сравнивается";
// Shown when an annulled run is among the two chosen.
inline constexpr QStringView kAnnulledNotCompared =
    u"Аннулированное прохождение не сравнивается: его значения не являются результатом.";
// Shown when the subject has no stored runs.
inline constexpr QStringView kNoRuns = u"Сохранённых прохождений тестов нет.";
