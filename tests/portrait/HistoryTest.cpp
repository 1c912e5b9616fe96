// The tab "История" of the real portrait window, on a file and on the test run's PostgreSQL server: the subject's runs
// newest first, and the difference of two runs of one test.
#include "portrait/History.h"
#include "scoring/Instruments.h"
#include "testing/EvrimoDb.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

class HistoryOnBoth : public GuiTest, public ::testing::WithParamInterface<Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, HistoryOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

// A run finished at this local time, as the test screen stores it.
void storeRun(EvrimoDb &db, qint32 kod, int numTst, const QDateTime &finished,
              const QVector<std::pair<Sc, Score>> &values, QVector<qint16> answers = {})
{
    if (answers.isEmpty())
        answers = QVector<qint16>(instrument(*testOfNumber(numTst)).items, 1);
    const store::RunRow run{
        0, kod, numTst, finished.addSecs(-900), finished, QStringLiteral("Класс-5"), answers, 1, values, {}, {}, {}};
    auto stored = store::saveRun(db.conn, run);
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
}

QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

void clickRun(QListWidget *list, int row)
{
    click(list->viewport(), list->visualItemRect(list->item(row)).center());
}

} // namespace

TEST_P(HistoryOnBoth, ListsTheSubjectsRunsNewestFirstAndComparesTwoOfOneTest)
{
    EvrimoDb db(GetParam());
    const qint32 kod = db.addSubject(QStringLiteral("Историева"), QStringLiteral("Мария"), QStringLiteral("Игоревна"));
    const qint32 other = db.addSubject(QStringLiteral("Другой"));
    storeRun(db, kod, 4, local(2026, 10, 1, 11, 0),
             {{Sc::AzE, Score::ofDouble(0.25)}, {Sc::AzN, Score::ofDouble(0.5)}});
    storeRun(db, other, 4, local(2026, 11, 1, 11, 0),
             {{Sc::AzE, Score::ofDouble(0.9)}, {Sc::AzN, Score::ofDouble(0.9)}});
    storeRun(db, kod, 9, local(2027, 3, 15, 9, 40), {{Sc::ElMu, Score::ofDouble(0.61)}});
    storeRun(db, kod, 4, local(2027, 1, 20, 8, 5), {{Sc::AzE, Score::ofDouble(0.5)}, {Sc::AzN, Score::ofDouble(0.3)}});
    appState().KoD = kod;
    appState().scores = db.stored(kod);

    auto *w = db.flow.show<frmPsyP>();
    ASSERT_NE(w, nullptr);
    auto *tabs = child<QTabWidget>(w, QStringLiteral("SSTab1"));
    tabs->setCurrentWidget(child<QWidget>(w, QStringLiteral("tabHistory")));
    auto *list = child<QListWidget>(w, QStringLiteral("lstRuns"));
    auto *compare = child<QPlainTextEdit>(w, QStringLiteral("txtCompare"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(),
              QStringLiteral("15.03.2027 09:40  Тест Элерса (МУ), № 9:  Мотивация к успеху = .61"));
    EXPECT_EQ(list->item(1)->text(),
              QStringLiteral("20.01.2027 08:05  Тест Айзенка, № 4:  Экстраверсия = .5; Нейротизм = .3"));
    EXPECT_EQ(list->item(2)->text(),
              QStringLiteral("01.10.2026 11:00  Тест Айзенка, № 4:  Экстраверсия = .25; Нейротизм = .5"));
    EXPECT_EQ(compare->toPlainText(), kCompareHint);

    // Two runs of one test, chosen newer first: the difference runs from the earlier to the later.
    clickRun(list, 1);
    EXPECT_EQ(compare->toPlainText(), kCompareHint);
    clickRun(list, 2);
    EXPECT_EQ(compare->toPlainText(), QStringLiteral("Тест Айзенка, № 4: 01.10.2026 11:00 → 20.01.2027 08:05\n"
                                                     "Экстраверсия:  .25 → .5, разница +.25\n"
                                                     "Нейротизм:  .5 → .3, разница -.2"));
    // Runs of two tests are not compared; nor are three runs.
    clickRun(list, 2);
    clickRun(list, 0);
    EXPECT_EQ(compare->toPlainText(), kCompareHint);
    clickRun(list, 2);
    EXPECT_EQ(compare->toPlainText(), kCompareHint);
    EXPECT_TRUE(appBoxes().shown().empty());
}

TEST_P(HistoryOnBoth, ASubjectWithoutRunsIsToldSo)
{
    EvrimoDb db(GetParam());
    appState().KoD = db.addSubject(QStringLiteral("Новенький"));
    auto *w = db.flow.show<frmPsyP>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QListWidget>(w, QStringLiteral("lstRuns"))->count(), 0);
    EXPECT_EQ(child<QPlainTextEdit>(w, QStringLiteral("txtCompare"))->toPlainText(), kNoRuns);
}

// An Eysenck run with too many lie answers was annulled when it was scored (its values stored as 0): it stays in the
// list, marked so, and is never compared with a real run.
TEST_P(HistoryOnBoth, AnAnnulledRunIsMarkedAndNotCompared)
{
    EvrimoDb db(GetParam());
    const qint32 kod = db.addSubject(QStringLiteral("Неискренний"));
    storeRun(db, kod, 4, local(2026, 10, 1, 11, 0),
             {{Sc::AzE, Score::ofDouble(0.25)}, {Sc::AzN, Score::ofDouble(0.5)}});
    // Every lie item answered as keyed: nine lie answers.
    QVector<qint16> lying(instrument(Tst::Eysenck).items, 1);
    for (const int item : {12, 18, 30, 42, 48, 54})
        lying[item - 1] = 2;
    storeRun(db, kod, 4, local(2026, 11, 1, 11, 0), {{Sc::AzE, Score::whole(0)}, {Sc::AzN, Score::whole(0)}}, lying);
    appState().KoD = kod;
    appState().scores = db.stored(kod);

    auto *w = db.flow.show<frmPsyP>();
    ASSERT_NE(w, nullptr);
    child<QTabWidget>(w, QStringLiteral("SSTab1"))->setCurrentWidget(child<QWidget>(w, QStringLiteral("tabHistory")));
    auto *list = child<QListWidget>(w, QStringLiteral("lstRuns"));
    auto *compare = child<QPlainTextEdit>(w, QStringLiteral("txtCompare"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("01.11.2026 11:00  Тест Айзенка, № 4:  ") + kAnnulledRun);
    clickRun(list, 0);
    clickRun(list, 1);
    EXPECT_EQ(compare->toPlainText(), kAnnulledNotCompared);
    EXPECT_TRUE(appBoxes().shown().empty());
}
