// Answer sheets filled in on paper and typed into a CSV file: one row per sheet, an identifier and then the
// numbers of the chosen answers, question by question.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVector>

namespace scorer {

// What every row of a file must hold: exactly `answers` answer numbers, each a whole number from 1 to `maxAnswer`.
// A header that names its test ("тест=10") must name `numTst`; 0 leaves the header's test unchecked.
struct SheetForm {
    int answers = 0;
    int maxAnswer = 0;
    int numTst = 0;
};

struct SheetRow {
    int line = 0; // the line of the file on which the row begins, from 1
    QString id;
    QVector<qint16> answers; // answers[0] is the answer to question 1
};

// A row or a file that cannot be scored. The text is Russian and names neither the file nor the line.
struct SheetFault {
    int line = 0; // 0 when the fault concerns the file as a whole
    QString fault;
};

struct SheetRead {
    QVector<SheetRow> rows;
    QVector<SheetFault> faults; // every faulty row; a broken CSV text ends the reading at its line
    bool ok() const { return faults.isEmpty(); }
};

// Reads the bytes of one file (UTF-8, a byte order mark allowed). Cells are separated by commas, or by semicolons
// when the first row has more semicolons than commas outside quotes (as spreadsheets in a Russian locale write).
// Blank rows, and rows of empty cells only, are skipped. The first non-blank row is a header, and skipped, when its
// first cell is "id", "ид" or "идентификатор" (in any case); one of its other cells may name the test the sheets
// were filled in for, "тест=10" (or "test=10"; blanks around "=" and any case allowed). A file without a single sheet
// is a fault. A cell quoted in a fault is cut to its first kMostQuotedChars characters.
inline constexpr int kMostQuotedChars = 40;
SheetRead readAnswerSheet(QByteArrayView bytes, const SheetForm &form);

// The fault as the user reads it: "Файл «a.csv», строка 4: …".
QString describeFault(const QString &fileName, const SheetFault &fault);

} // namespace scorer
