// Rescoring stored runs with a key in which one MMPI scale was deliberately changed: exactly the runs it changes are
// listed, nothing is written without apply, and apply writes the runs and the rows of results together. On a
// database file and on a database of the test run's PostgreSQL server.
#include "Rescore.h"

#include "PgTestSupport.h"
#include "TestSupport.h"

#include "scoring/MmpiKey.h"
#include "scoring/ScoreMMPI.h"
#include "scoring/Scoring.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Subjects.h"

#include <QHash>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace scorer;

namespace {

constexpr int kMmpi = 6;
// Keyed on no scale of the program's key; the changed key adds it to scale D with answer 1.
constexpr int kAddedItem = 566;

enum class Backend { File, Server };

// The program's key with scale D keyed on one item more.
struct ChangedKey {
    std::array<MmpiScale, kMmpiScales> key = MmpiKey;
    std::vector<int> dTrue;

    ChangedKey()
    {
        for (MmpiScale &s : key) {
            if (s.value != Sc::MMD)
                continue;
            dTrue.assign(s.answer1.begin(), s.answer1.end());
            dTrue.push_back(kAddedItem);
            s.answer1 = dTrue;
        }
    }
    ChangedKey(const ChangedKey &) = delete;

    Values score(const QVector<qint16> &answers) const
    {
        TestArrays arrays = TestArrays::create(kMmpiItems, 2);
        for (int i = 1; i <= kMmpiItems; ++i)
            arrays.Otv[i] = answers[i - 1];
        ScoreSet scores;
        ScoringPass pass{arrays, scores, 0, QString()};
        scoreMmpiWith(key, pass);
        return resultRecord(Tst::Mmpi, scores, 0);
    }

    RunScorer scorer() const
    {
        return {[this](Tst test, const QVector<qint16> &answers) -> std::optional<Values> {
                    if (test != Tst::Mmpi)
                        return std::nullopt;
                    return score(answers);
                },
                [](Tst test) { return test == Tst::Mmpi ? kMmpiKeyVersion + 1 : keyVersionOf(test); },
                {},
                {}};
    }
};

// Answers of varied pattern, with the added item answered `added`.
QVector<qint16> mmpiAnswers(int seed, qint16 added)
{
    QVector<qint16> a;
    for (int i = 1; i <= kMmpiItems; ++i)
        a.append(static_cast<qint16>(1 + (i * 7 + seed * (i % 13) + i / 5) % 2));
    a[kAddedItem - 1] = added;
    return a;
}

Values programValues(const QVector<qint16> &answers)
{
    TestArrays arrays = TestArrays::create(kMmpiItems, 2);
    for (int i = 1; i <= kMmpiItems; ++i)
        arrays.Otv[i] = answers[i - 1];
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(Tst::Mmpi, pass);
    return resultRecord(Tst::Mmpi, scores, pass.AzL);
}

class RescoreOnBoth : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Server) {
            QString why;
            const auto s = testServer(&why);
            ASSERT_TRUE(s) << why.toStdString();
            m_server.emplace(*s);
            ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        }
        auto c = m_server ? store::Connection::createOnServer(m_server->location(), {})
                          : store::Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        m_conn = c.value();
    }

    qint32 subject(const QString &famil)
    {
        auto kod = store::addSubject(m_conn, {famil, QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                                              QStringLiteral("Ж"), 1, 1, 1, QDate(2026, 9, 1)});
        EXPECT_TRUE(kod.ok());
        return kod.ok() ? kod.value() : 0;
    }

    // An MMPI run finished `day` days into the school year, scored by the program's key, stored as the test screen
    // stores it.
    qint64 storeRun(qint32 kod, int day, int seed, qint16 added)
    {
        const QDateTime at = QDateTime(QDate(2026, 9, 1), QTime(10, 0), QTimeZone::utc()).addDays(day);
        const QVector<qint16> answers = mmpiAnswers(seed, added);
        store::RunRow run{0,
                          kod,
                          kMmpi,
                          at.addSecs(-3600),
                          at,
                          QStringLiteral("Класс-2"),
                          answers,
                          kMmpiKeyVersion,
                          programValues(answers),
                          {},
                          {},
                          {}};
        auto stored = store::saveRun(m_conn, run);
        EXPECT_TRUE(stored.ok() && stored.value());
        auto runs = store::loadRuns(m_conn, kod);
        qint64 last = 0;
        for (const store::RunRow &r : *runs)
            last = std::max(last, r.rowNo);
        return last;
    }

    // Every stored run and row of results, to compare before and after.
    struct Snapshot {
        QVector<store::RunRow> runs;
        QVector<ScoreSet> scores;
    };
    Snapshot snapshot(const QList<qint32> &kods)
    {
        Snapshot s;
        for (qint32 kod : kods) {
            s.runs += *store::loadRuns(m_conn, kod);
            s.scores << **store::loadScores(m_conn, kod);
        }
        return s;
    }

    ScopedWorkDir m_dir;
    std::optional<ScopedServerDatabase> m_server;
    store::ConnectionPtr m_conn;
};

