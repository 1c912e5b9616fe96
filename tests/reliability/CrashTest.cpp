// Kills a writer at random moments and checks that the database keeps every stored row whole.
// EVRIMO_CRASH_ITERATIONS sets the number of kills per write path (default 200).
// The kills among the writes are file only: what they check is the file's own journal keeping rows whole when its
// writer dies; a server keeps its transactions whole whatever happens to the client. A finished run kept in the
// program's journal and stored at the next start is checked on both backends.
#include "JournalRun.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "journal/KeptRuns.h"
#include "scoring/Scoring.h"
#include "store/Ank.h"
#include "store/Runs.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimeZone>

#include <optional>

#include <gtest/gtest.h>

using namespace store;

namespace {

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("EVRIMO_CRASH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 200;
}

// Starts the writer, lets it run for a random while, kills it with SIGKILL.
void runAndKill(const QString &db, const char *path, QRandomGenerator &rng, int mostMicroseconds = 40000)
{
    QProcess child;
    child.start(QStringLiteral(EVRIMO_CRASH_CHILD), {db, QString::fromLatin1(path)});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(30000))
        << "the writer did not start: " << child.readAllStandardError().toStdString();
    QThread::usleep(rng.bounded(0, mostMicroseconds));
    child.kill(); // SIGKILL: no chance to clean up
    child.waitForFinished();
}

QString integrity(const ConnectionPtr &c)
{
    auto r = exec(c, QStringLiteral("PRAGMA integrity_check"));
    if (!r || !r->next())
        return QStringLiteral("no answer");
    return r->value(0).toString();
}

qint64 scalar(const ConnectionPtr &c, const QString &sql)
{
    auto r = exec(c, sql);
    if (!r || !r->next())
        return -1;
    return r->value(0).toLongLong();
}

// A new database file whose one subject (code 1) has its row of results.
void createWithOneSubject(const QString &db)
{
    auto c = Connection::createFile(db);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(addSubject(c.value(), {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                                       QStringLiteral("М"), 0, 0, 0, QDate(2026, 1, 1)})
                    .ok());
}

} // namespace

TEST(Crash, NewSubjectKeepsBothRowsOrNeither)
{
    ScopedWorkDir dir;
    const QString db = dir.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(Connection::createFile(db).ok());
    QRandomGenerator rng(20261213);
    const int n = iterations();
    qint64 lastCount = 0;
    for (int i = 0; i < n; ++i) {
        runAndKill(db, "subject", rng);
        auto c = Connection::openFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << "after kill " << i;
        ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Person p WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM PsyP s WHERE s.KoD = p.KoD)")),
                  0)
            << "a subject without scores row after kill " << i;
        ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM PsyP s WHERE NOT EXISTS "
                                                   "(SELECT 1 FROM Person p WHERE s.KoD = p.KoD)")),
                  0);
        const qint64 count = scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Person"));
        ASSERT_GE(count, lastCount) << "stored subjects were lost";
        lastCount = count;
    }
    EXPECT_GT(lastCount, 0) << "the writer never got to store anything";
    RecordProperty("subjects_stored", int(lastCount));
}

TEST(Crash, ResultRecordIsAllFromOneRun)
{
    ScopedWorkDir dir;
    const QString db = dir.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_NO_FATAL_FAILURE(createWithOneSubject(db));
    QRandomGenerator rng(4242);
    const int n = iterations();
    double lastRun = 0;
    for (int i = 0; i < n; ++i) {
        runAndKill(db, "result", rng);
        auto c = Connection::openFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << "after kill " << i;
        auto s = loadScores(c.value(), 1);
        ASSERT_TRUE(s.ok() && s->has_value());
        const ScoreSet &set = **s;
        // Either the zeros of the new row or the values of exactly one run.
        const double run = set.d(Sc::MMA) == 0 ? 0 : set.d(Sc::MMA) - 0.25;
        for (Sc id : scoresOfTest(Tst::Mmpi)) {
            const double expected = run == 0 ? 0 : (scoreColumn(id).single ? run : run + 0.25);
            ASSERT_EQ(set.d(id), expected) << scoreColumn(id).name << " after kill " << i;
        }
        lastRun = run;
    }
    EXPECT_GT(lastRun, 0) << "the writer never got to store anything";
    RecordProperty("last_run_stored", int(lastRun));
}

