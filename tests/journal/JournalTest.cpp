// The journal of finished runs: its files, the order of its entries, storing them once the database can be reached,
// and what happens to an entry that is damaged, of a newer format, for a subject who is gone, or cannot be written.
#include "journal/Journal.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "journal/Entry.h"
#include "journal/KeptRuns.h"
#include "scoring/Instruments.h"
#include "store/Runs.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using journal::Entry;
using journal::Journal;
using journal::Outcome;

namespace {

enum class Backend { File, Server };

// A fresh database with two subjects (a file, or a database on the test run's server), and an empty journal.
struct Fixture {
    explicit Fixture(Backend backend = Backend::File)
    {
        if (backend == Backend::Server) {
            server.emplace(theServer());
            EXPECT_TRUE(server->ok()) << server->error().toStdString();
        }
        auto c = server ? store::Connection::createOnServer(server->location(), {})
                        : store::Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
        EXPECT_TRUE(c.ok()) << (c.ok() ? std::string() : c.error().message.toStdString());
        if (!c.ok())
            return;
        conn = c.value();
        anna = addSubject(QStringLiteral("Смирнова"), QStringLiteral("Анна"));
        oleg = addSubject(QStringLiteral("Петров"), QStringLiteral("Олег"));
    }
    qint32 addSubject(const QString &famil, const QString &imya)
    {
        auto kod = store::addSubject(
            conn, {famil, imya, QStringLiteral("Сергеевич"), QStringLiteral("М"), 1, 1, 1, QDate(2026, 12, 13)});
        EXPECT_TRUE(kod.ok());
        return kod.ok() ? kod.value() : 0;
    }
    // A finished run of the Ehlers test (one whole value) by a subject of this database; each run made here
    // finishes a second after the one made before it.
    Entry run(qint32 kod, qint64 elMu) const
    {
        ++runsMade;
        Entry e;
        e.database = journal::databaseOf(conn);
        e.workstation = QStringLiteral("класс-1");
        e.KoD = kod;
        e.Famil = kod == anna ? QStringLiteral("Смирнова") : QStringLiteral("Петров");
        e.Imya = kod == anna ? QStringLiteral("Анна") : QStringLiteral("Олег");
        e.Otchest = QStringLiteral("Сергеевич");
        e.NumTst = 9;
        e.NamTst = QStringLiteral("Тест Элерса (МУ)");
        e.KolVopr = instrument(Tst::EhlersSuccess).items;
        e.KolVar = 2;
        e.started = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0, 125), Qt::UTC);
        e.finished = e.started.addSecs(600 + runsMade);
        e.answers = QVector<qint16>(e.KolVopr, 1);
        e.answers[1] = 2;
        e.record = {{Sc::ElMu, Score::whole(elMu)}};
        e.resultText = QStringLiteral("Мотивация к успеху: %1").arg(elMu);
        return e;
    }
    ScoreSet stored(qint32 kod) const
    {
        auto s = store::loadScores(conn, kod);
        EXPECT_TRUE(s.ok() && s->has_value());
        return s.ok() && s->has_value() ? **s : ScoreSet{};
    }
    QString write(const Entry &e) const
    {
        auto path = journal.write(e);
        EXPECT_TRUE(path.ok()) << (path.ok() ? std::string() : path.error().message.toStdString());
        return path.ok() ? path.value() : QString();
    }
    QStringList files() const
    {
        auto f = journal.files();
        EXPECT_TRUE(f.ok());
        return f.ok() ? f.value() : QStringList();
    }

    ScopedWorkDir dir;
    std::optional<ScopedServerDatabase> server;
    store::ConnectionPtr conn;
    Journal journal{dir.file(QStringLiteral("data/journal"))};
    qint32 anna = 0, oleg = 0;
    mutable int runsMade = 0;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests of storing kept runs run on a database file and on the test run's server, where a run is stored by
// other means.
class JournalOnBoth : public ::testing::TestWithParam<Backend> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, JournalOnBoth, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return std::string(info.param == Backend::File ? "File" : "Server");
                         });

