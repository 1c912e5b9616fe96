// An export of results for statistics: which subjects and tests, the sheets, and the walk that feeds a writer.
#pragma once

#include "SheetWriter.h"

#include "store/Export.h"
#include "store/Store.h"

#include <QList>

#include <functional>
#include <optional>

namespace exporting {

// What the user chose to export.
struct Selection {
    store::SubjectFilter subjects;
    QList<Tst> tests; // empty: every test
};

// A list of numbers as the user types it, "1,2,5" (blanks allowed, repeats dropped), each within low..high; null
// when an item is not such a number or the list is empty.
std::optional<QList<int>> parseNumberList(const QString &text, int low, int high);

// The score columns of the chosen tests, in the order of the descriptors; every column when none is chosen.
QList<Sc> scoreColumnsOf(const QList<Tst> &tests);

// The header of a score column: its Russian label and, in brackets, its column name: "Экстраверсия (E) [KeE]".
QString scoreHeader(Sc id);

// Told the rows written so far and the rows expected; returns false to stop the export.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// One sheet of the export. A new sheet (the runs, for one) is one more entry in exportSheets().
struct SheetKind {
    QString fileSuffix;
    QString title;
    // The rows the sheet will have, for the progress.
    std::function<store::Result<qint64>(const store::ConnectionPtr &, const Selection &)> count;
    // Writes the header (given with the sheet's names) and the rows through the writer, telling `step` after every
    // row (false: stop).
    std::function<store::Result<void>(const store::ConnectionPtr &, const Selection &, SheetHeader, SheetWriter &,
                                      const std::function<bool()> &step)>
        write;
};

// The sheets in the order they are written: the subjects, then the questionnaire.
const QList<SheetKind> &exportSheets();

// The message of an export the user stopped.
inline const QString kExportCancelled = QStringLiteral("Экспорт прерван, файл не записан.");

// Writes every sheet through the writer and finishes it; returns the paths written. On a failure or when the
// progress says stop nothing is placed (the error of a stop is kExportCancelled). What the user should know of the
// files written stands in the writer's notices().
store::Result<QStringList> exportResults(const store::ConnectionPtr &conn, const Selection &selection,
                                         SheetWriter &writer, const Progress &progress = {});

} // namespace exporting