TEST(Crash, SurveyCountsHoldWholeRespondents)
{
    ScopedWorkDir dir;
    const QString db = dir.file(QStringLiteral("BDPsy.mdb"));
    {
        auto c = Connection::createFile(db);
        ASSERT_TRUE(c.ok());
        // Item 1 single choice, item 2 multiple choice, each with nine variants.
        for (int item = 0; item < 2; ++item) {
            ASSERT_TRUE(exec(c.value(), QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (?, ?, ?)"),
                             {item * 10, QStringLiteral("Вопрос"), item})
                            .ok());
            for (int p = 1; p <= 9; ++p)
                ASSERT_TRUE(exec(c.value(), QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (?, ?, 0)"),
                                 {item * 10 + p, QStringLiteral("Вариант %1").arg(p)})
                                .ok());
        }
    }
    QRandomGenerator rng(777);
    const int n = iterations();
    qint64 respondents = 0;
    for (int i = 0; i < n; ++i) {
        runAndKill(db, "survey", rng);
        auto c = Connection::openFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << "after kill " << i;
        QVector<qint64> kolR;
        auto rs = ankRows(c.value());
        ASSERT_TRUE(rs.ok());
        for (auto &r = *rs.value(); !r.eof(); r.moveNext())
            kolR << r.field(QStringLiteral("KolR")).toLongLong();
        ASSERT_EQ(kolR.size(), 20);
        // Every respondent adds one to rows 1, 12, 13 and 15 and nothing elsewhere: they must agree.
        const qint64 r = kolR[1];
        for (int row : {12, 13, 15})
            ASSERT_EQ(kolR[row], r) << "a respondent stored in part, row " << row << " after kill " << i;
        for (int row = 0; row < 20; ++row)
            if (row != 1 && row != 12 && row != 13 && row != 15) {
                ASSERT_EQ(kolR[row], row == 10 ? 1 : 0) << "row " << row;
            }
        ASSERT_GE(r, respondents) << "stored answers were lost";
        respondents = r;
    }
    EXPECT_GT(respondents, 0) << "the writer never got to store anything";
    RecordProperty("respondents_stored", int(respondents));
}

// A finished run is kept in the journal, and the program is killed before the database stores it, or at a random
// moment while it does. The next start stores it: the row then holds that run's result, the journal is empty, and a
// further start stores nothing. (Killed after the commit and before the entry left the journal, the run is stored a
// second time with the same values.)
class KeptRunCrash : public ::testing::TestWithParam<bool> {
protected:
    bool server() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Backends, KeptRunCrash, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "Server" : "File");
                         });

