// Another program holds the write lock: every write path waits a bounded time, says so in one message,
// loses nothing, and succeeds when tried again after the lock is gone.
// File only: the lock is SQLite's lock on the database file. What a pupil sees when the class's server is down is in
// tests/testing/TestFlowTest.cpp.
#include "JournalRun.h"
#include "TestSupport.h"
#include "journal/KeptRuns.h"
#include "questionnaire/AnkSurvey.h"
#include "store/Ank.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "testing/EvrimoDb.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace store;

namespace {

// The sqlite3 shell, in a process of its own, holding a write transaction open until it is closed.
class LockHolder {
public:
    explicit LockHolder(const QString &db)
    {
        m_shell.start(QStringLiteral("sqlite3"), {db});
        EXPECT_TRUE(m_shell.waitForStarted()) << "sqlite3 is needed for this test";
        m_shell.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
        EXPECT_TRUE(m_shell.waitForReadyRead(10000));
    }
    ~LockHolder()
    {
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        m_shell.waitForFinished();
    }

private:
    QProcess m_shell;
};

const QString kBusy = QStringLiteral("База данных занята другой программой");

class Lock : public GuiTest {};

} // namespace

TEST_F(Lock, EveryWritePathWaitsThenReportsAndKeepsItsData)
{
    ScopedWorkDir dir;
    const QString path = dir.file(QStringLiteral("BDPsy.mdb"));
    auto created = Connection::createFile(path);
    ASSERT_TRUE(created.ok());
    ConnectionPtr c = created.value();
    const NewSubject someone{
        QStringLiteral("Занятов"), QStringLiteral("Ян"), QStringLiteral("Олегович"), QStringLiteral("М"), 1, 1, 1,
        QDate(2026, 12, 13)};
    auto kod = addSubject(c, someone);
    ASSERT_TRUE(kod.ok());
    ASSERT_TRUE(exec(c, QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (0, 'Вопрос', 0)")).ok());
    for (int p = 1; p <= 9; ++p)
        ASSERT_TRUE(exec(c, QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (?, 'Вариант', 0)"), {p}).ok());
    auto survey = ank::AnkSurvey::load(c);
    ASSERT_TRUE(survey.ok());
    ASSERT_TRUE(survey->answer(1, {3}));
    const QVector<std::pair<Sc, Score>> result{{Sc::Meh, Score::ofDouble(0.57)}};

    {
        LockHolder other(path);
        auto a = addSubject(c, someone);
        ASSERT_FALSE(a.ok());
        EXPECT_TRUE(a.error().message.startsWith(kBusy)) << a.error().message.toStdString();
        auto b = saveTestScores(c, kod.value(), result);
        ASSERT_FALSE(b.ok());
        EXPECT_TRUE(b.error().message.startsWith(kBusy)) << b.error().message.toStdString();
        auto s = survey->save(c);
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(s.error().message.startsWith(kBusy)) << s.error().message.toStdString();
        EXPECT_FALSE(survey->saved()); // the respondent's answers are still held
    }

    // The lock is gone: the same data, still in memory, is stored on the next try.
    EXPECT_TRUE(addSubject(c, someone).ok());
    EXPECT_TRUE(saveTestScores(c, kod.value(), result).ok());
    EXPECT_TRUE(survey->save(c).ok());
    auto rs = ankRows(c);
    ASSERT_TRUE(rs.ok());
    QVector<qint64> counts;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        counts << r.field(QStringLiteral("KolR")).toLongLong();
    EXPECT_EQ(counts, (QVector<qint64>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    auto scores = loadScores(c, kod.value());
    EXPECT_EQ((**scores)[Sc::Meh], Score::ofDouble(0.57));
    auto persons = exec(c, QStringLiteral("SELECT COUNT(*) FROM Person"));
    ASSERT_TRUE(persons && persons->next());
    EXPECT_EQ(persons->value(0).toInt(), 2);
}

// Starting a test only reads while the subject's row of results exists, so another program's write lock does not
// hold it up; a subject without the row needs a write, and that still waits and says why.
TEST_F(Lock, TestStartsWhileAnotherProgramWritesWhenTheRowOfResultsExists)
{
    EvrimoDb db;
    db.addTest(13, QStringLiteral("Опрос"), 2, 3);
    const qint32 withRow = db.addSubject(QStringLiteral("Готовый"));
    const qint32 withoutRow =
        db.addPersonOnly(QStringLiteral("Безрядов"), QStringLiteral("Ян"), QStringLiteral("Ильич"));
    MdlPsy &state = appState();
    state.NumTst = 13;
    state.NamTst = QStringLiteral("Опрос");
    state.KolVopr = 2;
    state.KolVar = 3;
    auto start = [&state, &db](qint32 kod) {
        closeScreen<frmPsy>();
        state.KoD = kod;
        state.arrays = TestArrays::create(2, 3);
        return db.flow.show<frmPsy>();
    };
    {
        LockHolder other(db.dir.file(QStringLiteral("BDPsy.mdb")));
        frmPsy *psy = start(withRow);
        EXPECT_TRUE(appBoxes().shown().empty()) << appBoxes().shown().front().text.toStdString();
        ASSERT_NE(psy->run(), nullptr);
        EXPECT_EQ(psy->run()->question(1), QStringLiteral("Вопрос 1 теста 13"));

        expectBox(BoxText::startingWith(kBusy));
        psy = start(withoutRow);
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        EXPECT_TRUE(appBoxes().shown().front().text.startsWith(kBusy)) << appBoxes().shown().front().text.toStdString();
        EXPECT_EQ(psy->run(), nullptr);
        closeScreen<frmPsy>();
    }
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {withoutRow}), 0);

    // The lock is gone: the same subject's test starts, with its row of results added once.
    appBoxes().clearShown();
    frmPsy *psy = start(withoutRow);
    EXPECT_TRUE(appBoxes().shown().empty()) << appBoxes().shown().front().text.toStdString();
    EXPECT_NE(psy->run(), nullptr);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {withoutRow}), 1);
}

// Another program holds the lock when a run finishes: the run stays in the journal, and the next connection after
// the lock is gone stores it.
TEST_F(Lock, FinishedRunWaitsInTheJournal)
{
    ScopedWorkDir dir;
    const QString path = dir.file(QStringLiteral("BDPsy.mdb"));
    auto created = Connection::createFile(path);
    ASSERT_TRUE(created.ok());
    ConnectionPtr c = created.value();
    ASSERT_EQ(addSubject(c, {QStringLiteral("Крашев"), QStringLiteral("Пётр"), QStringLiteral("Ильич"),
                             QStringLiteral("М"), 0, 0, 0, QDate(2026, 1, 1)})
                  .value(),
              1);
    const journal::Journal kept(dir.file(QStringLiteral("journal")));
    TestRun run = ehlersRun(17);
    ASSERT_GT(run.scores().d(Sc::ElMu), 0);
    ASSERT_TRUE(run.keep(kept, c).ok());
    {
        LockHolder other(path);
        auto saved = run.save(c, &kept);
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().message.startsWith(kBusy)) << saved.error().message.toStdString();
    }
    EXPECT_EQ(kept.files()->size(), 1);
    EXPECT_EQ((*loadScores(c, 1))->d(Sc::ElMu), 0);

    auto next = Connection::openFile(path);
    ASSERT_TRUE(next.ok());
    const auto report = journal::storePending(kept, next.value());
    EXPECT_EQ(report.count(journal::Outcome::Kind::Stored), 1);
    EXPECT_EQ((*loadScores(c, 1))->d(Sc::ElMu), run.scores().d(Sc::ElMu));
    EXPECT_TRUE(kept.files()->isEmpty());
}
