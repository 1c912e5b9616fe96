// The cells of an exported sheet and the interface the file formats (workbook, CSV) implement.
#pragma once

#include "shell/ScoreSet.h"
#include "store/Result.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <span>

namespace exporting {

// One cell: empty, a whole number, a decimal number written as `text` (shortest form, a point), a text or a date.
struct Cell {
    enum class Kind { Empty, Whole, Number, Text, Date };
    Kind kind = Kind::Empty;
    qint64 whole = 0;
    double number = 0;  // the value `decimal` stands for
    QByteArray decimal; // Number: the decimal form with a point, e.g. "0.27", "-1.5", "17"
    QString text;
    QDate date;

    static Cell empty() { return {}; }
    static Cell ofWhole(qint64 v);
    static Cell ofText(const QString &t);
    static Cell ofDate(const QDate &d); // an invalid date gives an empty cell
    // A score at its stored precision: a single-precision value as the shortest decimal that reads back as the
    // same single (0.27, not 0.270000010728836), a double to at most 15 significant digits; null gives empty.
    static Cell ofScore(const Score &s);
    // A number read from the database in any form: whole, decimal, or a text holding one; otherwise the text.
    static Cell ofStored(const QVariant &v);
};

// True for a text that a spreadsheet would take for a formula (or a command) when it reads it: it begins with
// "=", "+", "-", "@", a tab or a carriage return.
bool looksLikeFormula(const QString &text);

// A sheet as the formats need it: a short name for file names, the title of the workbook's tab, the header row.
struct SheetHeader {
    QString fileSuffix; // "subjects": NAME-subjects.csv
    QString title;      // "Испытуемые": the workbook's tab
    QStringList columns;
    QList<int> widths; // in characters, one per column
};

// Receives the sheets one after another, each row by row, and writes them out only at finish(): until then
// nothing is in place, and an abandoned writer leaves nothing behind.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual store::Result<void> beginSheet(const SheetHeader &header) = 0;
    virtual store::Result<void> addRow(std::span<const Cell> cells) = 0;
    virtual store::Result<void> endSheet() = 0;
    // Completes the files and moves them into place; returns their paths.
    virtual store::Result<QStringList> finish() = 0;
};

} // namespace exporting
