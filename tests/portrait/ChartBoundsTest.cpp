// The chart pages for generated score sets, from 0 to the largest value each scale can take and beyond it: every
// character the PDF holds lies inside the page's printable area, and no word lies over another.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/ProfileCharts.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRectF>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The PDF files' margins, in points: the printable area is the page less these.
constexpr double kMargin = 10;
// Glyph boxes touch where letters meet; this much more is an overlap.
constexpr double kSlack = 0.5;

struct Word {
    QString text;
    QRectF box;
};

struct Page {
    QSizeF size;
    std::vector<Word> words;
};

// The words of the pages from `first` on, with their boxes, as poppler reads them.
std::vector<Page> pdfWords(const QString &pdf, int first)
{
    const QString xml = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), QStringLiteral("-f"),
                                                              QString::number(first), pdf, QStringLiteral("-")});
    std::vector<Page> pages;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("page")) {
            pages.push_back(
                {{a.value(QLatin1String("width")).toDouble(), a.value(QLatin1String("height")).toDouble()}, {}});
        } else if (r.name() == QLatin1String("word") && !pages.empty()) {
            const QPointF from(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF to(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
            pages.back().words.push_back({r.readElementText(), QRectF(from, to)});
        }
    }
    return pages;
}

// What poppler says of the file while it reads every page: a broken content stream (an unterminated string, a
// number it cannot read) shows here.
QString popplerComplaints(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// The faults of one document: a page poppler cannot read whole, characters outside the printable area, words over
// each other.
QStringList faultsOf(const QString &pdf)
{
    QStringList faults;
    if (const QString complaints = popplerComplaints(pdf); !complaints.isEmpty())
        faults << QStringLiteral("poppler: ") + complaints;
    const std::vector<Page> pages = pdfWords(pdf, 2); // page 1 holds the (empty) text
    if (pages.empty())
        return {QStringLiteral("no chart pages")};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page &page = pages[p];
        const QRectF printable(kMargin - kSlack, kMargin - kSlack, page.size.width() - 2 * kMargin + 2 * kSlack,
                               page.size.height() - 2 * kMargin + 2 * kSlack);
        const QString where = QStringLiteral("page %1: ").arg(p + 2);
        for (std::size_t i = 0; i < page.words.size(); ++i) {
            const Word &w = page.words[i];
            if (!printable.contains(w.box))
                faults << where + QStringLiteral("«%1» outside the printable area").arg(w.text);
            for (std::size_t j = i + 1; j < page.words.size(); ++j) {
                const QRectF both = w.box.intersected(page.words[j].box);
                if (both.width() > kSlack && both.height() > kSlack)
                    faults << where + QStringLiteral("«%1» over «%2»").arg(w.text, page.words[j].text);
            }
        }
    }
    return faults;
}

// The tests that are charted.
const std::array<Tst, 8> kCharted{Tst::Keirsey,   Tst::Eysenck, Tst::Spielberger, Tst::Leonhard,
                                  Tst::Potemkina, Tst::Strelau, Tst::Cattell,     Tst::Mmpi};

// Every charted scale set by `value(scale, index within its test)`.
ScoreSet scoresBy(const std::function<Score(Sc, int)> &value)
{
    ScoreSet s;
    for (Tst t : kCharted) {
        int i = 0;
        for (Sc id : scoresOfTest(t))
            s[id] = value(id, i++);
    }
    return s;
}

Score scoreOf(Sc id, double v)
{
    return scoreColumn(id).single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
}

struct ScoreCase {
    const char *name;
    ScoreSet scores;
};

std::vector<ScoreCase> generatedCases()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ScoreCase> cases{
        {"every scale at its largest", scoresBy([](Sc id, int) { return scoreOf(id, largestValueOf(id)); })},
        {"every scale at 1", scoresBy([](Sc id, int) { return scoreOf(id, 1); })},
        {"the first scale just above 0, the others 0",
         scoresBy([](Sc id, int i) { return scoreOf(id, i == 0 ? 0.01 : 0); })},
        {"0 and the largest by turns",
         scoresBy([](Sc id, int i) { return scoreOf(id, i % 2 == 0 ? 0 : largestValueOf(id)); })},
        {"the largest and 0 by turns",
         scoresBy([](Sc id, int i) { return scoreOf(id, i % 2 == 1 ? 0.01 : largestValueOf(id)); })},
        {"at the bounds", scoresBy([](Sc id, int i) {
             return scoreOf(id, i % 3 == 0 ? 0.5 : i % 3 == 1 ? 0.47 : 0.45);
         })},
        {"beyond every scale", scoresBy([=](Sc id, int i) {
             const std::array<double, 8> far{1e20, inf, nan, 2e16, -1, 1e308, -inf, 1.5};
             return i == 0 && id == Sc::KeE ? Score::whole(std::numeric_limits<qint64>::max())
                                            : scoreOf(id, far[static_cast<std::size_t>(i) % far.size()]);
         })},
    };
    QRandomGenerator random(27);
    for (int n = 0; n < 24; ++n)
        cases.push_back({"random", scoresBy([&](Sc id, int) {
                             return scoreOf(id, std::round(random.bounded(largestValueOf(id)) * 100) / 100);
                         })});
    return cases;
}

} // namespace

TEST(ChartBounds, EveryLabelInsideThePageAndNoneOverAnother)
{
    ScopedWorkDir dir;
    int n = 0;
    for (const ScoreCase &c : generatedCases()) {
        const auto written =
            writePortraitPdf({}, dir.file(QStringLiteral("charts-%1.pdf").arg(++n)), chartPagesOf(c.scores));
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        const QStringList faults = faultsOf(written.value());
        EXPECT_TRUE(faults.isEmpty()) << c.name << " (" << n << "): " << faults.size() << " faults\n"
                                      << faults.mid(0, 20).join(u'\n').toStdString();
    }
}
