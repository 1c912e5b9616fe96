// The printed portrait stays on the paper: every word painted lies within the printable area, and every character
// of the document is still there, read back from the PDF.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PrintedPortrait.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QDate kDate(2026, 12, 13);

// Every value at `v`: all twelve tests taken, every line at its widest for that value.
ScoreSet everyValue(double v)
{
    ScoreSet s;
    for (const ScoreColumn &c : scoreColumns())
        s[c.id] = c.single ? Score::ofSingle(float(v)) : Score::ofDouble(v);
    return s;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct Page {
    double width, height;
    std::vector<Word> words;
};

// The words of every page with their boxes in points, as poppler reads them from the file.
std::vector<Page> wordBoxes(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    std::vector<Page> pages;
    qsizetype at = 0;
    for (auto m = pageRe.match(html, at); m.hasMatch(); m = pageRe.match(html, at)) {
        const qsizetype next = pageRe.match(html, m.capturedEnd()).capturedStart();
        const QString body = html.mid(m.capturedEnd(), next < 0 ? -1 : next - m.capturedEnd());
        Page page{m.captured(1).toDouble(), m.captured(2).toDouble(), {}};
        for (auto it = wordRe.globalMatch(body); it.hasNext();) {
            const auto w = it.next();
            QString text = w.captured(5);
            text.replace(u("&lt;"), u("<")).replace(u("&gt;"), u(">")).replace(u("&quot;"), u("\""));
            text.replace(u("&apos;"), u("'")).replace(u("&amp;"), u("&"));
            page.words.push_back({text, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                                  w.captured(4).toDouble()});
        }
        pages.push_back(std::move(page));
        if (next < 0)
            break;
        at = next;
    }
    return pages;
}

struct Margins {
    const char *name;
    QMarginsF millimetres;
};

// The documents with the widest values, and names that cannot be broken at blanks.
std::vector<std::pair<std::string, QStringList>> widestDocuments()
{
    std::vector<std::pair<std::string, QStringList>> docs;
    // 0.5 puts Eysenck's "Тип не выявлен" line in; 0.92 makes 1 - KLQ4 a single-precision value of many digits;
    // 0.1234 gives four-figure values everywhere and their complements.
    for (const double v : {0.5, 0.92, 0.1234, 0.0625})
        docs.emplace_back(
            "every value " + std::to_string(v),
            printedPortrait(u("Константинопольская"), u("Александра"), u("Владиславовна"), everyValue(v), kDate));
    docs.emplace_back("a name of 400 letters without a blank",
                      printedPortrait(QString(400, QChar(0x0416)), u("Ё"), u("Щ"), everyValue(0.5), kDate));
    return docs;
}

} // namespace

TEST(PrintFit, EveryWordWithinThePrintableAreaAndNothingLost)
{
    ScopedWorkDir dir;
    const Margins margins[] = {
        {"the PDF printer's own margins", QMarginsF()},
        {"wide margins", QMarginsF(45, 30, 45, 30)},
    };
    // A printer's printable area: its paper and default margins, or wider ones as some printers have.
    QPrinter defaults(QPrinter::HighResolution);
    defaults.setOutputFormat(QPrinter::PdfFormat);

    int n = 0;
    for (const auto &[what, lines] : widestDocuments()) {
        for (const Margins &m : margins) {
            SCOPED_TRACE(what + ", " + m.name);
            const QString path = dir.file(QStringLiteral("fit-%1.pdf").arg(++n));
            QPageLayout layout = defaults.pageLayout();
            if (!m.millimetres.isNull()) {
                layout.setUnits(QPageLayout::Millimeter);
                ASSERT_TRUE(layout.setMargins(m.millimetres));
            }
            {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                ASSERT_TRUE(printer.setPageLayout(layout));
                ASSERT_TRUE(paintPortrait(printer, lines));
            }
            const QRectF area = layout.paintRect(QPageLayout::Point);
            // Half a point for the rounding of the boxes poppler reports.
            const QRectF allowed = area.adjusted(-0.5, -0.5, 0.5, 0.5);

            QString read;
            const std::vector<Page> pages = wordBoxes(path);
            ASSERT_FALSE(pages.empty());
            for (std::size_t p = 0; p < pages.size(); ++p) {
                for (const Word &w : pages[p].words) {
                    EXPECT_TRUE(allowed.contains(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))))
                        << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" at x " << w.xMin << "-" << w.xMax
                        << ", y " << w.yMin << "-" << w.yMax << "; printable x " << area.left() << "-" << area.right()
                        << ", y " << area.top() << "-" << area.bottom();
                    read += w.text;
                }
            }
            // Every character of the document, in order: nothing was cut off at the edge.
            EXPECT_EQ(read, withoutBlanks(lines.join(QString())));
        }
    }
}

TEST(PrintFit, LinesThatFitAreNotBroken)
{
    // A line that fits is painted as one line: the text read back keeps it on one line of its own.
    ScopedWorkDir dir;
    const QString path = dir.file(QStringLiteral("short.pdf"));
    const QStringList lines = printedPortrait(u("Иванов"), u("Иван"), u("Иванович"), ScoreSet(), kDate);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ASSERT_TRUE(paintPortrait(printer, lines));
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList read = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : read)
        line = line.simplified();
    read.removeAll(QString());
    read.removeAll(u("\f"));
    QStringList expected;
    for (const QString &line : lines)
        if (!line.simplified().isEmpty())
            expected << line.simplified();
    EXPECT_EQ(read, expected);
}
