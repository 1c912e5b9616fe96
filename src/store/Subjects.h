// The subject's rows: a new subject, its stored scores, and a finished test's values.
#pragma once

#include "Store.h"

#include "shell/ScoreSet.h"

#include <QDate>
#include <QVector>

#include <optional>
#include <utility>

namespace store {

struct NewSubject {
    QString Famil, Imya, Otchest; // exactly as typed
    QString mf;                    // trimmed
    qint16 NumStatus = 0;
    qint16 NumVozGrup = 0;
    qint16 NumTipObr = 0;
    QDate CurDate;
};

// Stores the Person row and its PsyP row of zeros together, or neither; returns the new KoD.
Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &subject);

// The scores of the subject's PsyP row (the last one, when there are several); null when it has none.
Result<std::optional<ScoreSet>> loadScores(const ConnectionPtr &conn, qint32 kod);

// Gives a subject without a PsyP row a row of zeros; returns true when a row was added.
Result<bool> ensureScoresRow(const ConnectionPtr &conn, qint32 kod);

// Writes a finished test's values into the subject's (first) PsyP row, all of them or none.
Result<void> saveTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values);

} // namespace store
