// The cells of an exported sheet and the interface the file formats (workbook, CSV) implement.
#pragma once

#include "base/Result.h"
#include "base/ScoreSet.h"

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
    // same single (0.27, not 0.270000010728836), a double to at most 15 significant digits, a whole number exactly;
    // null gives empty, infinities and NaN a text after kDamagedValue ("повреждено: inf").
    static Cell ofScore(const Score &s);
    // A number read from the database in any form: whole, decimal, or a text holding one; otherwise the text.
    static Cell ofStored(const QVariant &v);
};

// Begins the text of a stored value that is no finite number.
inline const QString kDamagedValue = QStringLiteral("повреждено: ");

// True for a text that a spreadsheet would take for a formula (or a command) when it reads it: it begins with
// "=", "+", "-", "@", a tab or a carriage return.
bool looksLikeFormula(const QString &text);

// A sheet as the formats need it: a short name for file names, the title of the workbook's tab, the header row.
struct SheetHeader {
    QString fileSuffix; // "subjects": NAME-subjects.csv
    QString title;      // "Испытуемые": the workbook's tab
    QStringList columns;
    QList<int> widths; // in characters, one per column
    // The first columns, which name a row (the subject's code and names): kept in view in a workbook, and naming
    // the row where a notice speaks of one of its cells.
    int nameColumns = 1;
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
    // What the user should know about the files written, in Russian: the cells that had to be cut, say.
    virtual QStringList notices() const { return {}; }
};

} // namespace exporting