TEST(Journal, EntryKeepsEveryValueWithItsPrecision)
{
    Fixture fx;
    Entry e = fx.run(fx.anna, 0);
    e.NumTst = 6;
    e.record = {{Sc::MMA, Score::whole(41)},
                {Sc::MMAc, Score::ofDouble(1.0 / 3.0)},
                {Sc::MMCa, Score::ofDouble(0.1)},
                {Sc::MMAg, Score::ofSingle(0.1f)},
                {Sc::MMAp, Score::ofSingle(std::nextafter(1.0f, 2.0f))},
                {Sc::MMAr, Score::null()}};
    e.AzL = 6;
    e.resultText = QStringLiteral("Строка 1\nСтрока «2»\t\"кавычки\"");
    const QString path = fx.write(e);
    auto back = fx.journal.read(path);
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    EXPECT_EQ(back.value(), e);
    EXPECT_EQ(back->record[3].second.kind(), Score::Kind::Single);
    EXPECT_EQ(back->started.toString(Qt::ISODateWithMs), QStringLiteral("2026-12-13T09:00:00.125Z"));

    // The runs name the subjects: the folder and its files are the user's alone.
    EXPECT_EQ(QFileInfo(fx.journal.directory()).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0177, QFileDevice::Permissions());
    EXPECT_EQ(fx.files(), QStringList{path});
}

TEST_P(JournalOnBoth, PendingRunsAreStoredOldestFirstAndLeaveTheJournal)
{
    Fixture fx(GetParam());
    // Anna's two runs of the same test: the later result must be the one that stands.
    fx.write(fx.run(fx.anna, 7));
    fx.write(fx.run(fx.oleg, 5));
    const QString last = fx.write(fx.run(fx.anna, 3));
    const QStringList files = fx.files();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.last(), last);

    const auto report = journal::storePending(fx.journal, fx.conn);
    EXPECT_FALSE(report.journalFailure || report.databaseFailure);
    EXPECT_EQ(report.count(Outcome::Kind::Stored), 3);
    EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu].toDouble(), 3);
    EXPECT_EQ(fx.stored(fx.oleg)[Sc::ElMu].toDouble(), 5);
    EXPECT_TRUE(fx.files().isEmpty());

    QSet<QString> told;
    const auto n = journal::notice(report, told);
    EXPECT_EQ(n.stored, QStringLiteral("В базу данных записаны результаты тестов, сохранённые ранее на этом "
                                       "компьютере: 3."));
    EXPECT_TRUE(n.problems.isEmpty()) << n.problems.toStdString();

    // Memory follows for the subject it holds, in the order stored.
    MdlPsy state;
    state.KoD = fx.anna;
    journal::applyStored(report, state);
    EXPECT_EQ(state.scores[Sc::ElMu], Score::whole(3));

    // Nothing is stored twice.
    EXPECT_TRUE(journal::storePending(fx.journal, fx.conn).outcomes.isEmpty());
}

// An entry that cannot be read never disappears: it is named to the user, and the runs after it are stored.
TEST_P(JournalOnBoth, AKeptRunStoredAgainAddsNoRunAndChangesNoScore)
{
    Fixture fx(GetParam());
    const Entry earlier = fx.run(fx.anna, 7);
    Entry later = fx.run(fx.anna, 3);
    later.keyVersion = 4;
    fx.write(earlier);
    fx.write(later);
    ASSERT_EQ(journal::storePending(fx.journal, fx.conn).count(Outcome::Kind::Stored), 2);
    auto runs = store::loadRuns(fx.conn, fx.anna);
    ASSERT_TRUE(runs.ok());
    ASSERT_EQ(runs->size(), 2);
    ASSERT_EQ(runs->at(0).values.size(), 1);
    EXPECT_EQ(runs->at(0).values[0].second.toDouble(), 3); // a whole number comes back from the server as a double
    EXPECT_EQ(runs->at(0).answers, later.answers);
    EXPECT_EQ(runs->at(0).keyVersion, 4);
    EXPECT_EQ(runs->at(0).workstation, QStringLiteral("класс-1"));
    EXPECT_EQ(runs->at(1).keyVersion, 1);

    // The earlier run's file came back (the program ended after the commit, before the file went): storing it again
    // adds no run and leaves the later result standing.
    fx.write(earlier);
    const auto again = journal::storePending(fx.journal, fx.conn);
    EXPECT_EQ(again.count(Outcome::Kind::Stored), 1);
    EXPECT_TRUE(fx.files().isEmpty());
    EXPECT_EQ(store::loadRuns(fx.conn, fx.anna)->size(), 2);
    EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu].toDouble(), 3);
    // Memory keeps the later result as well.
    MdlPsy state;
    state.KoD = fx.anna;
    state.scores[Sc::ElMu] = Score::whole(3);
    journal::applyStored(again, state);
    EXPECT_EQ(state.scores[Sc::ElMu], Score::whole(3));
}

