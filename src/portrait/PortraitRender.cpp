// Paints the printed portrait on a paged device and writes it as a PDF file: Qt GUI only, no widgets.
#include "PortraitRender.h"

#include "PrintedPortrait.h"

#include "base/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace {

// Dots per inch of the PDF files, as a printer in high resolution has them.
constexpr int kPdfResolution = 1200;

// A line too long for the page runs on to the next lines, this many blanks further in.
constexpr int kContinuationIndent = 4;
// Bytes kept free in a portrait's file name for the " (n)" of a name that is taken.
constexpr qsizetype kNumberRoom = 16;

// Characters that name a folder, are refused by some file system or cannot be written in UTF-8 at all.
bool unsafeInFileName(QChar c)
{
    static const QString kReserved = QStringLiteral("/\\:*?\"<>|");
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate ||
           kReserved.contains(c);
}

QString safeFileNamePart(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond the basic plane is a valid pair of surrogates; a lone one is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
        } else if (!unsafeInFileName(c)) {
            clean += c;
        }
    }
    clean = clean.simplified();
    // A leading dot would hide the file or, alone, name a folder.
    while (clean.startsWith(QLatin1Char('.')))
        clean = clean.mid(1).trimmed();
    return clean;
}

// How far a piece of text reaches from its origin: its advance, or its ink where that goes further.
qreal extent(const QFontMetricsF &metrics, const QString &text)
{
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
}

qsizetype skipBlanks(const QString &text, qsizetype from)
{
    while (from < text.size() && text[from].isSpace())
        ++from;
    return from;
}

// Breaks `line` into pieces that fit `width`, the first as it stands, the others after `indent`. A piece ends at a
// blank where there is one; a word longer than the whole width is broken between two characters.
QStringList wrapLine(const QString &line, const QFontMetricsF &metrics, qreal width, qreal indent)
{
    if (line.trimmed().isEmpty() || extent(metrics, line) <= width)
        return {line};
    QStringList pieces;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qreal room = pieces.isEmpty() ? width : width - indent;
        // The longest run of whole characters that fits: estimated by their advances, then measured as a whole.
        qsizetype end = pos;
        qreal sum = 0;
        characters.setPosition(pos);
        for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
            sum += metrics.horizontalAdvance(line.mid(end, next - end));
            if (sum > room)
                break;
            end = next;
        }
        if (end == line.size() && extent(metrics, line.mid(pos)) <= room) {
            pieces << line.mid(pos);
            break;
        }
        while (end > pos && extent(metrics, line.mid(pos, end - pos)) > room) {
            characters.setPosition(end);
            end = characters.toPreviousBoundary();
        }
        if (end <= pos) { // not even one character fits: it stands alone
            characters.setPosition(pos);
            end = characters.toNextBoundary();
        }
        qsizetype next = end;
        if (end < line.size() && !line[end].isSpace()) {
            // Back to the last blank that follows some text of this piece, so that no word is split.
            qsizetype blank = end - 1;
            while (blank > pos && !line[blank].isSpace())
                --blank;
            if (blank > pos && !QStringView(line).mid(pos, blank - pos).trimmed().isEmpty())
                end = next = blank;
        }
        QString piece = line.mid(pos, end - pos);
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        pieces << piece;
        pos = skipBlanks(line, next);
    }
    return pieces;
}

} // namespace

bool paintPortrait(QPagedPaintDevice &device, const QStringList &lines, const FurtherPages &further)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &device);
    const qreal lineHeight = metrics.lineSpacing();
    // The painter's origin is the top left corner of the printable area, and the device is as large as that area.
    const qreal pageWidth = device.width();
    const qreal pageHeight = device.height();
    const qreal indent = metrics.horizontalAdvance(QString(kContinuationIndent, QLatin1Char(' ')));

    qreal top = 0;
    for (const QString &line : lines) {
        if (line == kPageBreak) {
            if (top > 0 && !device.newPage()) {
                painter.end();
                return false;
            }
            top = 0;
            continue;
        }
        const QStringList pieces = wrapLine(line, metrics, pageWidth, indent);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (top > 0 && top + lineHeight > pageHeight) {
                if (!device.newPage()) {
                    painter.end();
                    return false;
                }
                top = 0;
            }
            if (!pieces[i].isEmpty())
                painter.drawText(QPointF(i == 0 ? 0 : indent, top + metrics.ascent()), pieces[i]);
            top += lineHeight;
        }
    }
    if (further && !further(painter, device)) {
        painter.end();
        return false;
    }
    return painter.end();
}

store::Result<QString> writePortraitPdf(const QStringList &lines, const QString &path, const FurtherPages &further)
{
    auto out = output::OutputFile::create(path, output::IfTaken::NumberedName);
    if (!out)
        return out.error();
    {
        // Paper, margins and resolution of a high-resolution PDF printer: A4 upright, 10 pt margins, 1200 dpi.
        QPdfWriter pdf(&out.value()->file());
        pdf.setResolution(kPdfResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Point));
        pdf.setTitle(QFileInfo(path).completeBaseName());
        if (!paintPortrait(pdf, lines, further))
            return store::Error{QDir::toNativeSeparators(out.value()->target()) +
                                QStringLiteral(": не удалось подготовить документ")};
    }
    return out.value()->place();
}

QString portraitFileName(const QString &Famil, const QString &Imya, const QString &Otchest, const QDate &date)
{
    // The ISO form sorts by date and carries no separator of any locale's short form.
    const QString head = QStringLiteral("Портрет");
    const QString tail = QLatin1Char(' ') + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
    QStringList names;
    for (const QString &name : {Famil, Imya, Otchest}) {
        const QString part = safeFileNamePart(name);
        if (!part.isEmpty())
            names << part;
    }
    // Each name gets an equal share of the bytes left, and a short name leaves the rest of its share to the others.
    qsizetype room = output::kMaxFileNameBytes - kNumberRoom - head.toUtf8().size() - tail.toUtf8().size() -
                     names.size(); // a blank before each name
    QList<qsizetype> sizes;
    for (const QString &n : names)
        sizes << n.toUtf8().size();
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return sizes[a] < sizes[b]; });
    QStringList parts{head};
    QStringList cut = names;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const qsizetype share = room / (order.size() - k);
        const qsizetype i = order[k];
        const QString c = output::cutToBytes(names[i], share);
        room -= c.toUtf8().size();
        cut[i] = c.trimmed();
    }
    for (const QString &c : cut)
        if (!c.isEmpty())
            parts << c;
    return parts.join(QLatin1Char(' ')) + tail;
}