INSTANTIATE_TEST_SUITE_P(Backends, RescoreOnBoth, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &i) {
                             return std::string(i.param == Backend::File ? "File" : "Server");
                         });

bool sameRun(const store::RunRow &a, const store::RunRow &b)
{
    return a.rowNo == b.rowNo && a.keyVersion == b.keyVersion && a.values == b.values && a.answers == b.answers;
}

} // namespace

TEST_P(RescoreOnBoth, AChangedScaleListsExactlyTheRunsItChangesAndAppliesThemTogether)
{
    const ChangedKey changed;
    // Ivanova: a run the new item counts for, then one it does not. Petrova: the other way round. Sidorova: a run
    // stored late from a workstation's journal, finished before the one stored before it.
    const qint32 ivanova = subject(QStringLiteral("Иванова"));
    const qint32 petrova = subject(QStringLiteral("Петрова"));
    const qint32 sidorova = subject(QStringLiteral("Сидорова"));
    const qint64 ivanovaFirst = storeRun(ivanova, 1, 3, 1);
    storeRun(ivanova, 200, 4, 2);
    storeRun(petrova, 2, 5, 2);
    const qint64 petrovaLast = storeRun(petrova, 190, 6, 1);
    storeRun(sidorova, 150, 7, 2);
    const qint64 sidorovaLate = storeRun(sidorova, 20, 8, 1);
    const QList<qint32> all{ivanova, petrova, sidorova};
    const Snapshot before = snapshot(all);

    // Listed: exactly the three runs whose added item was answered 1, with scale D alone changing.
    auto listed = rescoreRuns(m_conn, kMmpi, changed.scorer(), false);
    ASSERT_TRUE(listed.ok()) << listed.error().message.toStdString();
    EXPECT_EQ(listed->runs, 6);
    std::vector<qint64> rows;
    for (const RunChange &c : listed->changes) {
        rows.push_back(c.run.rowNo);
        EXPECT_EQ(c.run.values, programValues(c.run.answers));
        EXPECT_EQ(c.now, changed.score(c.run.answers));
        for (qsizetype i = 0; i < c.now.size(); ++i) {
            SCOPED_TRACE(scoreColumn(c.now[i].first).name);
            if (c.now[i].first == Sc::MMD)
                EXPECT_GT(c.now[i].second.toDouble(), c.run.values[i].second.toDouble());
            else
                EXPECT_EQ(c.now[i].second.toDouble(), c.run.values[i].second.toDouble());
        }
        const QString line = formatChange(c);
        EXPECT_TRUE(line.contains(QStringLiteral(" MMD "))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral(" MMA "))) << line.toStdString();
    }
    EXPECT_EQ(rows, (std::vector<qint64>{ivanovaFirst, petrovaLast, sidorovaLate}));
    EXPECT_EQ(listed->keyOnly, 3);
    EXPECT_FALSE(listed->applied);

    // Nothing changed without apply.
    const Snapshot unchanged = snapshot(all);
    ASSERT_EQ(unchanged.runs.size(), before.runs.size());
    for (qsizetype i = 0; i < before.runs.size(); ++i)
        EXPECT_TRUE(sameRun(unchanged.runs[i], before.runs[i])) << "run " << before.runs[i].rowNo;
    EXPECT_EQ(unchanged.scores, before.scores);

    // Applied: the three runs carry the new values, every run the new version; the rows of results follow the run
    // stored last, which changed for Petrova and Sidorova only.
    auto applied = rescoreRuns(m_conn, kMmpi, changed.scorer(), true);
    ASSERT_TRUE(applied.ok()) << applied.error().message.toStdString();
    EXPECT_TRUE(applied->applied);
    EXPECT_EQ(applied->scoresRows, 2);
    const Snapshot after = snapshot(all);
    for (const store::RunRow &r : after.runs) {
        SCOPED_TRACE(r.rowNo);
        EXPECT_EQ(r.keyVersion, kMmpiKeyVersion + 1);
        auto stored = r.values;
        auto expected = changed.score(r.answers);
        ASSERT_EQ(stored.size(), expected.size());
        for (qsizetype i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i].second.toDouble(), expected[i].second.toDouble());
    }
    const auto scoreOf = [&](const Snapshot &s, int subjectIndex, Sc id) {
        return s.scores[subjectIndex][id].toDouble();
    };
    EXPECT_EQ(scoreOf(after, 0, Sc::MMD), scoreOf(before, 0, Sc::MMD));
    EXPECT_GT(scoreOf(after, 1, Sc::MMD), scoreOf(before, 1, Sc::MMD));
    EXPECT_GT(scoreOf(after, 2, Sc::MMD), scoreOf(before, 2, Sc::MMD));
    EXPECT_EQ(scoreOf(after, 1, Sc::MMA), scoreOf(before, 1, Sc::MMA));

    // Once applied, the same key finds nothing more to change.
    auto again = rescoreRuns(m_conn, kMmpi, changed.scorer(), false);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->changes.isEmpty());
    EXPECT_EQ(again->keyOnly, 0);
}