// Every value reaches the run's row and the subject's row of results exactly, fractions that have no short decimal
// form and single-precision values among them, and the names, workstation and answers unchanged.
TEST_P(JournalOnBoth, AStoredRunKeepsEveryValueExactly)
{
    Fixture fx(GetParam());
    Entry e = fx.run(fx.anna, 0);
    e.NumTst = 6;
    e.workstation = QStringLiteral("Кабинет 12 'Б'; ?$1");
    e.KolVopr = instrument(Tst::Mmpi).items;
    e.answers = QVector<qint16>(e.KolVopr, 2);
    e.answers[0] = 1;
    e.answers[2] = 0;
    const std::map<Sc, Score> chosen{{Sc::MMA, Score::whole(41)},
                                     {Sc::MMAc, Score::ofDouble(1.0 / 3.0)},
                                     {Sc::MMCa, Score::ofDouble(0.1)},
                                     {Sc::MMCp, Score::ofSingle(0.1f)}, // single-precision columns
                                     {Sc::MMEt, Score::ofSingle(std::nextafter(1.0f, 2.0f))},
                                     {Sc::MMAr, Score::null()},
                                     {Sc::MMCn, Score::ofDouble(1e-300)}};
    // Every column of the test, in its order: the chosen values, the rest a plain fraction.
    e.record.clear();
    for (Sc id : scoresOfTest(Tst::Mmpi))
        e.record.append({id, chosen.contains(id) ? chosen.at(id) : Score::ofDouble(0.25)});
    fx.write(e);
    const auto report = journal::storePending(fx.journal, fx.conn);
    ASSERT_EQ(report.count(Outcome::Kind::Stored), 1)
        << (report.databaseFailure ? report.databaseFailure->message.toStdString()
                                   : report.outcomes.value(0).reason.toStdString());
    auto runs = store::loadRuns(fx.conn, fx.anna);
    ASSERT_TRUE(runs.ok()) << runs.error().message.toStdString();
    ASSERT_EQ(runs->size(), 1);
    const store::RunRow &run = runs->at(0);
    EXPECT_EQ(run.workstation, e.workstation);
    EXPECT_EQ(run.answers, e.answers);
    EXPECT_EQ(run.started, e.started);
    EXPECT_EQ(run.finished, e.finished);
    const ScoreSet stored = fx.stored(fx.anna);
    for (const auto &[id, value] : e.record) {
        SCOPED_TRACE(scoreColumn(id).name);
        const Score inRun = std::find_if(run.values.begin(), run.values.end(), [id = id](const auto &v) {
                                return v.first == id;
                            })->second;
        for (const Score &back : {inRun, stored[id]}) {
            EXPECT_EQ(back.isNull(), value.isNull());
            EXPECT_EQ(back.toDouble(), value.toDouble()); // exactly, not nearly
        }
    }
}

TEST(Journal, AnEntryWithoutAKeyVersionWasScoredWithTheFirstKeys)
{
    Fixture fx;
    Entry e = fx.run(fx.oleg, 5);
    e.keyVersion = 2;
    QByteArray text = journal::toJson(e);
    EXPECT_TRUE(text.contains("\"keyVersion\": 2"));
    EXPECT_EQ(journal::fromJson(text)->keyVersion, 2);
    text.replace("\"keyVersion\": 2", "\"other\": 0");
    auto old = journal::fromJson(text);
    ASSERT_TRUE(old.ok()) << old.error().message.toStdString();
    EXPECT_EQ(old->keyVersion, 1);
    text.replace("\"other\": 0", "\"keyVersion\": \"два\"");
    EXPECT_FALSE(journal::fromJson(text).ok());
}

