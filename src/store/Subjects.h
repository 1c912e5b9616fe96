// The subject's rows: a new subject, its stored scores, and a finished test's values.
#pragma once

#include "Store.h"

#include "shell/ScoreSet.h"

#include <QDate>
#include <QVariant>
#include <QVector>

#include <limits>
#include <optional>
#include <utility>

namespace store {

// The codes a subject can have: the program holds a code as a 32-bit number, and 0 stands for "no subject yet".
inline constexpr qint64 kFirstKod = 1;
inline constexpr qint64 kLastKod = std::numeric_limits<qint32>::max();

// A subject's code as stored, read whole as a 64-bit number and kept only inside kFirstKod..kLastKod: a code
// outside that range would wrap round into another subject's code. The error says what is wrong with the code
// ("код 4294967301 вне допустимых пределов (от 1 до 2147483647)"), to be joined into a message.
Result<qint32> readKod(const QVariant &stored);

struct NewSubject {
    QString Famil, Imya, Otchest; // exactly as typed
    QString mf;                    // trimmed
    qint16 NumStatus = 0;
    qint16 NumVozGrup = 0;
    qint16 NumTipObr = 0;
    QDate CurDate;
};

// Stores the Person row and its PsyP row of zeros together, or neither; returns the new KoD. Refused, with nothing
// stored, when the code the database gives the row is past kLastKod.
Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &subject);

// The scores of the subject's PsyP row (the last one, when there are several); null when it has none.
Result<std::optional<ScoreSet>> loadScores(const ConnectionPtr &conn, qint32 kod);

// Gives a subject without a PsyP row a row of zeros; returns true when a row was added. Only adding the row takes
// the write lock.
Result<bool> ensureScoresRow(const ConnectionPtr &conn, qint32 kod);

// Writes a finished test's values into the subject's (first) PsyP row, all of them or none.
Result<void> saveTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values);

} // namespace store
