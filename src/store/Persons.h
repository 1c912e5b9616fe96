// Table Person: the subjects' codes and names.
#pragma once

#include "Store.h"

#include <QDate>
#include <QVariant>

#include <limits>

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
    QString mf;                   // trimmed
    qint16 NumStatus = 0;
    qint16 NumVozGrup = 0;
    qint16 NumTipObr = 0;
    QDate CurDate;
};

// Every Person row in the order the rows were entered; columns KoD, Famil, Imya, Otchest, mf, NumStatus,
// NumVozGrup, NumTipObr, CurDate.
Result<RecordsetPtr> personRows(const ConnectionPtr &conn);

// The Person rows with this code, in the order they were entered.
Result<RecordsetPtr> personRowsWithCode(const ConnectionPtr &conn, qint32 kod);

// The Person row with the highest code (the one entered last), or none in an empty table.
Result<RecordsetPtr> lastPersonRow(const ConnectionPtr &conn);

// Adds the Person row inside the caller's transaction; returns the code the database gave it, as stored.
Result<QVariant> insertPerson(const ConnectionPtr &conn, const NewSubject &subject);

} // namespace store