TEST(Journal, UnreadableEntriesAreKeptAndReported)
{
    Fixture fx;
    const QByteArray whole = journal::toJson(fx.run(fx.oleg, 9));
    QByteArray badColumn = whole;
    badColumn.replace("\"ElMu\"", "\"NoSuchColumn\"");
    QByteArray notSingle = journal::toJson([&] {
        Entry e = fx.run(fx.oleg, 9);
        e.record = {{Sc::KeE, Score::ofSingle(0.5f)}};
        return e;
    }());
    notSingle.replace("0.5", "0.1");
    QByteArray newer = whole;
    newer.replace("\"format\": 1", "\"format\": 2");
    struct Case {
        const char *what;
        QByteArray text;
        Outcome::Kind kind; // SetAside: moved to a name never read again; Kept: left in place
    };
    const std::array<Case, 6> cases{{
        {"random bytes", QByteArray("\x01\xff\xfe garbage \x00 bytes", 20), Outcome::Kind::SetAside},
        {"cut in half", whole.left(whole.size() / 2), Outcome::Kind::SetAside},
        {"empty", QByteArray(), Outcome::Kind::SetAside},
        {"unknown column", badColumn, Outcome::Kind::SetAside},
        {"a single value that is not one", notSingle, Outcome::Kind::SetAside},
        {"a newer format", newer, Outcome::Kind::Kept},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(fx.journal.directory()).removeRecursively();
        const QString damaged = fx.write(fx.run(fx.oleg, 9));
        fx.write(fx.run(fx.anna, 4));
        {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.text);
        }
        const auto report = journal::storePending(fx.journal, fx.conn);
        EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu], Score::whole(4)) << "the run after it was not stored";
        ASSERT_EQ(report.outcomes.size(), 2);
        const Outcome &o = report.outcomes.front();
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(contents(o.file), c.text) << "the damaged file is kept as it was";
        EXPECT_EQ(o.file == damaged, c.kind == Outcome::Kind::Kept);

        QSet<QString> told;
        const auto n = journal::notice(report, told);
        EXPECT_TRUE(n.problems.contains(o.file)) << n.problems.toStdString();
        EXPECT_EQ(n.stored, QStringLiteral("В базу данных записаны результаты тестов, сохранённые ранее на этом "
                                           "компьютере: 1."));
        // Told once in a session, not at every screen that opens the database.
        const auto again = journal::storePending(fx.journal, fx.conn);
        EXPECT_TRUE(journal::notice(again, told).problems.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(o.file));
    }
}

// A copy of the program killed while writing an entry leaves its temporary file: the entry was never renamed into
// place, so it is removed the next time kept runs are stored, but never while another copy is writing into the
// same folder (it holds the folder's shared lock).
TEST(Journal, AWriteCutShortIsRemovedOnlyWhenNobodyIsWriting)
{
    Fixture fx;
    const QString kept = fx.write(fx.run(fx.anna, 4));
    const QDir dir(fx.journal.directory());
    const QString cutShort = dir.filePath(QStringLiteral("0000000002-20261214T100000000Z.run.tmp"));
    const QString notOurs = dir.filePath(QStringLiteral("notes.tmp"));
    for (const QString &path : {cutShort, notOurs}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal::toJson(fx.run(fx.oleg, 9)).left(40));
    }

    {
        const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_SH), 0);
        const auto report = journal::storePending(fx.journal, fx.conn);
        ::close(other);
        ASSERT_EQ(report.outcomes.size(), 1);
        EXPECT_EQ(report.outcomes.front().kind, Outcome::Kind::Stored);
        EXPECT_TRUE(QFileInfo::exists(cutShort)) << "removed while another copy of the program was writing";
    }
    EXPECT_FALSE(QFileInfo::exists(kept));

    const auto report = journal::storePending(fx.journal, fx.conn);
    EXPECT_TRUE(report.outcomes.isEmpty()) << "a file cut short is no entry to report";
    EXPECT_FALSE(QFileInfo::exists(cutShort));
    EXPECT_TRUE(QFileInfo::exists(notOurs)) << "only the journal's own temporary files are removed";
    EXPECT_NE(fx.stored(fx.oleg)[Sc::ElMu], Score::whole(9)) << "the run cut short was never stored";

    // The folder works on as before.
    EXPECT_TRUE(QFileInfo::exists(fx.write(fx.run(fx.oleg, 9))));
}