TEST_P(KeptRunCrash, KeptRunIsStoredAtTheNextStart)
{
    ScopedWorkDir dir;
    std::optional<ScopedServerDatabase> onServer;
    if (server()) {
        onServer.emplace(theServer());
        ASSERT_TRUE(onServer->ok()) << onServer->error().toStdString();
    }
    const QString db = server() ? onServer->location().display() : dir.file(QStringLiteral("BDPsy.mdb"));
    const auto open = [&]() {
        return server() ? Connection::openServer(onServer->location(), {}) : Connection::openFile(db);
    };
    {
        auto c = server() ? Connection::createOnServer(onServer->location(), {}) : Connection::createFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(addSubject(c.value(), {QStringLiteral("Крашев"), QStringLiteral("Пётр"), QStringLiteral("Ильич"),
                                         QStringLiteral("М"), 0, 0, 0, QDate(2026, 1, 1)})
                      .value(),
                  1);
    }
    const journal::Journal kept(dir.file(QStringLiteral("journal")));
    QRandomGenerator rng(1312);
    const int n = std::max(iterations() / 4, 10);
    int storedByTheWriter = 0;
    double previous = 0;
    qint64 runsBefore = 0;
    for (const char *mode : {"wait", "save"}) {
        for (int i = 1; i <= n; ++i) {
            QProcess child;
            child.start(QStringLiteral(EVRIMO_CRASH_CHILD),
                        {db, QStringLiteral("kept"), kept.directory(), QString::number(i), QString::fromLatin1(mode)});
            ASSERT_TRUE(child.waitForStarted());
            ASSERT_TRUE(child.waitForReadyRead(30000))
                << "the writer did not start: " << child.readAllStandardError().toStdString();
            ASSERT_EQ(child.readLine().trimmed(), QByteArray("kept"));
            if (QByteArray(mode) == "save")
                QThread::usleep(rng.bounded(0, 40000));
            child.kill(); // SIGKILL: no chance to clean up
            child.waitForFinished();

            auto c = open();
            ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
            if (!server()) {
                ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << mode << " kill " << i;
            }
            auto pending = kept.files();
            ASSERT_TRUE(pending.ok());
            ASSERT_LE(pending->size(), 1) << mode << " kill " << i;
            // The run has its row exactly when its result is stored: with the row, the scores are the run's; without
            // it, they are still those of the run before.
            const qint64 runRows = scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs"));
            ASSERT_TRUE(runRows == runsBefore || runRows == runsBefore + 1) << mode << " kill " << i;
            ASSERT_EQ(loadScores(c.value(), 1).value()->d(Sc::ElMu),
                      runRows > runsBefore ? ehlersRun(i).scores().d(Sc::ElMu) : previous)
                << mode << " kill " << i;
            if (pending->isEmpty()) {
                ++storedByTheWriter;
            } else if (QByteArray(mode) == "wait") {
                EXPECT_EQ(loadScores(c.value(), 1).value()->d(Sc::ElMu), previous) << "stored before the kill";
            }

            const auto report = journal::storePending(kept, c.value());
            ASSERT_FALSE(report.databaseFailure || report.journalFailure) << mode << " kill " << i;
            ASSERT_EQ(report.count(journal::Outcome::Kind::Stored), pending->size()) << mode << " kill " << i;
            auto s = loadScores(c.value(), 1);
            ASSERT_TRUE(s.ok() && s->has_value());
            ASSERT_EQ((**s)[Sc::ElMu], ehlersRun(i).scores()[Sc::ElMu])
                << "the run was lost, " << mode << " kill " << i;
            ASSERT_TRUE(kept.files()->isEmpty());
            ASSERT_TRUE(journal::storePending(kept, c.value()).outcomes.isEmpty()) << "stored twice";
            ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs")), ++runsBefore);
            previous = (**s).d(Sc::ElMu);
        }
    }
    RecordProperty("stored_before_the_kill", storedByTheWriter);
}

// Finished runs stored one after another, killed at random: the run table holds exactly the runs whose values reached
// the scores row, the last of them being the one the row holds.
TEST(Crash, RunRowExistsExactlyWhenItsScoresAreStored)
{
    ScopedWorkDir dir;
    const QString db = dir.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_NO_FATAL_FAILURE(createWithOneSubject(db));
    QRandomGenerator rng(1613);
    const int n = iterations();
    qint64 lastRun = 0;
    for (int i = 0; i < n; ++i) {
        runAndKill(db, "run", rng);
        auto c = Connection::openFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << "after kill " << i;
        const double mma = (**loadScores(c.value(), 1)).d(Sc::MMA);
        const qint64 run = mma == 0 ? 0 : qint64(mma - 0.25);
        // Run k is stored after runs 1 to k - 1; a writer started again finds those stored and adds nothing for them.
        ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs")), run) << "after kill " << i;
        ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs WHERE MMA = RowNo + 0.25")), run)
            << "after kill " << i;
        ASSERT_GE(run, lastRun) << "stored runs were lost";
        lastRun = run;
    }
    EXPECT_GT(lastRun, 0) << "the writer never got to store anything";
    RecordProperty("runs_stored", int(lastRun));
}