// Runs planted in the file as another program could leave them: each is listed with its reason and left as it is,
// and the others are rescored and applied.
class RescoreHostileRuns : public RescoreOnBoth {
protected:
    // A copy of a stored run with some of its columns set otherwise (SQL expressions over the copy); returns its
    // place.
    qint64 plantCopy(qint64 rowNo, const QString &changes)
    {
        const QStringList steps{
            QStringLiteral("CREATE TEMP TABLE Planted AS SELECT * FROM Runs WHERE RowNo = %1").arg(rowNo),
            QStringLiteral("UPDATE Planted SET RowNo = NULL, Workstation = 'посажено-' || random(), ") + changes,
            QStringLiteral("INSERT INTO Runs SELECT * FROM Planted"),
            QStringLiteral("DROP TABLE Planted"),
        };
        for (const QString &sql : steps) {
            auto done = store::exec(m_conn, sql);
            EXPECT_TRUE(done.ok()) << sql.toStdString() << ": " << done.error().message.toStdString();
        }
        auto last = store::exec(m_conn, QStringLiteral("SELECT MAX(RowNo) FROM Runs"));
        EXPECT_TRUE(last.ok() && last->next());
        return last.ok() ? last->value(0).toLongLong() : 0;
    }
};

INSTANTIATE_TEST_SUITE_P(File, RescoreHostileRuns, ::testing::Values(Backend::File),
                         [](const ::testing::TestParamInfo<Backend> &) { return std::string("File"); });