// A run whose subject is gone stays in the journal and is named to the user; the others are stored.
TEST_P(JournalOnBoth, RunOfASubjectWhoIsGoneIsKept)
{
    struct Case {
        const char *what;
        const char *sql;
        const char *reason;
    };
    const std::array<Case, 3> cases{{
        {"Person row deleted", "DELETE FROM Person WHERE KoD = ?", "нет"},
        {"the code now belongs to another name", "UPDATE Person SET Famil = 'Иванова' WHERE KoD = ?", "нет"},
        {"no row of results", "DELETE FROM PsyP WHERE KoD = ?", "нет строки результатов"},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx(GetParam());
        const QString gone = fx.write(fx.run(fx.oleg, 8));
        fx.write(fx.run(fx.anna, 2));
        ASSERT_TRUE(store::exec(fx.conn, QString::fromUtf8(c.sql), {fx.oleg}).ok());

        const auto report = journal::storePending(fx.journal, fx.conn);
        EXPECT_FALSE(report.databaseFailure);
        ASSERT_EQ(report.outcomes.size(), 2);
        EXPECT_EQ(report.outcomes[0].kind, Outcome::Kind::Kept);
        EXPECT_TRUE(report.outcomes[0].reason.contains(QString::fromUtf8(c.reason)))
            << report.outcomes[0].reason.toStdString();
        EXPECT_EQ(report.outcomes[1].kind, Outcome::Kind::Stored);
        EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu].toDouble(), 2);
        EXPECT_EQ(fx.files(), QStringList{gone});

        QSet<QString> told;
        const QString problems = journal::notice(report, told).problems;
        EXPECT_TRUE(problems.contains(gone)) << problems.toStdString();
        EXPECT_TRUE(problems.contains(QStringLiteral("Петров Олег Сергеевич"))) << problems.toStdString();
        EXPECT_TRUE(journal::notice(journal::storePending(fx.journal, fx.conn), told).problems.isEmpty());
    }
}

// An entry under a code outside the program's range, even with a Person row of that code and those names, would wrap
// round into Oleg's code: it is kept and reported, and Oleg's row stays as it is.
TEST(Journal, RunUnderACodeOutsideTheRangeIsKept)
{
    Fixture fx;
    Entry e = fx.run(fx.oleg, 8);
    e.KoD += qint64(1) << 32;
    ASSERT_TRUE(store::exec(fx.conn,
                            QStringLiteral("INSERT INTO Person (KoD, Famil, Imya, Otchest) VALUES (?, ?, ?, ?)"),
                            {e.KoD, e.Famil, e.Imya, e.Otchest})
                    .ok());
    const QString kept = fx.write(e);

    const auto report = journal::storePending(fx.journal, fx.conn);
    ASSERT_EQ(report.outcomes.size(), 1);
    EXPECT_EQ(report.outcomes[0].kind, Outcome::Kind::Kept);
    EXPECT_TRUE(report.outcomes[0].reason.contains(QStringLiteral("вне допустимых пределов")))
        << report.outcomes[0].reason.toStdString();
    EXPECT_EQ(fx.stored(fx.oleg)[Sc::ElMu], Score::whole(0));
    EXPECT_EQ(fx.files(), QStringList{kept});
}

TEST(Journal, RunsOfAnotherDatabaseWaitForIt)
{
    Fixture fx;
    Entry elsewhere = fx.run(fx.anna, 6);
    elsewhere.database = QStringLiteral("/elsewhere/BDPsy.mdb");
    const QString path = fx.write(elsewhere);
    const auto report = journal::storePending(fx.journal, fx.conn);
    EXPECT_TRUE(report.outcomes.isEmpty());
    EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu], Score::whole(0));
    EXPECT_EQ(fx.files(), QStringList{path});
}

// A journal that cannot be written or read is an error with its path, never an empty journal.
TEST(Journal, FolderThatCannotBeUsedIsReported)
{
    Fixture fx;
    // A plain file where the folder should be: nobody, not even the administrator, can make a folder of it.
    const QString blocked = fx.dir.file(QStringLiteral("blocked"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString &folder : QStringList{blocked, blocked + QStringLiteral("/journal")}) {
        SCOPED_TRACE(folder.toStdString());
        const Journal j(folder);
        auto written = j.write(fx.run(fx.anna, 1));
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().message.contains(folder)) << written.error().message.toStdString();
    }
    const Journal j(blocked);
    EXPECT_FALSE(j.files().ok());
    const auto report = journal::storePending(j, fx.conn);
    ASSERT_TRUE(report.journalFailure);
    QSet<QString> told;
    EXPECT_TRUE(journal::notice(report, told).problems.contains(blocked));
}

