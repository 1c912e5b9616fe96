// Renders the printed portrait on the default printer, falling back to a PDF file the user is told about.
#include "PortraitPrinter.h"

#include "PrintedPortrait.h"
#include "ProfileChartView.h"
#include "base/OutputFolder.h"
#include "base/mdlPsy.h"
#include "ui/MessageBox.h"
#include "ui/SavedFile.h"
#include "ui/ScreenContext.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Gives the path with the platform's own separators, so the message shows it the way the user's
// file manager does, e.g. backslashes on Windows.
QString where(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The printer is tried first. The PDF path runs only when there is no printer or paintPortrait()
// fails, and printerName is kept in the outcome either way so the message can name the printer
// that failed.
PrintOutcome deliverPortrait(Msg::Boxes &boxes, const QStringList &lines, QPrinter *printer, const QString &pdfFileName,
                             QWidget *parent, const FurtherPages &further)
{
    PrintOutcome outcome;
    if (printer) {
        outcome.printerName = printer->printerName();
        if (paintPortrait(*printer, lines, further)) {
            outcome.kind = PrintOutcome::Kind::Printed;
            return outcome;
        }
    }

    // Saved where the user looks for it: the folder chosen for what the program saves, else their documents.
    const auto folder = output::ensureFolder();
    // ensureFolder() may give no folder; the file then goes into output::folder() as it stands.
    // absoluteFilePath() joins the bare file name onto whichever folder was chosen.
    const QString target = QDir(folder ? folder.value() : output::folder()).absoluteFilePath(pdfFileName);
    // The message opens in one of three ways: no printer at all, a printer that has no name, or a
    // printer named in the text.
    QString printerPart = QStringLiteral("Принтер не найден.");
    if (printer)
        printerPart = outcome.printerName.isEmpty() ? QStringLiteral("Не удалось напечатать портрет.")
                                                    : QStringLiteral("Не удалось напечатать портрет на принтере «") +
                                                          outcome.printerName + QStringLiteral("».");
    // writePortraitPdf() may pick a numbered name when the target is taken, so only its returned
    // path says where the file really is.
    const store::Result<QString> written = writePortraitPdf(lines, target, further);
    if (!written) {
        outcome.kind = PrintOutcome::Kind::Failed;
        // On failure no file exists, so filePath holds the path that was meant to be written.
        outcome.filePath = target;
        boxes.error(parent, printerPart + QStringLiteral(" Сохранить портрет в файл тоже не удалось:\n") +
                                written.error().message);
        return outcome;
    }
    // Taken from the write, not from target, so that "name (2).pdf" is reported and opened when
    // that is what was written.
    outcome.filePath = written.value();
    outcome.kind = PrintOutcome::Kind::SavedPdf;
    tellSaved(boxes, parent, printerPart + QStringLiteral(" Портрет сохранён в файл:\n") + where(outcome.filePath),
              outcome.filePath);
    return outcome;
}

FurtherPages chartPagesOf(const ScoreSet &scores)
{
    // The charts are built once, here, and the lambda owns them, so painting later needs neither
    // `scores` nor another call to profileCharts().
    return [charts = profileCharts(scores)](QPainter &painter, QPagedPaintDevice &device) {
        return paintChartPages(painter, device, charts);
    };
}

PrintOutcome PrintPortrait(const ScreenContext &ctx, QWidget *parent)
{
    MdlPsy &state = ctx.state;
    // One date serves both the text and the file name, so the two agree even when the print runs
    // past midnight.
    const QDate today = QDate::currentDate();
    const QStringList lines = printedPortrait(state, today);
    const QString fileName = portraitFileName(state.Famil, state.Imya, state.Otchest, today);

    // A null QPrinterInfo means no default printer is set up; deliverPortrait() then goes straight
    // to the PDF.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    const FurtherPages charts = chartPagesOf(state.scores);
    if (defaultPrinter.isNull())
        return deliverPortrait(ctx.boxes, lines, nullptr, fileName, parent, charts);
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    // completeBaseName() drops only the last suffix, so "Портрет … 2026-12-13.pdf" becomes
    // "Портрет … 2026-12-13" as the print job's name.
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    return deliverPortrait(ctx.boxes, lines, &printer, fileName, parent, charts);
}
