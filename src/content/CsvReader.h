// Reading the content files: CSV in UTF-8 with a header row, as a spreadsheet saves it.
#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace content {

// One data row and the line of the file on which it begins.
struct CsvRow {
    int line = 0;
    QStringList fields;
};

struct CsvTable {
    int headerLine = 0;
    QStringList header;   // column names as written, blanks trimmed
    QVector<CsvRow> rows; // data rows; blank rows (every field empty) are left out
};

// A fault found in a file, already worded for the user: "<file>, строка <n>: <what>".
QString faultAt(const QString &file, int line, const QString &what);
QString faultIn(const QString &file, const QString &what);

// The largest content file read: far above any real one (the longest test's file is about 0.1 MiB).
inline constexpr qint64 kMostContentBytes = qint64(16) * 1024 * 1024;

// Reads a whole CSV file, which must be a regular file (not a folder, a device or a FIFO, nor a link to one) of at
// most kMostContentBytes. The separator is a comma or, when the header row holds more semicolons than
// commas (as a spreadsheet in a Russian locale saves it), a semicolon. A byte-order mark is skipped.
// Every data row must have as many fields as the header. Fields are trimmed of blanks.
store::Result<CsvTable> readCsv(const QString &path);

// The same on text already in memory; `file` only names it in messages.
store::Result<CsvTable> parseCsv(const QByteArray &data, const QString &file);

} // namespace content
