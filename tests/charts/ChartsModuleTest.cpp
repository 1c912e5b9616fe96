// The profile charts and printing loaded from the program's module, by a program linked as the real one: the
// portrait's profiles tab and a print go through it; a module that cannot be loaded is said, and the portrait opens
// without its charts.
#include "app/ChartsModule.h"
#include "app/AppContext.h"
#include "portrait/EveryTestTaken.h"
#include "portrait/PortraitPrinter.h"
#include "portrait/frmPsyP.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Opens the portrait window and returns its tabs.
QTabWidget *showPortrait(frmPsyP &window)
{
    window.load();
    window.show();
    return window.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
}

struct Program {
    explicit Program(const QString &module) : charts(context.boxes, module) { context.boxes.answerInstead(); }
    QTemporaryDir journal;
    AppContext context{journal.path(), &charts};
    ChartsModule charts;
};

TEST(ChartsModule, ThePortraitDrawsItsChartsAndPrintsThroughTheModule)
{
    Program program(QStringLiteral(EVRIMO_CHARTS_MODULE));
    const ScreenContext ctx = program.context.screenContext();
    const ChartsAndPrinting *entries = program.charts.get(nullptr);
    ASSERT_NE(entries, nullptr) << (program.context.boxes.shown().empty()
                                        ? std::string()
                                        : program.context.boxes.shown().front().text.toStdString());

    ctx.state.scores = everyTestTaken();
    frmPsyP window(ctx);
    QTabWidget *tabs = showPortrait(window);
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tabProf")));
    // The views are the module's Qt Charts classes, which this program does not link: found by their class's name.
    const auto chartViews = [&] {
        QStringList names;
        for (const QWidget *w : window.findChildren<QWidget *>())
            if (qstrcmp(w->metaObject()->className(), "QChartView") == 0)
                names << w->objectName();
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return chartViews().size() > 1; })) << "the profiles tab drew no chart";
    EXPECT_TRUE(chartViews().contains(QStringLiteral("chtKeirsey"))) << chartViews().join(u' ').toStdString();

    ctx.state.Famil = u("Кузнецов");
    ctx.state.Imya = u("Олег");
    const PrintOutcome outcome = entries->printPortrait(ctx, nullptr);
    // Printed on the machine's printer, or, without one, saved as a PDF with the charts' pages after the text.
    ASSERT_NE(outcome.kind, PrintOutcome::Kind::Failed);
    if (outcome.kind == PrintOutcome::Kind::SavedPdf) {
        EXPECT_GT(QFileInfo(outcome.filePath).size(), 10000) << outcome.filePath.toStdString();
    }
}

TEST(ChartsModule, AModuleThatCannotBeLoadedIsSaidAndThePortraitOpensWithoutCharts)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("evrimo-charts.so"));
    Program program(missing);
    const ScreenContext ctx = program.context.screenContext();

    EXPECT_EQ(program.charts.get(nullptr), nullptr);
    ASSERT_EQ(program.context.boxes.shown().size(), 1u);
    const Msg::Shown &box = program.context.boxes.shown().front();
    EXPECT_TRUE(box.text.startsWith(u("Не удаётся загрузить часть программы, которая строит диаграммы профилей и "
                                      "печатает:\n") +
                                    missing))
        << box.text.toStdString();
    EXPECT_EQ(box.icon, QMessageBox::Critical);

    ctx.state.scores = everyTestTaken();
    frmPsyP window(ctx);
    QTabWidget *tabs = showPortrait(window);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 5);
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tabProf")));
    auto *said = qobject_cast<QLabel *>(tabs->currentWidget());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), u("Диаграммы профилей не могут быть показаны."));
    EXPECT_EQ(program.context.boxes.shown().size(), 2u) << "the portrait says it once more as it opens";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
