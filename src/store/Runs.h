// Table Runs: every finished run of a test, with its answers, the version of the key that scored it and its values.
#pragma once

#include "Store.h"

#include "base/ScoreSet.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

namespace store {

// One finished run as the table keeps it.
struct RunRow {
    qint64 rowNo = 0; // its place in the table; 0 for a run not stored yet
    qint32 KoD = 0;
    int NumTst = 0;
    QDateTime started, finished; // UTC
    QString workstation;
    QVector<qint16> answers; // answers[i - 1]: the label chosen for question i, 0 where none
    int keyVersion = 0;
    QVector<std::pair<Sc, Score>> values; // the test's values, in the order of its score columns
    // The subject's names, filled by the reads that say whose runs they are.
    QString Famil, Imya, Otchest;
};

// The text a time is stored as: UTC with milliseconds ("2026-12-13T09:05:00.123Z"), empty for no time.
QString runTimeText(const QDateTime &t);
// The answers as stored: one digit per question.
QString answersText(const QVector<qint16> &answers);
QVector<qint16> answersOf(const QString &text);

// Stores a finished run: its row in Runs and its values in the subject's first PsyP row, in one transaction, so that
// the two never disagree. A run stored before (the same subject, test, times and workstation) changes nothing and
// gives false; a subject without a row of results is refused and nothing is written.
Result<bool> saveRun(const ConnectionPtr &conn, const RunRow &run);

// What became of a run stored by saveRunOfSubject.
enum class RunStoring {
    Added,        // its row and its values are in the database now
    StoredBefore, // it was there already; nothing changed
    SubjectGone,  // no subject with its code and names (Famil, Imya, Otchest); nothing written
    NoScoresRow,  // the subject has no row of results; nothing written
};

// Stores a finished run as saveRun does, for the subject with the run's code only while that subject still bears
// the run's names; a missing subject or row of results is an outcome, not a failure of the database. On the server
// the whole of it is one statement and one round trip.
Result<RunStoring> saveRunOfSubject(const ConnectionPtr &conn, const RunRow &run);

// Adds the run's row inside the caller's transaction, leaving the rows of results alone (for filling a database in
// bulk); a run stored before adds nothing and gives false.
Result<bool> insertRun(const ConnectionPtr &conn, const RunRow &run);

// The subject's runs, newest first (by finishing time, then by place).
Result<QVector<RunRow>> loadRuns(const ConnectionPtr &conn, qint32 kod);

// Walks the runs of the given tests (of all, when none are given) in table order, each with its subject's names,
// and hands each to `visit` with the reason it cannot be used (empty when it can): a code outside the program's
// range or not a whole number, a test number that is not one, or answers that are not a text of digits. Stops at a
// failure of the database.
Result<void> walkRuns(const ConnectionPtr &conn, const QList<int> &tests,
                      const std::function<void(const RunRow &, const QString &fault)> &visit);

// Inside the caller's write transaction: holds off every other writer of runs until the commit (the file's write
// transaction does so already; on the server, new runs wait for the lock).
Result<void> lockRuns(const ConnectionPtr &conn);

// Inside the caller's transaction: the run's values and key version replaced.
Result<void> updateRunValues(const ConnectionPtr &conn, qint64 rowNo, int keyVersion,
                             const QVector<std::pair<Sc, Score>> &values);
// Inside the caller's transaction: the key version of a run whose values stay.
Result<void> updateRunKeyVersion(const ConnectionPtr &conn, qint64 rowNo, int keyVersion);

} // namespace store
