// A whole database copied into another, file or server, and the digest that shows the two hold the same.
#pragma once

#include "Store.h"

#include <QByteArray>
#include <QVector>

namespace store {

// One table's rows in canonical form: how many, and SHA-256 over their text in the natural order.
struct TableDigest {
    QString table;
    qint64 rows = 0;
    QByteArray sha256; // hex

    bool operator==(const TableDigest &o) const = default;
};

// The digest of every table, computed the same way on both dialects: the columns of requiredColumns() in that
// order, each value as text (numbers in their shortest exact form, single-precision scores as singles, dates as
// YYYY-MM-DD), null told apart from an empty text.
Result<QVector<TableDigest>> tableDigests(const ConnectionPtr &conn);

// Copies every row of every table from `from` (read inside the caller's read transaction) into `to` (inside the
// caller's transaction, its tables empty), keeping each row's code and place, and sets the target's counters so
// that the next row gets the code the source would have given.
Result<void> copyTables(const ConnectionPtr &from, const ConnectionPtr &to);

} // namespace store