TEST_P(RescoreHostileRuns, AreListedWithTheirReasonAndTheRestIsApplied)
{
    const ChangedKey changed;
    const qint32 anna = subject(QStringLiteral("Антонова"));
    const qint32 orphan = subject(QStringLiteral("Безрядова"));
    const qint32 carla = subject(QStringLiteral("Воронова"));
    const qint64 annaRun = storeRun(anna, 1, 3, 1);
    const qint64 orphanRun = storeRun(orphan, 2, 4, 1);
    const qint64 carlaRun = storeRun(carla, 3, 5, 1);
    ASSERT_TRUE(store::exec(m_conn, QStringLiteral("DELETE FROM PsyP WHERE KoD = ?"), {orphan}).ok());
    const Snapshot before = snapshot({anna, carla});

    struct Planted {
        const char *what;
        QString changes;
        const char *reason;
    };
    // Carla's answers under a code 2^32 above Anna's: read as 32 bits it is Anna's code, and as her latest run it
    // would replace her values with Carla's.
    const std::array<Planted, 7> planted{{
        {"a code beyond 32 bits", QStringLiteral("KoD = %1").arg((qint64(1) << 32) + anna), "вне допустимых пределов"},
        {"a code stored as text", QStringLiteral("KoD = 'Антонова'"), "не является целым числом"},
        {"answers cut to 100 of 566", QStringLiteral("Answers = substr(Answers, 1, 100)"),
         "ответов 100, а вопросов в тесте 566"},
        {"a letter among the answers", QStringLiteral("Answers = 'ж' || substr(Answers, 2)"), "знак «ж»"},
        {"an answer beyond the variants", QStringLiteral("Answers = '5' || substr(Answers, 2)"),
         "ответ на вопрос 1 — 5, а вариантов ответа 2"},
        {"answers as a blob", QStringLiteral("Answers = CAST(Answers AS BLOB)"), "не текстом"},
        {"a test number that is not one", QStringLiteral("NumTst = '6a'"), "номер теста «6a»"},
    }};
    QHash<qint64, QString> expected{{orphanRun, QStringLiteral("нет строки результатов")}};
    for (const Planted &p : planted)
        expected.insert(plantCopy(carlaRun, p.changes), QString::fromUtf8(p.reason));

    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "applied" : "listed");
        auto report = rescoreRuns(m_conn, std::nullopt, changed.scorer(), apply);
        ASSERT_TRUE(report.ok()) << report.error().message.toStdString();
        EXPECT_EQ(report->applied, apply);
        std::vector<qint64> changedRows;
        for (const RunChange &c : report->changes)
            changedRows.push_back(c.run.rowNo);
        EXPECT_EQ(changedRows, (std::vector<qint64>{annaRun, carlaRun}));
        ASSERT_EQ(report->skipped.size(), expected.size());
        for (const SkippedRun &s : report->skipped) {
            SCOPED_TRACE(s.run.rowNo);
            ASSERT_TRUE(expected.contains(s.run.rowNo));
            EXPECT_TRUE(s.reason.contains(expected.value(s.run.rowNo))) << s.reason.toStdString();
            const QString line = formatSkipped(s);
            EXPECT_TRUE(line.startsWith(QStringLiteral("Прохождение № %1 ").arg(s.run.rowNo)) &&
                        line.contains(s.reason))
                << line.toStdString();
        }
        EXPECT_TRUE(formatSummary(*report).contains(QStringLiteral("которые нельзя пересчитать: 8")));
    }
    // Anna's row follows her own run; Carla's stays, her latest run being one that is not rescored; the orphan's
    // run and every planted run stay as they were.
    const Snapshot after = snapshot({anna, carla});
    const Values annaNow = changed.score(after.runs[0].answers);
    for (const auto &[id, value] : annaNow)
        EXPECT_EQ(after.scores[0][id].toDouble(), value.toDouble()) << scoreColumn(id).name;
    EXPECT_NE(after.scores[0][Sc::MMD], before.scores[0][Sc::MMD]);
    EXPECT_EQ(after.scores[1], before.scores[1]);
    auto orphanRuns = store::loadRuns(m_conn, orphan);
    ASSERT_TRUE(orphanRuns.ok() && orphanRuns->size() == 1);
    EXPECT_EQ(orphanRuns->front().values, programValues(orphanRuns->front().answers));
    auto untouched = store::exec(
        m_conn, QStringLiteral("SELECT COUNT(*) FROM Runs WHERE Workstation LIKE 'посажено-%' AND KeyVersion = ?"),
        {kMmpiKeyVersion});
    ASSERT_TRUE(untouched.ok() && untouched->next());
    EXPECT_EQ(untouched->value(0).toInt(), int(planted.size()));
}

