// Renders the printed portrait on the default printer, falling back to a PDF file the user is told about.
#include "PortraitPrinter.h"

#include "PrintedPortrait.h"
#include "ProfileChartView.h"
#include "shell/MessageBox.h"
#include "shell/OutputFolder.h"
#include "shell/SavedFile.h"
#include "shell/mdlPsy.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString where(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

PrintOutcome deliverPortrait(const QStringList &lines, QPrinter *printer, const QString &pdfFileName, QWidget *parent,
                             const FurtherPages &further)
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
    const QString target = QDir(folder ? folder.value() : output::folder()).absoluteFilePath(pdfFileName);
    QString printerPart = QStringLiteral("Принтер не найден.");
    if (printer)
        printerPart = outcome.printerName.isEmpty() ? QStringLiteral("Не удалось напечатать портрет.")
                                                    : QStringLiteral("Не удалось напечатать портрет на принтере «") +
                                                          outcome.printerName + QStringLiteral("».");
    const store::Result<QString> written = writePortraitPdf(lines, target, further);
    if (!written) {
        outcome.kind = PrintOutcome::Kind::Failed;
        outcome.filePath = target;
        Msg::error(parent, printerPart + QStringLiteral(" Сохранить портрет в файл тоже не удалось:\n") +
                               written.error().message);
        return outcome;
    }
    outcome.filePath = written.value();
    outcome.kind = PrintOutcome::Kind::SavedPdf;
    tellSaved(parent, printerPart + QStringLiteral(" Портрет сохранён в файл:\n") + where(outcome.filePath),
              outcome.filePath);
    return outcome;
}

FurtherPages chartPagesOf(const ScoreSet &scores)
{
    return [charts = profileCharts(scores)](QPainter &painter, QPagedPaintDevice &device) {
        return paintChartPages(painter, device, charts);
    };
}

PrintOutcome PrintPortrait(QWidget *parent)
{
    MdlPsy &state = mdlPsy();
    const QDate today = QDate::currentDate();
    const QStringList lines = printedPortrait(state, today);
    const QString fileName = portraitFileName(state.Famil, state.Imya, state.Otchest, today);

    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    const FurtherPages charts = chartPagesOf(state.scores);
    if (defaultPrinter.isNull())
        return deliverPortrait(lines, nullptr, fileName, parent, charts);
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    return deliverPortrait(lines, &printer, fileName, parent, charts);
}