// Rescoring applied to many stored runs, killed at a random moment: every run and row of results is rescored, or
// none is.
TEST(Crash, RescoringLeavesEveryChangeOrNone)
{
    ScopedWorkDir dir;
    const QString stale = dir.file(QStringLiteral("stale.mdb"));
    const QString db = dir.file(QStringLiteral("BDPsy.mdb"));
    constexpr int kSubjects = 300;
    constexpr int kRunsEach = 10;
    {
        auto c = Connection::createFile(stale);
        ASSERT_TRUE(c.ok());
        // Filling only: the file is copied for each kill.
        ASSERT_TRUE(exec(c.value(), QStringLiteral("PRAGMA synchronous=OFF")).ok());
        const QDateTime day(QDate(2026, 9, 1), QTime(8, 0), QTimeZone::utc());
        for (int s = 1; s <= kSubjects; ++s) {
            auto kod = addSubject(c.value(), {QStringLiteral("Ученик%1").arg(s), QStringLiteral("Б"),
                                              QStringLiteral("В"), QStringLiteral("М"), 0, 0, 0, QDate(2026, 1, 1)});
            ASSERT_TRUE(kod.ok());
            for (int r = 1; r <= kRunsEach; ++r) {
                // Values no key gives (as if scored by a faulty one), under a key version before the first.
                QVector<qint16> answers;
                for (int q = 1; q <= 41; ++q)
                    answers.append(static_cast<qint16>(q <= (s + r) % 42 ? 1 : 2));
                ASSERT_TRUE(saveRun(c.value(), {0,
                                                kod.value(),
                                                9,
                                                day.addSecs(60 * (s * kRunsEach + r) - 30),
                                                day.addSecs(qint64(60) * (s * kRunsEach + r)),
                                                QStringLiteral("Класс"),
                                                answers,
                                                0,
                                                {{Sc::ElMu, Score::ofDouble(5)}},
                                                {},
                                                {},
                                                {}})
                                .value());
            }
        }
    }
    constexpr qint64 kRuns = qint64(kSubjects) * kRunsEach;
    QRandomGenerator rng(2027);
    const int n = std::max(iterations() / 4, 10);
    int rescored = 0;
    for (int i = 0; i < n; ++i) {
        QFile::remove(db);
        ASSERT_TRUE(QFile::copy(stale, db));
        runAndKill(db, "rescore", rng, 150000);
        auto c = Connection::openFile(db);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_EQ(integrity(c.value()), QStringLiteral("ok")) << "after kill " << i;
        const qint64 staleRuns = scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs WHERE ElMu = 5"));
        const qint64 oldVersion = scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM Runs WHERE KeyVersion = 0"));
        const qint64 staleRows = scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE ElMu = 5"));
        if (staleRuns == 0) {
            ++rescored;
            ASSERT_EQ(oldVersion, 0) << "after kill " << i;
            ASSERT_EQ(staleRows, 0) << "after kill " << i;
            // Each row of results holds its subject's last run.
            ASSERT_EQ(scalar(c.value(), QStringLiteral("SELECT COUNT(*) FROM PsyP p WHERE p.ElMu = (SELECT r.ElMu FROM "
                                                       "Runs r WHERE r.KoD = p.KoD ORDER BY r.RowNo DESC LIMIT 1)")),
                      kSubjects)
                << "after kill " << i;
        } else {
            ASSERT_EQ(staleRuns, kRuns) << "rescored in part, after kill " << i;
            ASSERT_EQ(oldVersion, kRuns) << "after kill " << i;
            ASSERT_EQ(staleRows, kSubjects) << "after kill " << i;
        }
    }
    RecordProperty("rescored_before_the_kill", rescored);
    RecordProperty("kills", n);
}
