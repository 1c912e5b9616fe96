// The profile charts after the printed portrait's text: the text pages as without them, the charts two to a page,
// their labels and values readable from the PDF, the file small; and the class printing tool's option.
#include "EveryTestTaken.h"
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/PrintedPortrait.h"
#include "portrait/ProfileCharts.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QFileInfo>

#include <array>

#include <gtest/gtest.h>

namespace {

// A fixed date keeps the printed text the same on every run.
const QDate kDate(2026, 12, 13);

class PrintCharts : public ::testing::Test {
protected:
    // Both files print the same subject and scores. The charts flag chooses between
    // chartPagesOf(scores) and an empty FurtherPages, so the files can differ only in the pages
    // after the text.
    QString write(const QString &name, const ScoreSet &scores, bool charts)
    {
        const QStringList lines = printedPortrait(u("Сидорова"), u("Мария"), u("Петровна"), scores, kDate);
        const auto written = writePortraitPdf(lines, m_dir.file(name), charts ? chartPagesOf(scores) : FurtherPages());
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        // Returns the written path, or an empty string when writing failed, which the EXPECT above
        // has already reported.
        return written.ok() ? written.value() : QString();
    }
    ScopedWorkDir m_dir;
};

} // namespace

TEST_F(PrintCharts, TextPagesStayAsTheyWereAndTheChartsFollow)
{
    const ScoreSet scores = everyTestTaken();
    const QString plain = write(u("без диаграмм.pdf"), scores, false);
    const QString withCharts = write(u("с диаграммами.pdf"), scores, true);
    const int textPages = pdfPages(plain);
    ASSERT_GT(textPages, 0);
    const QList<ProfileChart> charts = profileCharts(scores);
    // everyTestTaken gives eight charts, the count pageAfterText is laid out for.
    ASSERT_EQ(charts.size(), 8);
    // Two to a page; the MMPI's thirty scales take a page of their own.
    const std::array<int, 8> pageAfterText{1, 1, 2, 2, 3, 3, 4, 5};
    // Five chart pages: three pairs, one page with a single chart, and the MMPI page.
    ASSERT_EQ(pdfPages(withCharts), textPages + 5);
    for (int page = 1; page <= textPages; ++page)
        EXPECT_EQ(pdfText(withCharts, page), pdfText(plain, page)) << "page " << page;

    // Each chart on its page: its title, every scale's label and value, the bounds and the names of the fields.
    for (qsizetype i = 0; i < charts.size(); ++i) {
        const ProfileChart &c = charts[i];
        // pageAfterText maps chart i to its page after the text: charts 0 and 1 on the first, and
        // so on up to chart 7, the MMPI, on the fifth.
        const int page = textPages + pageAfterText[static_cast<std::size_t>(i)];
        // Blanks are removed from the page and from each expected string alike, so the check does
        // not depend on how blanks come out of the PDF's text.
        const QString text = withoutBlanks(pdfText(withCharts, page));
        const auto expectOn = [&](const QString &what) {
            EXPECT_TRUE(text.contains(withoutBlanks(what)))
                << c.name.toStdString() << " on page " << page << " lacks «" << what.toStdString() << "»";
        };
        expectOn(c.title);
        for (const ChartScale &s : c.scales) {
            expectOn(s.label);
            if (!s.otherLabel.isEmpty())
                expectOn(s.otherLabel);
            expectOn(s.valueText);
        }
        for (const ChartBand &b : c.bands)
            expectOn(b.label);
        for (const ChartField &f : c.fields)
            expectOn(f.label);
        // Only a quadrant chart prints a point text.
        if (c.kind == ChartKind::Quadrant)
            expectOn(c.pointText);
        expectOn(c.valueAxis);
    }
    // Vectors and text, no pictures of pages: a few tens of kilobytes.
    EXPECT_LT(QFileInfo(withCharts).size(), 300 * 1024);
}

TEST_F(PrintCharts, OnlyTakenTestsAreDrawn)
{
    ScoreSet scores;
    scores[Sc::Le1] = Score::ofDouble(0.7);
    scores[Sc::Le2] = Score::ofDouble(0.3);
    // Only Leonhard has more than one scale here, so only its chart is expected.
    scores[Sc::Meh] = Score::ofDouble(0.8); // one scale: no chart
    const QString plain = write(u("без диаграмм.pdf"), scores, false);
    const QString withCharts = write(u("с диаграммами.pdf"), scores, true);
    const int textPages = pdfPages(plain);
    // One chart page after the text.
    ASSERT_EQ(pdfPages(withCharts), textPages + 1);
    const QString page = pdfText(withCharts, textPages + 1);
    EXPECT_TRUE(page.contains(u("Акцентизация характера (по Леонгарду)"))) << page.toStdString();
    // Chart values are written with a decimal comma and two digits, as "0,70", unlike the screen's
    // ".7".
    EXPECT_TRUE(withoutBlanks(page).contains(u("0,70"))) << page.toStdString();
    // None of the other tests' names may show up on the Leonhard page.
    for (const char *other :
         {"Кейрси", "Айзенку", "Спилбергеру", "Потемкиной", "Стреляу", "Кеттелу", "MMPI", "Мехрабин"})
        EXPECT_FALSE(page.contains(u(other))) << other;
}

TEST(PrintChartsTool, ChartsUnlessTurnedOff)
{
    ScopedWorkDir dir;
    // The tool reads a database file in the work directory, so one is created with a single
    // subject holding Strelau scores.
    auto conn = store::Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(conn.ok()) << conn.error().message.toStdString();
    auto kod = store::addSubject(conn.value(), {u("Петрова"), u("Анна"), u("Сергеевна"), u("Ж"), 1, 1, 1, kDate});
    ASSERT_TRUE(kod.ok());
    auto saved = store::saveTestScores(
        conn.value(), kod.value(),
        {{Sc::StrV, Score::ofDouble(0.6)}, {Sc::StrT, Score::ofDouble(0.4)}, {Sc::StrP, Score::ofSingle(0.5f)}});
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();

    // The file name is built from the subject's names and the --date value.
    const QString name = u("Портрет Петрова Анна Сергеевна 2026-12-13.pdf");
    // Two runs into separate output folders: one with --no-charts, one with the default.
    const ToolRun without = runTool({QStringLiteral("-o"), u("без"), QStringLiteral("--date"),
                                     QStringLiteral("2026-12-13"), QStringLiteral("--no-charts")});
    ASSERT_EQ(without.code, kPrintPortraitsOk) << without.err.toStdString();
    const ToolRun with =
        runTool({QStringLiteral("-o"), u("с"), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
    ASSERT_EQ(with.code, kPrintPortraitsOk) << with.err.toStdString();

    const QString plain = dir.file(u("без/") + name);
    const QString charted = dir.file(u("с/") + name);
    const int textPages = pdfPages(plain);
    ASSERT_GT(textPages, 0);
    // Without charts, this word from the charts does not appear anywhere in the text.
    EXPECT_FALSE(pdfText(plain).contains(u("Свойство")));
    // Strelau is the only test taken, so exactly one chart page follows the text.
    ASSERT_EQ(pdfPages(charted), textPages + 1);
    const QString chartPage = withoutBlanks(pdfText(charted, textPages + 1));
    for (const char *part :
         {"Процессывозбужденияиторможенияпо Стреляу", "силапроцессоввозбуждения", "0,60", "0,40", "0,50", "0,47"})
        EXPECT_TRUE(chartPage.contains(withoutBlanks(u(part)))) << part << " in " << chartPage.toStdString();
}