TEST_P(RescoreOnBoth, TheProgramsOwnKeyChangesNothingAndAFailureWritesNothing)
{
    const qint32 kod = subject(QStringLiteral("Кузнецова"));
    storeRun(kod, 1, 9, 2);
    storeRun(kod, 2, 10, 1);
    auto scorer = programScorer(m_conn, std::nullopt);
    ASSERT_TRUE(scorer.ok()) << scorer.error().message.toStdString();
    auto listed = rescoreRuns(m_conn, std::nullopt, scorer.value(), false);
    ASSERT_TRUE(listed.ok()) << listed.error().message.toStdString();
    EXPECT_EQ(listed->runs, 2);
    EXPECT_TRUE(listed->changes.isEmpty());
    EXPECT_EQ(listed->keyOnly, 0);

    // A run cannot be written: nothing of the rescoring stays, neither runs nor rows of results.
    const ChangedKey changed;
    const Snapshot before = snapshot({kod});
    auto refuse = m_server ? store::exec(m_conn, QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE "
                                                                "plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$"))
                           : store::exec(m_conn, QStringLiteral("SELECT 1"));
    ASSERT_TRUE(refuse.ok());
    // The rows of results are written last: refusing them undoes the runs written before.
    auto trigger = m_server ? store::exec(m_conn, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON PsyP FOR EACH "
                                                                 "ROW EXECUTE FUNCTION refuse()"))
                            : store::exec(m_conn, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON PsyP BEGIN "
                                                                 "SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(trigger.ok()) << trigger.error().message.toStdString();
    auto failed = rescoreRuns(m_conn, kMmpi, changed.scorer(), true);
    EXPECT_FALSE(failed.ok());
    const Snapshot after = snapshot({kod});
    ASSERT_EQ(after.runs.size(), before.runs.size());
    for (qsizetype i = 0; i < before.runs.size(); ++i)
        EXPECT_TRUE(sameRun(after.runs[i], before.runs[i]));
    EXPECT_EQ(after.scores, before.scores);
}

TEST(RescoreTool, ListsWithoutWritingAndWritesWithApply)
{
    ScopedWorkDir dir;
    const QString path = dir.file(QStringLiteral("BDPsy.mdb"));
    {
        auto c = store::Connection::createFile(path);
        ASSERT_TRUE(c.ok());
        auto kod =
            store::addSubject(c.value(), {QStringLiteral("Орлова"), QStringLiteral("Вера"), QStringLiteral("Павловна"),
                                          QStringLiteral("Ж"), 1, 1, 1, QDate(2026, 9, 1)});
        ASSERT_TRUE(kod.ok());
        // A run stored with values its answers do not give under the program's key (as under an earlier key).
        const QVector<qint16> answers = mmpiAnswers(11, 1);
        Values stale = programValues(answers);
        for (auto &[id, v] : stale)
            if (id == Sc::MMF)
                v = Score::ofDouble(v.toDouble() + 0.5);
        const QDateTime at(QDate(2026, 10, 5), QTime(9, 30), QTimeZone::utc());
        ASSERT_TRUE(store::saveRun(c.value(), {0,
                                               kod.value(),
                                               kMmpi,
                                               at.addSecs(-1800),
                                               at,
                                               QStringLiteral("Класс-1"),
                                               answers,
                                               0,
                                               stale,
                                               {},
                                               {},
                                               {}})
                        .ok());
    }
    const auto tool = [&path](const QStringList &extra) {
        QProcess p;
        p.start(QStringLiteral(EVRIMO_SCORE_BIN), QStringList{QStringLiteral("--rescore")} + extra + QStringList{path});
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const auto [listedCode, listed] = tool({QStringLiteral("--test"), QStringLiteral("6")});
    EXPECT_EQ(listedCode, 0) << listed.toStdString();
    EXPECT_TRUE(listed.startsWith(QStringLiteral("Код 1 Орлова Вера Павловна; тест 6 (MMPI); ")))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Просмотрено прохождений: 1; значения меняются у 1.")))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Ничего не записано"))) << listed.toStdString();
    const auto [appliedCode, applied] = tool({QStringLiteral("--apply")});
    EXPECT_EQ(appliedCode, 0) << applied.toStdString();
    EXPECT_TRUE(applied.contains(QStringLiteral("Изменения записаны: прохождений 1, строк результатов испытуемых 1.")))
        << applied.toStdString();
    const auto [afterCode, after] = tool({});
    EXPECT_EQ(afterCode, 0);
    EXPECT_TRUE(after.startsWith(QStringLiteral("Просмотрено прохождений: 1; значения меняются у 0.")))
        << after.toStdString();
}
