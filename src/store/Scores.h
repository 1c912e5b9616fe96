// Table PsyP: each subject's row of stored scores.
#pragma once

#include "Store.h"

#include "base/ScoreSet.h"

#include <QVector>

#include <optional>
#include <utility>

namespace store {

// Adds a row of zeros for the subject inside the caller's transaction.
Result<void> insertZeroScores(const ConnectionPtr &conn, qint32 kod);

// Adds a row holding these scores for the subject inside the caller's transaction (for filling a database in bulk).
Result<void> insertScores(const ConnectionPtr &conn, qint32 kod, const ScoreSet &scores);

// The subject's row of results among the PsyP rows of its code (`kod` an SQL expression): the last one, the row
// stored most recently; another program, an old copy or a hand edit may have added more. Every read and write of a
// subject's results, and the export, on both backends, takes this row and no other.
QString subjectScoresRow(const QString &kod);

// The scores of the subject's row of results (subjectScoresRow); null when it has none.
Result<std::optional<ScoreSet>> loadScores(const ConnectionPtr &conn, qint32 kod);

// Gives a subject without a PsyP row a row of zeros; returns true when a row was added. Only adding the row takes
// the write lock.
Result<bool> ensureScoresRow(const ConnectionPtr &conn, qint32 kod);

// Writes a finished test's values into the subject's row of results (subjectScoresRow), all of them or none.
// (A finished run is stored with its row of the run table by saveRun, Runs.h.)
Result<void> saveTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values);

// The same inside the caller's transaction.
Result<void> writeTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values);

// The words for a subject that has no PsyP row to store a result in.
QString missingScoresRowMessage(qint32 kod);

} // namespace store