// While another connection holds the database, nothing is stored and every run waits, in its order.
TEST(Journal, RunsWaitWhileTheDatabaseIsBusy)
{
    Fixture fx;
    fx.write(fx.run(fx.anna, 5));
    fx.write(fx.run(fx.oleg, 6));
    auto other = store::Connection::openFile(fx.dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(store::exec(other.value(), QStringLiteral("BEGIN EXCLUSIVE")).ok());
    const auto report = journal::storePending(fx.journal, fx.conn);
    ASSERT_TRUE(report.databaseFailure);
    EXPECT_TRUE(report.databaseFailure->message.startsWith(QStringLiteral("База данных занята другой программой")));
    EXPECT_EQ(report.count(Outcome::Kind::Waiting), 2);
    QSet<QString> told;
    EXPECT_TRUE(journal::notice(report, told).problems.contains(QStringLiteral("(2)")));
    ASSERT_TRUE(store::exec(other.value(), QStringLiteral("ROLLBACK")).ok());

    EXPECT_EQ(journal::storePending(fx.journal, fx.conn).count(Outcome::Kind::Stored), 2);
    EXPECT_EQ(fx.stored(fx.oleg)[Sc::ElMu], Score::whole(6));
}

namespace {

// An entry for the test that the journal must refuse, as a hostile or damaged file would carry it.
struct Misfit {
    const char *what;
    std::function<void(Entry &)> change;
    const char *reason;
};

// storePending run by a child process of this test program, which the limits end where the parent cannot: its
// address space is capped and it must finish within the time limit. A link to /dev/zero read without end, or a FIFO
// opened for reading, would otherwise take the memory or hang the start. The child prints one line per outcome.
struct ChildPass {
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
};

constexpr const char *kChildDatabase = "EVRIMO_JOURNAL_CHILD_DB";
constexpr const char *kChildJournal = "EVRIMO_JOURNAL_CHILD_DIR";

ChildPass passInChild(const QString &database, const QString &journalDir)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=JournalChild.StorePending")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDatabase), database);
    env.insert(QString::fromLatin1(kChildJournal), journalDir);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([] {
        constexpr rlim_t kMemory = rlim_t(2) << 30; // the program with its libraries takes a fraction of this
        const rlimit limit{kMemory, kMemory};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    child.start();
    ChildPass pass;
    constexpr int kTimeLimitMs = 60'000; // a hang, not a slow machine: the pass itself takes well under a second
    pass.finished = child.waitForFinished(kTimeLimitMs);
    if (!pass.finished) {
        child.kill();
        child.waitForFinished();
        return pass;
    }
    pass.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("outcome\t")))
            pass.lines << line.mid(8);
    return pass;
}

} // namespace

