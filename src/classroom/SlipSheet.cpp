// The slips of the personal codes, painted on a printer or a PDF.
#include "SlipSheet.h"

#include "QrCode.h"
#include "base/OutputFile.h"
#include "base/OutputFolder.h"
#include "ui/ChartsAndPrinting.h"
#include "ui/MessageBox.h"
#include "ui/SavedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace classroom {
namespace {

// Ten slips per page, two across and five down.
constexpr qsizetype kColumns = 2;
constexpr qsizetype kRows = 5;
constexpr qsizetype kPerPage = kColumns * kRows;
// Device pixels per inch of the PDF; the page size and font pixel sizes below are in these units.
constexpr int kPdfResolution = 600;

// Draws `text` on one line of `box`, in a size that fits its width: a long name or address is made smaller, never cut
// or broken.
void putLine(QPainter &p, const QRectF &box, const QString &text, qreal share, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(bold);
    // Starts at `share` of the box height and shrinks one pixel at a time until the text fits the
    // width or the size reaches 1; a box 100 pixels tall with share 0.7 starts at 70.
    int px = std::max(1, int(box.height() * share));
    for (;; --px) {
        f.setPixelSize(px);
        // Measured on the painter's device, so widths follow its resolution rather than the
        // screen's.
        if (px <= 1 || QFontMetricsF(f, p.device()).horizontalAdvance(text) <= box.width())
            break;
    }
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Six lines: the group, the name, «Ваш код:», the code (beside the QR code, which takes the upper right), then the
// address and what to do with it across the whole slip.
void paintSlip(QPainter &p, const QRectF &frame, const session::Slip &slip, const QString &address,
               const QString &group, const QImage &qr)
{
    // A dashed frame with pen width 0, which draws one device pixel wide at any resolution.
    p.setPen(QPen(Qt::black, 0, Qt::DashLine));
    p.drawRect(frame);
    // Padding of 8% of the frame height on every side; the inner box is split into six equal
    // lines.
    const qreal pad = frame.height() * 0.08;
    const QRectF inner = frame.adjusted(pad, pad, -pad, -pad);
    const qreal line = inner.height() / 6;
    // The QR picture is four lines square at the upper right, so rows 0 to 3 are narrowed to
    // `beside`, leaving a gap of one pad before it; rows 4 and 5 span the whole inner width.
    const qreal qrSide = 4 * line;
    p.drawImage(QRectF(inner.right() - qrSide, inner.top(), qrSide, qrSide), qr);
    const qreal beside = inner.width() - qrSide - pad;
    const auto row = [&inner, line](int n, qreal width) {
        return QRectF(inner.left(), inner.top() + n * line, width, line);
    };
    // simplified() removes the extra spaces that an empty surname, first name or patronymic would
    // leave.
    const QString name = QStringList{slip.Famil, slip.Imya, slip.Otchest}.join(QLatin1Char(' ')).simplified();
    putLine(p, row(0, beside), group, 0.6, false);
    putLine(p, row(1, beside), name, 0.7, true);
    putLine(p, row(2, beside), QStringLiteral("Ваш код:"), 0.55, false);
    putLine(p, row(3, beside), slip.code, 0.8, true);
    putLine(p, row(4, inner.width()), address, 0.7, true);
    putLine(p, row(5, inner.width()), QStringLiteral("Откройте этот адрес в браузере и введите свой код."), 0.55,
            false);
}

} // namespace

bool paintSlips(QPagedPaintDevice &device, const QVector<session::Slip> &slips, const QString &address,
                const QString &group)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    // Encoded once for all slips; an address too long for any QR version leaves a null image.
    const auto code = QrCode::encode(address);
    // Eight pixels per module; drawImage scales the picture into each slip's square.
    const QImage qr = code ? code.value().image(8) : QImage();
    // The page rectangle in device pixels, split evenly into the slip grid.
    const QRect page(0, 0, device.width(), device.height());
    const qreal w = qreal(page.width()) / kColumns;
    const qreal h = qreal(page.height()) / kRows;
    for (qsizetype i = 0; i < slips.size(); ++i) {
        // Slip i goes to page i / 10 at position i % 10, filled row by row: i = 13 lands on the
        // second page, right column, second row.
        const qsizetype onPage = i % kPerPage;
        // A new page starts before the 11th, 21st and later slips; a device that refuses one ends
        // the painting with false.
        if (i > 0 && onPage == 0 && !device.newPage())
            return false;
        const qsizetype column = onPage % kColumns;
        const qsizetype row = onPage / kColumns;
        const QRectF frame(qreal(column) * w, qreal(row) * h, w, h);
        paintSlip(p, frame, slips[i], address, group, qr);
    }
    // end() reports whether the painting finished on the device.
    return p.end();
}

store::Result<QString> writeSlipsPdf(const QVector<session::Slip> &slips, const QString &address, const QString &group,
                                     const QString &path)
{
    // NumberedName keeps an existing file and writes this one as "name (2).pdf", "name (3).pdf"
    // and so on.
    auto out = output::OutputFile::create(path, output::IfTaken::NumberedName);
    if (!out)
        return out.error();
    {
        // The writer lives in an inner scope, so it is destroyed before place() flushes, checks
        // and moves the file.
        QPdfWriter pdf(&out.value()->file());
        pdf.setResolution(kPdfResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Point));
        // The PDF title is the requested file name without its extension, even when a numbered
        // name is used.
        pdf.setTitle(QFileInfo(path).completeBaseName());
        // Returning here drops `out`, which removes the temporary; the message names the requested
        // target.
        if (!paintSlips(pdf, slips, address, group))
            return store::Error{QDir::toNativeSeparators(out.value()->target()) +
                                QStringLiteral(": не удалось подготовить документ")};
    }
    // place() requires at least one byte and everything that was written to have reached the file.
    return out.value()->place();
}

void printSlips(const ChartsAndPrinting &printing, Msg::Boxes &boxes, QWidget *parent,
                const QVector<session::Slip> &slips, const QString &address, const QString &group)
{
    // With a printer, print through its dialog; otherwise save a PDF to the output folder.
    if (printing.hasPrinter()) {
        QString printerName;
        const auto printed = printing.printWithDialog(
            parent, QStringLiteral("Карточки с кодами"), QStringLiteral("dlgPrintSlips"),
            [&](QPagedPaintDevice &device) { return paintSlips(device, slips, address, group); }, &printerName);
        // Only a failed print is reported; any other outcome of the dialog returns quietly.
        if (printed == ChartsAndPrinting::DialogPrint::Failed)
            boxes.error(parent, QStringLiteral("Не удалось напечатать карточки с кодами на принтере «") + printerName +
                                    QStringLiteral("»."));
        return;
    }
    const auto folder = output::ensureFolder();
    // The target is built from folder() whether or not ensureFolder succeeded, and ensureFolder's
    // own message is not shown.
    const QString target =
        QDir(folder ? folder.value() : output::folder()).absoluteFilePath(QStringLiteral("Карточки с кодами.pdf"));
    const auto written = writeSlipsPdf(slips, address, group, target);
    if (!written) {
        boxes.error(parent, QStringLiteral("Принтер не найден. Сохранить карточки в файл тоже не удалось:\n") +
                                written.error().message);
        return;
    }
    // tellSaved gets the path actually written, which may be a numbered name rather than the
    // requested one.
    tellSaved(boxes, parent,
              QStringLiteral("Принтер не найден. Карточки с кодами сохранены в файл:\n") +
                  QDir::toNativeSeparators(written.value()),
              written.value());
}

} // namespace classroom
