// Renders the printed portrait on the default printer, falling back to a PDF file the user is told about.
#include "PortraitPrinter.h"

#include "PrintPortrait.h"
#include "shell/MessageBox.h"
#include "shell/mdlPsy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Characters that name a folder or are refused by some file system.
bool unsafeInFileName(QChar c)
{
    static const QString kReserved = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || kReserved.contains(c);
}

QString safeFileNamePart(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (!unsafeInFileName(c))
            clean += c;
    clean = clean.simplified();
    // A leading dot would hide the file or, alone, name a folder.
    while (clean.startsWith(QLatin1Char('.')))
        clean = clean.mid(1).trimmed();
    return clean;
}

QString where(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool paintPortrait(QPrinter &printer, const QStringList &lines)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = printer.height();

    qreal top = 0;
    for (const QString &line : lines) {
        if (top > 0 && top + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
            top = 0;
        }
        if (!line.isEmpty())
            painter.drawText(QPointF(0, top + metrics.ascent()), line);
        top += lineHeight;
    }
    return painter.end();
}

QString freePortraitPath(const QDir &dir, const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    QString candidate = dir.absoluteFilePath(fileName);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.absoluteFilePath(folder + base + QStringLiteral(" (") + QString::number(n) +
                                         QLatin1Char(')') + suffix);
    return candidate;
}

bool writePortraitPdf(const QStringList &lines, const QString &path)
{
    const bool existed = QFileInfo::exists(path);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setDocName(QFileInfo(path).completeBaseName());
    if (paintPortrait(pdf, lines))
        return true;
    if (!existed)
        QFile::remove(path); // an unfinished file of ours
    return false;
}

QString portraitFileName(const QString &Famil, const QString &Imya, const QString &Otchest, const QDate &date)
{
    QStringList parts{QStringLiteral("Портрет")};
    for (const QString &name : {Famil, Imya, Otchest}) {
        const QString part = safeFileNamePart(name).left(80);
        if (!part.isEmpty())
            parts << part;
    }
    // The ISO form sorts by date and carries no separator of any locale's short form.
    parts << date.toString(Qt::ISODate);
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
}

PrintOutcome deliverPortrait(const QStringList &lines, QPrinter *printer, const QString &pdfFileName, QWidget *parent)
{
    PrintOutcome outcome;
    if (printer) {
        outcome.printerName = printer->printerName();
        if (paintPortrait(*printer, lines)) {
            outcome.kind = PrintOutcome::Kind::Printed;
            return outcome;
        }
    }

    outcome.filePath = freePortraitPath(QDir::current(), pdfFileName);
    QString printerPart = QStringLiteral("Принтер не найден.");
    if (printer)
        printerPart = outcome.printerName.isEmpty()
                          ? QStringLiteral("Не удалось напечатать портрет.")
                          : QStringLiteral("Не удалось напечатать портрет на принтере «") + outcome.printerName +
                                QStringLiteral("».");
    if (!writePortraitPdf(lines, outcome.filePath)) {
        outcome.kind = PrintOutcome::Kind::Failed;
        Msg::error(parent, printerPart + QStringLiteral(" Сохранить портрет в файл тоже не удалось:\n") +
                               where(outcome.filePath));
        return outcome;
    }
    outcome.kind = PrintOutcome::Kind::SavedPdf;
    Msg::show(parent, printerPart + QStringLiteral(" Портрет сохранён в файл:\n") + where(outcome.filePath),
              QMessageBox::Information, QMessageBox::Ok);
    return outcome;
}

PrintOutcome PrintPortrait(QWidget *parent)
{
    MdlPsy &state = mdlPsy();
    const QDate today = QDate::currentDate();
    const QStringList lines = PrintPortrait(state, today);
    const QString fileName = portraitFileName(state.Famil, state.Imya, state.Otchest, today);

    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return deliverPortrait(lines, nullptr, fileName, parent);
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    return deliverPortrait(lines, &printer, fileName, parent);
}