// The child's side of passInChild; in the ordinary run of the tests it has nothing to do.
TEST(JournalChild, StorePending)
{
    const QString database = qEnvironmentVariable(kChildDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "run by the journal tests in a child process";
    auto conn = store::Connection::openFile(database);
    ASSERT_TRUE(conn.ok());
    const auto report = journal::storePending(Journal(qEnvironmentVariable(kChildJournal)), conn.value());
    QSet<QString> told;
    (void)journal::notice(report, told);
    for (const Outcome &o : report.outcomes)
        std::printf("outcome\t%d\t%s\t%s\n", int(o.kind), qUtf8Printable(QFileInfo(o.file).fileName()),
                    qUtf8Printable(o.reason));
}

// Links, devices, FIFOs, folders and oversized files planted in the journal folder under an entry's name are set
// aside with their reason, within a memory limit and a time limit; the run after them is stored.
TEST(Journal, WhatIsNotARegularFileIsSetAsideWithoutHangingOrFillingTheMemory)
{
    Fixture fx;
    const QString dir = fx.journal.directory();
    const QString bigName = fx.write(fx.run(fx.oleg, 1)); // its names become 20 million characters below
    {
        QByteArray text = contents(bigName);
        const QByteArray longName = QByteArray("\"") + QByteArray(20'000'000, 'x') + QByteArray("\"");
        text.replace(QByteArray("\"Петров\""), longName);
        QFile f(bigName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }
    struct Planted {
        const char *name;
        std::function<bool(const QByteArray &path)> make;
        const char *reason;
    };
    const std::array<Planted, 5> planted{{
        {"0000000002-link-to-zero.run", [](const QByteArray &p) { return ::symlink("/dev/zero", p.constData()) == 0; },
         "ссылка"},
        {"0000000003-fifo.run", [](const QByteArray &p) { return ::mkfifo(p.constData(), 0600) == 0; },
         "не обычный файл"},
        {"0000000004-folder.run", [](const QByteArray &p) { return ::mkdir(p.constData(), 0700) == 0; },
         "не обычный файл"},
        {"0000000005-link-to-fifo.run",
         [&dir](const QByteArray &p) {
             return ::symlink(QFile::encodeName(dir + QStringLiteral("/0000000003-fifo.run")).constData(),
                              p.constData()) == 0;
         },
         "ссылка"},
        {"0000000006-sparse.run",
         [](const QByteArray &p) {
             QFile f(QFile::decodeName(p));
             return f.open(QIODevice::WriteOnly) && f.resize(journal::kMostEntryBytes + 1);
         },
         "больше 1 МиБ"},
    }};
    for (const Planted &p : planted)
        ASSERT_TRUE(p.make(QFile::encodeName(dir + u'/' + QString::fromLatin1(p.name)))) << p.name;
    const QString last = fx.write(fx.run(fx.anna, 4));
    ASSERT_EQ(fx.files().size(), 7);

    const ChildPass pass = passInChild(fx.dir.file(QStringLiteral("BDPsy.mdb")), dir);
    ASSERT_TRUE(pass.finished) << "the pass did not end within the time limit";
    ASSERT_EQ(pass.exitCode, 0) << "the pass failed or ran out of memory";
    ASSERT_EQ(pass.lines.size(), 7) << pass.lines.join(u'\n').toStdString();
    const QString setAside = QString::number(int(Outcome::Kind::SetAside));
    EXPECT_TRUE(pass.lines[0].startsWith(setAside + u'\t' + QFileInfo(bigName).fileName() + QStringLiteral(".bad")));
    EXPECT_TRUE(pass.lines[0].contains(QStringLiteral("больше 1 МиБ"))) << pass.lines[0].toStdString();
    for (std::size_t i = 0; i < planted.size(); ++i) {
        const QString line = pass.lines[qsizetype(i) + 1];
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(setAside + u'\t' + QString::fromLatin1(planted[i].name) + QStringLiteral(".bad")));
        EXPECT_TRUE(line.contains(QString::fromUtf8(planted[i].reason)));
        // Moved by its name, not copied: a link stays a link, a FIFO a FIFO.
        const QFileInfo aside(dir + u'/' + QString::fromLatin1(planted[i].name) + QStringLiteral(".bad"));
        EXPECT_TRUE(aside.exists() || aside.isSymLink());
    }
    EXPECT_TRUE(
        pass.lines[6].startsWith(QString::number(int(Outcome::Kind::Stored)) + u'\t' + QFileInfo(last).fileName()));
    EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu], Score::whole(4));
    EXPECT_TRUE(fx.files().isEmpty());
}

// An entry is checked against the descriptor of its test before anything is stored: refused with its reason, set
// aside and named; the subject's row and the runs stay as they are, and the run after it is stored.
TEST(Journal, AnEntryThatDoesNotFitItsTestIsRefused)
{
    const auto columnsOf = [](Tst test, Score value) {
        QVector<std::pair<Sc, Score>> record;
        for (Sc id : scoresOfTest(test))
            record.append({id, value});
        return record;
    };
    const auto asTest = [](Entry &e, Tst test, int answers) {
        e.NumTst = numTstOf(test);
        e.KolVopr = answers;
        e.KolVar = instrument(test).variants;
        e.answers = QVector<qint16>(answers, 1);
    };
    const std::array<Misfit, 7> cases{{
        {"test 99", [](Entry &e) { e.NumTst = 99; }, "теста с номером 99 нет"},
        {"test 1 carrying MMPI values",
         [&](Entry &e) {
             asTest(e, Tst::Keirsey, 70);
             e.record = columnsOf(Tst::Mmpi, Score::ofDouble(0.42));
         },
         "столбцы результата (MMA"},
        {"-1e308 as Keirsey values",
         [&](Entry &e) {
             asTest(e, Tst::Keirsey, 70);
             e.record = columnsOf(Tst::Keirsey, Score::ofDouble(-1e308));
         },
         "значение KeE = -1e+308"},
        {"3 answers for a 3-item test declared as test 1",
         [&](Entry &e) {
             asTest(e, Tst::Keirsey, 3);
             e.record = columnsOf(Tst::Keirsey, Score::ofDouble(0.5));
         },
         "ответов 3, а вопросов в тесте 70"},
        {"MMPI answers cut to 100 of 566",
         [&](Entry &e) {
             asTest(e, Tst::Mmpi, 100);
             e.record = columnsOf(Tst::Mmpi, Score::ofDouble(0.11));
         },
         "ответов 100, а вопросов в тесте 566"},
        {"an answer beyond the test's variants", [](Entry &e) { e.answers[7] = 5; },
         "ответ на вопрос 8 — 5, а вариантов ответа 2"},
        {"more variants than any test has", [](Entry &e) { e.KolVar = 9; }, "вариантов ответа 9"},
    }};
    for (const Misfit &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        const ScoreSet before = fx.stored(fx.oleg);
        Entry e = fx.run(fx.oleg, 8);
        c.change(e);
        const QString refused = fx.write(e);
        fx.write(fx.run(fx.anna, 2));

        const auto report = journal::storePending(fx.journal, fx.conn);
        ASSERT_EQ(report.outcomes.size(), 2);
        const Outcome &o = report.outcomes[0];
        EXPECT_EQ(o.kind, Outcome::Kind::SetAside);
        EXPECT_TRUE(o.reason.contains(QString::fromUtf8(c.reason))) << o.reason.toStdString();
        EXPECT_EQ(o.file, refused + QStringLiteral(".bad"));
        EXPECT_EQ(report.outcomes[1].kind, Outcome::Kind::Stored);
        EXPECT_EQ(fx.stored(fx.anna)[Sc::ElMu], Score::whole(2));
        const ScoreSet after = fx.stored(fx.oleg);
        for (const ScoreColumn &col : scoreColumns())
            EXPECT_EQ(after[col.id], before[col.id]) << col.name;
        EXPECT_TRUE(store::loadRuns(fx.conn, fx.oleg)->isEmpty());
        QSet<QString> told;
        const QString problems = journal::notice(report, told).problems;
        EXPECT_TRUE(problems.contains(o.reason) && problems.contains(o.file)) << problems.toStdString();
    }
}

// Many kept runs, one of them with a very long name: the message gives their count, the first few with the names
// cut for display, and the file that holds the whole list.
TEST(Journal, TheMessageAboutKeptRunsStaysSmall)
{
    Fixture fx;
    constexpr int kKept = 12;
    QStringList kept;
    for (int i = 0; i < kKept; ++i) {
        Entry e = fx.run(fx.oleg, 1);
        e.Famil = i == 0 ? QString(300'000, u'Щ') : QStringLiteral("Ушедший-%1").arg(i);
        kept << fx.write(e);
    }
    const auto report = journal::storePending(fx.journal, fx.conn);
    ASSERT_EQ(report.count(Outcome::Kind::Kept), kKept);

    QSet<QString> told;
    const QString list = journal::problemListFile(fx.journal);
    const auto n = journal::notice(report, told, {}, list);
    EXPECT_TRUE(n.problems.startsWith(QStringLiteral("Сообщений о результатах тестов, сохранённых на этом "
                                                     "компьютере: 12. Первые 5:\n\n")))
        << n.problems.left(300).toStdString();
    EXPECT_LT(n.problems.size(), 3000) << n.problems.left(300).toStdString();
    EXPECT_TRUE(n.problems.contains(QString(journal::kShownNameLength, u'Щ') + QStringLiteral("…")));
    EXPECT_TRUE(n.problems.endsWith(QStringLiteral("Весь список сохранён в файле:\n") + list));
    EXPECT_TRUE(n.problems.contains(kept[4]));
    EXPECT_FALSE(n.problems.contains(kept[5]));
    const QString whole = QString::fromUtf8(contents(list));
    for (const QString &file : kept)
        EXPECT_TRUE(whole.contains(file)) << file.toStdString();
    EXPECT_EQ(n.allProblems.size(), kKept);
    // The list is no entry of the journal.
    EXPECT_EQ(fx.files(), kept);
}
