// The store: round trips of scores, natural order, the subject's two rows together, and every failure
// giving one clear message with nothing stored lost. The tests of StoreOnBoth run on a database file and on a
// database of the test run's PostgreSQL server.
#include "store/Store.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "store/Ank.h"
#include "store/Catalogue.h"
#include "store/Export.h"
#include "store/Libpq.h"
#include "store/PersonWalk.h"
#include "store/Questions.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Session.h"
#include "store/SqliteNative.h"
#include "store/Subjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

using namespace store;

namespace {

ConnectionPtr freshDb(const ScopedWorkDir &dir, const QString &name = QStringLiteral("BDPsy.mdb"))
{
    auto conn = Connection::createFile(dir.file(name));
    EXPECT_TRUE(conn.ok()) << (conn.ok() ? "" : conn.error().message.toStdString());
    return conn.ok() ? conn.value() : nullptr;
}

NewSubject subject(const QString &famil)
{
    return {famil, QStringLiteral("Иван"), QStringLiteral("Петрович"), QStringLiteral("М"), 9, 6,
            6,     QDate(2026, 12, 13)};
}

void run(const ConnectionPtr &c, const QString &sql)
{
    auto r = exec(c, sql);
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
}

qint64 count(const ConnectionPtr &c, const QString &table)
{
    auto r = exec(c, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    if (!r || !r->next())
        return -1;
    return r->value(0).toLongLong();
}

enum class Backend { File, Server };

// One test body on both backends. A server case fails (never skips) when the test server is not running.
class StoreOnBoth : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (!server())
            return;
        QString why;
        const auto s = testServer(&why);
        ASSERT_TRUE(s) << why.toStdString();
        m_db.emplace(*s);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
    }

    bool server() const { return GetParam() == Backend::Server; }

    // A new database of the current schema.
    ConnectionPtr fresh()
    {
        auto conn = server() ? Connection::createOnServer(m_db->location(), {})
                             : Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        EXPECT_TRUE(conn.ok()) << (conn.ok() ? "" : conn.error().message.toStdString());
        return conn.ok() ? conn.value() : nullptr;
    }

    // The same database opened again, as a screen opens it.
    Result<ConnectionPtr> reopen() const
    {
        return server() ? Connection::openServer(m_db->location(), {})
                        : Connection::openFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
    }

    // What a message names the database by.
    QString where() const
    {
        return server() ? m_db->location().display()
                        : QFileInfo(m_dir.file(QStringLiteral("BDPsy.mdb"))).absoluteFilePath();
    }

    QString pick(const char *file, const char *onServer) const { return QString::fromUtf8(server() ? onServer : file); }

    // Every write of `event` (INSERT or UPDATE) into `table` fails from now on.
    void refuseWrites(const ConnectionPtr &c, const char *event, const char *table) const
    {
        if (!server()) {
            run(c, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(QLatin1String(event), QLatin1String(table)));
            return;
        }
        run(c, QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'refused'; END$$"));
        run(c, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION refuse()")
                   .arg(QLatin1String(event), QLatin1String(table)));
    }

    ScopedWorkDir m_dir;
    std::optional<ScopedServerDatabase> m_db;
};

INSTANTIATE_TEST_SUITE_P(Backends, StoreOnBoth, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &i) {
                             return std::string(i.param == Backend::File ? "File" : "Server");
                         });

} // namespace

TEST(Store, NewDatabaseIsPrivateAndVersioned)
{
    ScopedWorkDir dir;
    auto c = freshDb(dir);
    ASSERT_TRUE(c);
    const auto perms = QFileInfo(dir.file(QStringLiteral("BDPsy.mdb"))).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadGroup));
    EXPECT_FALSE(perms.testFlag(QFileDevice::ReadOther));
    auto again = Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
    EXPECT_FALSE(again.ok());
    c.reset();
    EXPECT_TRUE(Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb"))).ok());
}

TEST_P(StoreOnBoth, ScoresRoundTripInTheirOwnPrecision)
{
    auto c = fresh();
    auto kod = addSubject(c, subject(QStringLiteral("Иванов")));
    ASSERT_TRUE(kod.ok());
    const QVector<std::pair<Sc, Score>> values{{Sc::SPS, Score::ofDouble(0.58)},
                                               {Sc::SpL, Score::ofSingle(0.27f)},
                                               {Sc::AzE, Score::whole(0)},
                                               {Sc::AzN, Score::ofDouble(1.0 / 3)}};
    ASSERT_TRUE(saveTestScores(c, kod.value(), values).ok());
    run(c, QStringLiteral("UPDATE PsyP SET Meh = NULL"));

    auto loaded = loadScores(c, kod.value());
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(loaded->has_value());
    const ScoreSet &s = **loaded;
    // The server's score columns are typed: a whole number comes back as a double of the same value.
    for (const auto &[id, v] : values)
        EXPECT_EQ(s[id], server() && v.kind() == Score::Kind::Whole ? Score::ofDouble(v.toDouble()) : v)
            << scoreColumn(id).name;
    EXPECT_EQ(s[Sc::SpL].kind(), Score::Kind::Single);
    EXPECT_EQ(s[Sc::KeE].kind(), server() ? Score::Kind::Double : Score::Kind::Whole);
    EXPECT_EQ(s[Sc::KeE].toDouble(), 0.0);
    EXPECT_TRUE(s[Sc::Meh].isNull());
    EXPECT_FALSE(s.isTaken(Tst::Mehrabian32));
}

TEST_P(StoreOnBoth, SubjectGetsBothRowsWithTheSameCode)
{
    auto c = fresh();
    auto a = addSubject(c, subject(QStringLiteral("  Иванов ")));
    auto b = addSubject(c, subject(QStringLiteral("  Иванов ")));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a.value(), b.value());
    auto rs = personRows(c);
    ASSERT_TRUE(rs.ok());
    EXPECT_EQ(rs.value()->field(QStringLiteral("famil")).toString(), QStringLiteral("  Иванов "));
    EXPECT_EQ(rs.value()->field(QStringLiteral("CURDATE")).toString(), QStringLiteral("2026-12-13"));
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), 2);
}

TEST_P(StoreOnBoth, PersonWithoutScoresRowIsNeverStored)
{
    auto c = fresh();
    ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Первый"))).ok());
    // The second row's insert fails: the Person row of the same press must go too.
    refuseWrites(c, "INSERT", "PsyP");
    auto failed = addSubject(c, subject(QStringLiteral("Второй")));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(count(c, QStringLiteral("Person")), 1);
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), 1);
}

TEST_P(StoreOnBoth, NaturalOrderHoldsAfterUpdates)
{
    auto c = fresh();
    for (int i = 1; i <= 5; ++i)
        run(c, QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (%1, 'r%1', 0)").arg(i));
    // Rewrite the rows in reverse; an engine that returns rows by last change would now reverse them.
    for (int i = 5; i >= 1; --i)
        run(c, QStringLiteral("UPDATE Ank SET KolR = KolR + 1, Resp = Resp || 'x' WHERE Resp = 'r%1'").arg(i));
    run(c, pick("VACUUM", "VACUUM FULL"));
    auto rs = ankRows(c);
    ASSERT_TRUE(rs.ok());
    int expected = 1;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        EXPECT_EQ(r.field(QStringLiteral("Num")).toInt(), expected++);
    EXPECT_EQ(expected, 6);
}

TEST_P(StoreOnBoth, TheProgramsQueriesOrderTheirRowsThemselves)
{
    // SQLite returns the rows of a query without ORDER BY backwards under a pragma, and the server in the order
    // they lie on disk, which rewriting them from the last to the first reverses: only a query that orders its
    // rows itself gives them in the order they were entered.
    struct Case {
        const char *table;
        std::function<Result<RecordsetPtr>(const ConnectionPtr &)> query;
        const char *column;
        QStringList expected;
    };
    const Case cases[] = {
        {"Person", personRows, "Famil", {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}},
        {"PerPsyTst", catalogueRows, "NumTst", {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}},
        {"Psy",
         [](const ConnectionPtr &c) { return questionRows(c, 6); },
         "Sent",
         {QStringLiteral("q1"), QStringLiteral("q2a"), QStringLiteral("q2b"), QStringLiteral("q3")}},
        {"Ank", ankRows, "Resp", {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}},
    };
    auto c = fresh();
    for (const char *famil : {"a1", "a2", "a3"})
        ASSERT_TRUE(addSubject(c, subject(QString::fromLatin1(famil))).ok());
    for (int numTst : {3, 1, 2})
        ASSERT_TRUE(insertCatalogueRow(c, numTst, QStringLiteral("Тест"), 1, 2).ok());
    const std::pair<int, const char *> questions[] = {{3, "q3"}, {2, "q2a"}, {1, "q1"}, {2, "q2b"}};
    for (auto [numVopr, sent] : questions) {
        ASSERT_TRUE(insertQuestion(c, {7, numVopr, QStringLiteral("other test"), {}, {}}).ok());
        ASSERT_TRUE(insertQuestion(c, {6, numVopr, QString::fromLatin1(sent), {}, {}}).ok());
    }
    for (const char *resp : {"r1", "r2", "r3"})
        ASSERT_TRUE(insertAnkRow(c, 0, QString::fromLatin1(resp), 0).ok());
    if (server()) {
        for (const char *table : {"Person", "PerPsyTst", "Psy", "Ank"}) {
            const QString t = QString::fromLatin1(table);
            const QString key = orderColumn(t);
            for (int row = 8; row >= 1; --row)
                run(c, QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = %3").arg(t, key).arg(row));
        }
        auto unordered = exec(c, QStringLiteral("SELECT Resp FROM Ank"));
        ASSERT_TRUE(unordered && unordered->next());
        EXPECT_EQ(unordered->value(0).toString(), QStringLiteral("r3")) << "the rows were not reordered on disk";
    } else {
        run(c, QStringLiteral("PRAGMA reverse_unordered_selects = ON"));
    }

    for (const Case &k : cases) {
        auto rs = k.query(c);
        ASSERT_TRUE(rs.ok()) << k.table << ": " << rs.error().message.toStdString();
        QStringList got;
        for (auto &r = *rs.value(); !r.eof(); r.moveNext())
            got << r.field(QString::fromLatin1(k.column)).toString();
        EXPECT_EQ(got, k.expected) << k.table << ": " << got.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_P(StoreOnBoth, RecordsetKeepsItsConnection)
{
    auto c = fresh();
    ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Один"))).ok());
    ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Два"))).ok());
    auto rs = personRows(c);
    ASSERT_TRUE(rs.ok());
    c.reset(); // the screen's handle is cleared
    int rows = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_P(StoreOnBoth, ScoresRowIsAddedOnlyWhenMissing)
{
    auto c = fresh();
    run(c, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES ('a', 'b', 'c')"));
    auto none = loadScores(c, 1);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(ensureScoresRow(c, 1).value());
    EXPECT_FALSE(ensureScoresRow(c, 1).value());
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), 1);
}

TEST_P(StoreOnBoth, SavingWithoutScoresRowIsAnError)
{
    auto c = fresh();
    auto r = saveTestScores(c, 42, {{Sc::Meh, Score::ofDouble(0.5)}});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("42")));
}

namespace {
struct BadFile {
    const char *what;
    std::function<void(const QString &path)> make;
    const char *messageStart;
};
} // namespace

TEST(Store, BadFilesGiveOneMessageAndAreLeftAlone)
{
    const BadFile cases[] = {
        {"empty",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
         },
         "Файл не является базой данных Эвримо"},
        {"random bytes",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             QByteArray junk(8192, '\0');
             for (int i = 0; i < junk.size(); ++i)
                 junk[i] = char((i * 7919 + 13) % 251);
             f.write(junk);
         },
         "Файл базы данных повреждён"},
        {"another program's database",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             auto q = exec(c.value(), QStringLiteral("DROP TABLE Ank"));
             ASSERT_TRUE(q.ok());
         },
         "В базе данных нет таблицы Ank"},
        {"newer version",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             auto q = exec(c.value(), QStringLiteral("UPDATE EvrimoSchema SET Version = 99"));
             ASSERT_TRUE(q.ok());
         },
         "База данных создана более новой версией программы"},
        // A version that is no whole number of the program's is refused as it stands, never cut to one it knows.
        {"version beyond 32 bits",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             ASSERT_TRUE(exec(c.value(), QStringLiteral("UPDATE EvrimoSchema SET Version = 4294967298")).ok());
         },
         "Неизвестная версия базы данных (4294967298)"},
        {"fractional version",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             ASSERT_TRUE(exec(c.value(), QStringLiteral("UPDATE EvrimoSchema SET Version = 2.4")).ok());
         },
         "Неизвестная версия базы данных (2.4)"},
        {"version as text",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             ASSERT_TRUE(exec(c.value(), QStringLiteral("UPDATE EvrimoSchema SET Version = '2 (две)'")).ok());
         },
         "Неизвестная версия базы данных (2 (две))"},
        {"missing column",
         [](const QString &p) {
             auto c = Connection::createFile(p);
             auto q = exec(c.value(), QStringLiteral("ALTER TABLE Psy DROP COLUMN Bal7"));
             ASSERT_TRUE(q.ok());
         },
         "В таблице Psy базы данных нет столбца Bal7"},
    };
    for (const auto &c : cases) {
        ScopedWorkDir dir;
        const QString path = dir.file(QStringLiteral("BDPsy.mdb"));
        c.make(path);
        QFile before(path);
        before.open(QIODevice::ReadOnly);
        const QByteArray content = before.readAll();
        before.close();

        auto r = Connection::openFile(path);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.error().message.startsWith(QString::fromUtf8(c.messageStart)))
            << c.what << ": " << r.error().message.toStdString();
        QFile after(path);
        after.open(QIODevice::ReadOnly);
        EXPECT_EQ(after.readAll(), content) << c.what;
    }
}

namespace {

int storedVersion(const ConnectionPtr &c)
{
    auto r = exec(c, QStringLiteral("SELECT Version FROM EvrimoSchema"));
    return r && r->next() ? r->value(0).toInt() : -1;
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_P(StoreOnBoth, NewDatabaseIsAtTheLastStepAndOpensUnchanged)
{
    const QString path = m_dir.file(QStringLiteral("BDPsy.mdb"));
    {
        auto c = fresh();
        ASSERT_TRUE(c);
        EXPECT_EQ(storedVersion(c), int(schemaSteps().size()));
        ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Старый"))).ok());
    }
    const QByteArray before = fileContent(path);
    {
        auto c = reopen();
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        EXPECT_EQ(storedVersion(c.value()), kSchemaVersion);
        EXPECT_EQ(count(c.value(), QStringLiteral("Person")), 1);
        EXPECT_EQ(c.value()->dialect(), server() ? Dialect::PostgreSQL : Dialect::SQLite);
    }
    if (!server()) {
        EXPECT_EQ(fileContent(path), before);
    }
}

TEST_P(StoreOnBoth, AnOlderDatabaseGetsTheLaterStepsInOrder)
{
    ASSERT_TRUE(addSubject(fresh(), subject(QStringLiteral("Прежний"))).ok());

    // Two later steps, the second relying on the first; the first with a text for each dialect.
    SchemaSteps steps = schemaSteps();
    steps << SchemaStep{{QStringLiteral("CREATE TABLE Note (RowNo INTEGER PRIMARY KEY AUTOINCREMENT, KoD INTEGER)"),
                         QStringLiteral("CREATE TABLE Note (RowNo INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY "
                                        "KEY, KoD INTEGER)")},
                        QStringLiteral("ALTER TABLE Note ADD COLUMN Text TEXT")};
    steps << SchemaStep{QStringLiteral("INSERT INTO Note (KoD, Text) SELECT KoD, Famil FROM Person")};

    // A step that fails leaves the database as it was: no step of the run stays, the version neither.
    SchemaSteps failing = steps;
    failing << SchemaStep{QStringLiteral("INSERT INTO Missing (KoD) VALUES (1)")};
    {
        auto c = reopen();
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        EXPECT_FALSE(prepareSchema(c.value(), failing).ok());
        EXPECT_EQ(storedVersion(c.value()), kSchemaVersion);
        EXPECT_FALSE(exec(c.value(), QStringLiteral("SELECT * FROM Note")).ok());
    }
    {
        auto c = reopen();
        ASSERT_TRUE(c.ok());
        auto prepared = prepareSchema(c.value(), steps);
        ASSERT_TRUE(prepared.ok()) << prepared.error().message.toStdString();
        EXPECT_EQ(storedVersion(c.value()), kSchemaVersion + 2);
        auto notes = exec(c.value(), QStringLiteral("SELECT KoD, Text FROM Note"));
        ASSERT_TRUE(notes.ok() && notes->next());
        EXPECT_EQ(notes->value(1).toString(), QStringLiteral("Прежний"));
        EXPECT_FALSE(notes->next());
        notes->finish();
        // Brought up already: the steps do not run again.
        ASSERT_TRUE(prepareSchema(c.value(), steps).ok());
        EXPECT_EQ(count(c.value(), QStringLiteral("Note")), 1);
        EXPECT_EQ(count(c.value(), QStringLiteral("Person")), 1);
    }
    // This program does not know the two steps: the database is now too new for it.
    auto refused = reopen();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              QStringLiteral("База данных создана более новой версией программы (версия %1, эта программа знает "
                             "версию %2). Обновите программу.\n")
                      .arg(kSchemaVersion + 2)
                      .arg(kSchemaVersion) +
                  where());
}

TEST(Store, MissingFileNamesThePathAndCreatesNothing)
{
    ScopedWorkDir dir;
    MdlPsy state;
    Session session;
    session.loadDbSettings();
    auto r = session.open(state);
    ASSERT_FALSE(r.ok());
    const QString full = QDir::current().absoluteFilePath(QStringLiteral("BDPsy.mdb"));
    EXPECT_EQ(r.error().message, QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!\n") + full);
    EXPECT_FALSE(QFileInfo::exists(full));
    EXPECT_FALSE(session.conn());
}

TEST(Store, LockedDatabaseFailsWithMessageAndKeepsData)
{
    ScopedWorkDir dir;
    auto writer = freshDb(dir);
    ASSERT_TRUE(addSubject(writer, subject(QStringLiteral("Хранимый"))).ok());
    auto other = Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb")));
    ASSERT_TRUE(other.ok());
    auto lock = Transaction::begin(other.value()); // another program holds the write lock
    ASSERT_TRUE(lock.ok());

    auto r = addSubject(writer, subject(QStringLiteral("Новый")));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("База данных занята другой программой")))
        << r.error().message.toStdString();
    lock.value().reset(); // released: the user tries again
    EXPECT_TRUE(addSubject(writer, subject(QStringLiteral("Новый"))).ok());
    EXPECT_EQ(count(writer, QStringLiteral("Person")), 2);
}

TEST_P(StoreOnBoth, FailedWriteKeepsTheStoredValues)
{
    auto c = fresh();
    auto kod = addSubject(c, subject(QStringLiteral("Сидоров")));
    ASSERT_TRUE(
        saveTestScores(c, kod.value(), {{Sc::AzE, Score::ofDouble(0.25)}, {Sc::AzN, Score::ofDouble(0.5)}}).ok());
    refuseWrites(c, "UPDATE", "PsyP");
    auto r = saveTestScores(c, kod.value(), {{Sc::AzE, Score::ofDouble(0.75)}, {Sc::AzN, Score::ofDouble(0.1)}});
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().message.isEmpty());
    auto s = loadScores(c, kod.value());
    EXPECT_EQ((**s)[Sc::AzE], Score::ofDouble(0.25));
    EXPECT_EQ((**s)[Sc::AzN], Score::ofDouble(0.5));
}

TEST(Store, FullDiskRefusesTheWriteAndKeepsWhatWasStored)
{
    ScopedWorkDir dir;
    auto c = freshDb(dir);
    ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Первый"))).ok());
    const qint64 pages = [&] {
        auto r = exec(c, QStringLiteral("PRAGMA page_count"));
        return r && r->next() ? r->value(0).toLongLong() : 0;
    }();
    // No page may be added any more: the disk is full as far as this connection can tell.
    run(c, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    const QString huge(200000, QLatin1Char('x'));
    auto r = addSubject(c, subject(huge));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("Нет места для записи в базу данных")))
        << r.error().message.toStdString();
    EXPECT_EQ(count(c, QStringLiteral("Person")), 1);
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), 1);
    auto check = exec(c, QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check && check->next());
    EXPECT_EQ(check->value(0).toString(), QStringLiteral("ok"));
}

TEST_P(StoreOnBoth, OddNamesAreStoredExactlyAsTyped)
{
    auto c = fresh();
    const QString names[] = {
        QStringLiteral("О'Коннор"),
        QStringLiteral("Robert'); DROP TABLE Person;--"),
        QStringLiteral("\"quoted\"; SELECT * FROM PsyP"),
        QString(10000, QChar(0x0416)),
        QStringLiteral("tab\there\nnewline\x01"),
        QStringLiteral("Смайл 😀 🧠"),
        QStringLiteral("   "),
        QStringLiteral("%_*?\\"),
    };
    QVector<qint32> codes;
    for (const QString &n : names) {
        auto k = addSubject(c, subject(n));
        ASSERT_TRUE(k.ok()) << k.error().message.toStdString();
        codes << k.value();
    }
    auto rs = personRows(c);
    ASSERT_TRUE(rs.ok());
    int i = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext(), ++i) {
        ASSERT_LT(i, int(std::size(names)));
        EXPECT_EQ(r.field(QStringLiteral("Famil")).toString(), names[i]);
        EXPECT_EQ(r.field(QStringLiteral("KoD")).toInt(), codes[i]);
    }
    EXPECT_EQ(i, int(std::size(names)));
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), qint64(std::size(names)));
}

// The walk over names reads through the database's own library; it must see exactly what the driver sees.
TEST_P(StoreOnBoth, TheWalkOverNamesSeesWhatTheDriverSees)
{
    auto c = fresh();
    for (const QString &n : {QStringLiteral("О'Коннор"), QStringLiteral("Смайл 😀 🧠"), QStringLiteral("   "),
                             QString(3000, QChar(0x0416)), QStringLiteral("tab\there\nnewline")})
        ASSERT_TRUE(addSubject(c, subject(n)).ok());
    run(c, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES (NULL, '', NULL)"));
    if (!server()) // codes outside the range only the file's integers can hold
        run(c, QStringLiteral("INSERT INTO Person (KoD, Famil, Imya, Otchest) VALUES (4294967301, 12, 3.5, 'Ом'), "
                              "(-5, 'Ра', 'Ян', 'Ли')"));
    struct Row {
        QVariant kod;
        QString famil, imya, otchest;
    };
    std::vector<Row> walked;
    auto done = walkPersonNames(c, [&walked](const PersonNames &p) {
        walked.push_back({p.kod, p.famil.toString(), p.imya.toString(), p.otchest.toString()});
    });
    ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    auto rs = personRows(c);
    ASSERT_TRUE(rs.ok());
    size_t i = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext(), ++i) {
        ASSERT_LT(i, walked.size());
        const QVariant kod = r.field(QStringLiteral("KoD"));
        EXPECT_EQ(walked[i].kod, kod) << i;
        EXPECT_EQ(walked[i].kod.isNull(), kod.isNull()) << i;
        const auto a = readKod(walked[i].kod), b = readKod(kod);
        EXPECT_EQ(a.ok(), b.ok()) << i;
        EXPECT_EQ(a.ok() ? QString::number(a.value()) : a.error().message,
                  b.ok() ? QString::number(b.value()) : b.error().message);
        EXPECT_EQ(walked[i].famil, r.field(QStringLiteral("Famil")).toString()) << i;
        EXPECT_EQ(walked[i].imya, r.field(QStringLiteral("Imya")).toString()) << i;
        EXPECT_EQ(walked[i].otchest, r.field(QStringLiteral("Otchest")).toString()) << i;
    }
    EXPECT_EQ(i, walked.size());
    EXPECT_EQ(walked.size(), server() ? 6U : 8U);

    // A failure is worded as every other failure of the store.
    run(c, QStringLiteral("DROP TABLE Person"));
    const auto failed = walkPersonNames(c, [](const PersonNames &) { ADD_FAILURE() << "a row of a dropped table"; });
    ASSERT_FALSE(failed.ok());
    const auto viaDriver = personRows(c);
    ASSERT_FALSE(viaDriver.ok());
    EXPECT_EQ(failed.error().message.section(QLatin1Char(':'), 0, 0),
              viaDriver.error().message.section(QLatin1Char(':'), 0, 0));
}

// A client library that fails the check at first use (here: the adapter told that it is not the copy the driver
// calls) is never called; the walk goes through the driver and sees the same rows.
TEST_P(StoreOnBoth, TheWalkTakesTheDriverWhenTheLibraryIsForeign)
{
    auto c = fresh();
    for (const QString &n : {QStringLiteral("Ёлкина"), QStringLiteral("Смайл 😀"), QStringLiteral("")})
        ASSERT_TRUE(addSubject(c, subject(n)).ok());
    run(c, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES (NULL, 'Ян', NULL)"));
    const char *rows = "Select * from Person ORDER BY KoD";
    const auto ignore = [](const PersonNames &) { ADD_FAILURE() << "a row read past the check"; };
    if (server()) {
        EXPECT_FALSE(libpq::walkPersonNames(c, rows, false, ignore));
        EXPECT_TRUE(libpq::walkPersonNames(c, rows, true, [](const PersonNames &) {}));
    } else {
        EXPECT_FALSE(sqlite::walkPersonNames(c, rows, sqlite::Library::Foreign, ignore));
        EXPECT_FALSE(sqlite::walkPersonNames(c, rows, sqlite::Library::Missing, ignore));
        EXPECT_TRUE(sqlite::walkPersonNames(c, rows, sqlite::Library::Linked, [](const PersonNames &) {}));
    }
    using Row = std::tuple<QVariant, QString, QString, QString>;
    const auto walk = [&c](NativeAccess access) {
        std::vector<Row> walked;
        auto done = walkPersonNames(
            c,
            [&walked](const PersonNames &p) {
                walked.emplace_back(p.kod, p.famil.toString(), p.imya.toString(), p.otchest.toString());
            },
            access);
        EXPECT_TRUE(done.ok()) << done.error().message.toStdString();
        return walked;
    };
    const auto native = walk(NativeAccess::AsChecked);
    EXPECT_EQ(native.size(), 4U);
    EXPECT_EQ(walk(NativeAccess::DriverOnly), native);
}

TEST(Store, TruncatedFileGivesAMessageNotACrash)
{
    ScopedWorkDir dir;
    const QString path = dir.file(QStringLiteral("BDPsy.mdb"));
    {
        auto c = freshDb(dir);
        ASSERT_TRUE(addSubject(c, subject(QStringLiteral("Первый"))).ok());
        // Many copies of that row, so the file spans many pages.
        for (int i = 0; i < 11; ++i) {
            run(c, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) SELECT Famil, Imya, Otchest FROM Person"));
            run(c, QStringLiteral("INSERT INTO PsyP (KoD, KeE) SELECT KoD, KeE FROM PsyP"));
        }
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
    f.close();

    // Either opening refuses it, or the first walk over the damaged rows does, with a message each time.
    auto c = Connection::openFile(path);
    if (!c.ok()) {
        EXPECT_FALSE(c.error().message.isEmpty());
        return;
    }
    auto rs = Recordset::open(c.value(), QStringLiteral("Select * from PsyP"));
    if (!rs.ok()) {
        EXPECT_FALSE(rs.error().message.isEmpty());
        return;
    }
    int rows = 0;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext())
        ++rows;
    ASSERT_TRUE(rs.value()->walkError().has_value()) << "a half file read as whole: " << rows << " rows";
    EXPECT_TRUE(rs.value()->walkError()->message.startsWith(QStringLiteral("Файл базы данных повреждён")))
        << rs.value()->walkError()->message.toStdString();
}

TEST_P(StoreOnBoth, ReadOnlyDatabaseRefusesWritesWithAMessage)
{
    auto c = fresh();
    auto kod = addSubject(c, subject(QStringLiteral("Читатель")));
    ASSERT_TRUE(kod.ok());
    // What a write-protected file looks like to SQLite (the tests run as root, who may write anything), and a
    // session of the server that may only read.
    run(c, pick("PRAGMA query_only = ON", "SET default_transaction_read_only = on"));
    auto r = saveTestScores(c, kod.value(), {{Sc::Meh, Score::ofDouble(0.5)}});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("База данных открыта только для чтения")))
        << r.error().message.toStdString();
    const Score kept = (**loadScores(c, kod.value()))[Sc::Meh];
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(kept.toDouble(), 0.0);
}

TEST(Store, CodesAreReadWholeAndOnlyInTheirRange)
{
    const QString outside = QStringLiteral(" вне допустимых пределов (от 1 до 2147483647)");
    struct Case {
        QVariant stored;
        qint32 kod; // 0: refused with `why`
        QString why;
    };
    const Case cases[] = {
        {QVariant(qlonglong(1)), 1, {}},
        {QVariant(qlonglong(2147483647)), 2147483647, {}},
        {QVariant(qlonglong(4294967301)), 0, QStringLiteral("код 4294967301") + outside},
        {QVariant(qlonglong(9223372036854775000)), 0, QStringLiteral("код 9223372036854775000") + outside},
        {QVariant(qlonglong(2147483648)), 0, QStringLiteral("код 2147483648") + outside},
        {QVariant(qlonglong(0)), 0, QStringLiteral("код 0") + outside},
        {QVariant(qlonglong(-4294967291)), 0, QStringLiteral("код -4294967291") + outside},
        {QVariant(QStringLiteral("17")), 17, {}},
        {QVariant(17.0), 17, {}},
        {QVariant(4294967301.0), 0, QStringLiteral("код 4294967301") + outside},
        {QVariant(17.5), 0, QStringLiteral("код «17.5» не является целым числом")},
        {QVariant(QStringLiteral("abc")), 0, QStringLiteral("код «abc» не является целым числом")},
        {QVariant(), 0, QStringLiteral("код не указан")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const auto kod = readKod(c.stored);
        if (c.kod != 0) {
            ASSERT_TRUE(kod.ok()) << kod.error().message.toStdString();
            EXPECT_EQ(kod.value(), c.kod);
        } else {
            ASSERT_FALSE(kod.ok()) << kod.value();
            EXPECT_EQ(kod.error().message, c.why);
        }
    }
}

TEST_P(StoreOnBoth, NewSubjectsStopAtTheLastCode)
{
    auto c = fresh();
    // The counter as it stands when one code is left.
    run(c, pick("INSERT INTO sqlite_sequence (name, seq) VALUES ('Person', 2147483646)",
                "SELECT setval(pg_get_serial_sequence('person', 'kod'), 2147483646)"));
    auto last = addSubject(c, subject(QStringLiteral("Последний")));
    ASSERT_TRUE(last.ok()) << last.error().message.toStdString();
    EXPECT_EQ(last.value(), 2147483647);

    auto over = addSubject(c, subject(QStringLiteral("Лишний")));
    ASSERT_FALSE(over.ok()) << "stored as " << over.value();
    EXPECT_EQ(over.error().message,
              QStringLiteral("Нового испытуемого зарегистрировать нельзя: коды испытуемых исчерпаны, следующий код "
                             "2147483648 вне допустимых пределов (от 1 до 2147483647). Ничего не сохранено."));
    EXPECT_EQ(count(c, QStringLiteral("Person")), 1);
    auto rows = exec(c, QStringLiteral("SELECT KoD FROM PsyP"));
    ASSERT_TRUE(rows.ok());
    QVector<qint64> codes;
    while (rows->next())
        codes << rows->value(0).toLongLong();
    EXPECT_EQ(codes, QVector<qint64>{2147483647}) << "no row of results under a wrapped code";
    auto seq =
        exec(c, pick("SELECT seq FROM sqlite_sequence WHERE name = 'Person'", "SELECT last_value FROM person_kod_seq"));
    ASSERT_TRUE(seq && seq->next());
    EXPECT_EQ(seq->value(0).toLongLong(), 2147483647) << "the refused row took no code";
}

namespace {

// Runs `work` in two threads at once, each on its own connection (as two workstations), and returns their faults.
QStringList inTwoThreads(const std::function<Result<ConnectionPtr>()> &open,
                         const std::function<std::optional<QString>(const ConnectionPtr &, int worker)> &work)
{
    QStringList faults[2];
    std::thread workers[2];
    for (int w = 0; w < 2; ++w)
        workers[w] = std::thread([&, w] {
            auto c = open();
            if (!c) {
                faults[w] << c.error().message;
                return;
            }
            if (auto fault = work(c.value(), w))
                faults[w] << *fault;
        });
    for (auto &t : workers)
        t.join();
    return faults[0] + faults[1];
}

} // namespace

TEST_P(StoreOnBoth, WorkstationsAddingSubjectsAtOnceEachGetTheirOwnCode)
{
    auto c = fresh();
    ASSERT_TRUE(c);
    constexpr int kEach = 15;
    QVector<qint32> codes[2];
    const QStringList faults =
        inTwoThreads([this] { return reopen(); },
                     [&codes](const ConnectionPtr &conn, int w) -> std::optional<QString> {
                         for (int i = 0; i < kEach; ++i) {
                             auto kod = addSubject(conn, subject(QStringLiteral("W%1-%2").arg(w).arg(i)));
                             if (!kod)
                                 return kod.error().message;
                             codes[w] << kod.value();
                         }
                         return std::nullopt;
                     });
    ASSERT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    QSet<qint32> all;
    for (const auto &list : codes)
        for (qint32 k : list)
            all.insert(k);
    EXPECT_EQ(all.size(), 2 * kEach);
    EXPECT_EQ(count(c, QStringLiteral("Person")), 2 * kEach);
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), 2 * kEach);
    // Each subject has exactly its own row of results.
    auto pairs = exec(c, QStringLiteral("SELECT COUNT(*) FROM Person p JOIN PsyP s ON s.KoD = p.KoD"));
    ASSERT_TRUE(pairs && pairs->next());
    EXPECT_EQ(pairs->value(0).toLongLong(), 2 * kEach);
}

TEST_P(StoreOnBoth, WorkstationsChoosingTheSameSubjectsAddOneScoresRowEach)
{
    auto c = fresh();
    ASSERT_TRUE(c);
    constexpr int kSubjects = 25;
    for (int i = 0; i < kSubjects; ++i)
        run(c, QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest) VALUES ('a', 'b', 'c')"));
    const QStringList faults = inTwoThreads([this] { return reopen(); },
                                            [](const ConnectionPtr &conn, int) -> std::optional<QString> {
                                                for (int kod = 1; kod <= kSubjects; ++kod)
                                                    if (auto r = ensureScoresRow(conn, kod); !r)
                                                        return r.error().message;
                                                return std::nullopt;
                                            });
    ASSERT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(c, QStringLiteral("PsyP")), kSubjects);
    auto doubled = exec(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT KoD FROM PsyP GROUP BY KoD HAVING COUNT(*) > "
                                          "1) d"));
    ASSERT_TRUE(doubled && doubled->next());
    EXPECT_EQ(doubled->value(0).toLongLong(), 0);
}

TEST_P(StoreOnBoth, SavingOneTestLeavesAnotherTestSavedAtOnceAlone)
{
    auto c = fresh();
    auto kod = addSubject(c, subject(QStringLiteral("Общий")));
    ASSERT_TRUE(kod.ok());
    // Two workstations store two tests of the same subject over and over; each keeps its own columns.
    constexpr int kRounds = 20;
    const Sc columns[2][2] = {{Sc::AzE, Sc::AzN}, {Sc::KeE, Sc::KeI}};
    const QStringList faults =
        inTwoThreads([this] { return reopen(); },
                     [&](const ConnectionPtr &conn, int w) -> std::optional<QString> {
                         for (int i = 1; i <= kRounds; ++i) {
                             const double v = w * 100 + i;
                             auto r = saveTestScores(
                                 conn, kod.value(),
                                 {{columns[w][0], Score::ofDouble(v)}, {columns[w][1], Score::ofDouble(v + 0.5)}});
                             if (!r)
                                 return r.error().message;
                         }
                         return std::nullopt;
                     });
    ASSERT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    auto s = loadScores(c, kod.value());
    ASSERT_TRUE(s.ok() && s->has_value());
    for (int w = 0; w < 2; ++w) {
        EXPECT_DOUBLE_EQ((**s)[columns[w][0]].toDouble(), w * 100 + kRounds);
        EXPECT_DOUBLE_EQ((**s)[columns[w][1]].toDouble(), w * 100 + kRounds + 0.5);
    }
}

TEST_P(StoreOnBoth, QuestionnaireCountsAddedAtOnceAreAllKept)
{
    auto c = fresh();
    ASSERT_TRUE(insertAnkRow(c, 1, QStringLiteral("вопрос"), 0).ok());
    ASSERT_TRUE(insertAnkRow(c, 2, QStringLiteral("вариант"), 5).ok());
    constexpr int kRespondents = 20;
    const QStringList faults = inTwoThreads([this] { return reopen(); },
                                            [](const ConnectionPtr &conn, int) -> std::optional<QString> {
                                                for (int i = 0; i < kRespondents; ++i) {
                                                    auto tx = Transaction::begin(conn);
                                                    if (!tx)
                                                        return tx.error().message;
                                                    auto r = addToAnkCount(conn, 2, 1);
                                                    if (!r || !r.value())
                                                        return r ? QStringLiteral("row gone") : r.error().message;
                                                    if (auto done = tx.value()->commit(); !done)
                                                        return done.error().message;
                                                }
                                                return std::nullopt;
                                            });
    ASSERT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    auto rs = ankRows(c);
    ASSERT_TRUE(rs.ok());
    rs.value()->moveNext();
    EXPECT_EQ(rs.value()->field(QStringLiteral("kolr")).toInt(), 5 + 2 * kRespondents);
}

namespace {

// A finished Eysenck run of the subject: 57 answers, two values, taken on `workstation` and finished `minute`
// minutes after noon.
RunRow eysenckRun(qint32 kod, int minute, double e, double n, const QString &workstation = QStringLiteral("Класс-3"))
{
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
    QVector<qint16> answers;
    for (int i = 1; i <= 57; ++i)
        answers.append(static_cast<qint16>(1 + (i * minute) % 2));
    return {0,
            kod,
            4,
            noon.addSecs(60 * minute - 300).addMSecs(123),
            noon.addSecs(qint64(60) * minute).addMSecs(456),
            workstation,
            answers,
            1,
            {{Sc::AzE, Score::ofDouble(e)}, {Sc::AzN, Score::ofDouble(n)}},
            {},
            {},
            {}};
}

void expectSameRun(const RunRow &stored, const RunRow &saved)
{
    EXPECT_GT(stored.rowNo, 0);
    EXPECT_EQ(stored.KoD, saved.KoD);
    EXPECT_EQ(stored.NumTst, saved.NumTst);
    EXPECT_EQ(stored.started, saved.started);
    EXPECT_EQ(stored.finished, saved.finished);
    EXPECT_EQ(stored.workstation, saved.workstation);
    EXPECT_EQ(stored.answers, saved.answers);
    EXPECT_EQ(stored.keyVersion, saved.keyVersion);
    EXPECT_EQ(stored.values, saved.values);
}

} // namespace

TEST_P(StoreOnBoth, EveryRunIsKeptBesideTheCurrentScoresAndNeverTwice)
{
    auto c = fresh();
    ASSERT_TRUE(c);
    auto kod = addSubject(c, subject(QStringLiteral("Повторный")));
    ASSERT_TRUE(kod.ok());
    const RunRow first = eysenckRun(kod.value(), 1, 0.25, 0.5);
    const RunRow second = eysenckRun(kod.value(), 30, 0.75, 0.1);
    auto stored = saveRun(c, first);
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    EXPECT_TRUE(stored.value());
    EXPECT_EQ((**loadScores(c, kod.value()))[Sc::AzE], Score::ofDouble(0.25));
    ASSERT_TRUE(saveRun(c, second).ok());
    EXPECT_EQ((**loadScores(c, kod.value()))[Sc::AzE], Score::ofDouble(0.75));

    // The first run stored again (kept on a workstation that ended before it let go of it) adds nothing and leaves
    // the current scores those of the later run.
    stored = saveRun(c, first);
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    EXPECT_FALSE(stored.value());
    EXPECT_EQ((**loadScores(c, kod.value()))[Sc::AzE], Score::ofDouble(0.75));
    // The same answers at the same time on another workstation are another run.
    EXPECT_TRUE(saveRun(c, eysenckRun(kod.value(), 1, 0.25, 0.5, QStringLiteral("Класс-4"))).value());

    c.reset();
    auto again = reopen(); // after a restart
    ASSERT_TRUE(again.ok());
    auto runs = loadRuns(again.value(), kod.value());
    ASSERT_TRUE(runs.ok()) << runs.error().message.toStdString();
    ASSERT_EQ(runs->size(), 3);
    expectSameRun((*runs)[0], second); // newest first; the two at one time by place, the later stored first
    expectSameRun((*runs)[2], first);
    EXPECT_EQ((*runs)[1].workstation, QStringLiteral("Класс-4"));
    EXPECT_EQ((*runs)[0].Famil, QStringLiteral("Повторный"));
    EXPECT_TRUE(loadRuns(again.value(), kod.value() + 1)->isEmpty());
}

// A subject with a second row of results (another program's, an old copy's, a hand edit's): a result is written into
// the row it is read from, the last one, and the export shows that row; the other row is left as it was.
TEST_P(StoreOnBoth, ASubjectWithTwoRowsOfResultsIsReadAndWrittenInOneOfThem)
{
    auto c = fresh();
    ASSERT_TRUE(c);
    auto kod = addSubject(c, subject(QStringLiteral("Двойной")));
    ASSERT_TRUE(kod.ok());
    run(c, QStringLiteral("INSERT INTO PsyP (KoD, AzE, AzN) VALUES (%1, 0.875, 0.125)").arg(kod.value()));
    const auto stored = [&c, &kod]() -> std::pair<double, double> {
        const Sc columns[] = {Sc::AzE};
        auto rows = exportSubjectRows(c, SubjectFilter{}, columns);
        EXPECT_TRUE(rows.ok());
        const double exported = rows.ok() ? rows.value()->field(QStringLiteral("AzE")).toDouble() : -1;
        auto loaded = loadScores(c, kod.value());
        EXPECT_TRUE(loaded.ok() && loaded->has_value());
        return {loaded.ok() && loaded->has_value() ? (**loaded)[Sc::AzE].toDouble() : -1, exported};
    };
    EXPECT_EQ(stored(), std::make_pair(0.875, 0.875));
    ASSERT_TRUE(saveRun(c, eysenckRun(kod.value(), 1, 0.25, 0.5)).ok());
    EXPECT_EQ(stored(), std::make_pair(0.25, 0.25));
    ASSERT_TRUE(saveTestScores(c, kod.value(), {{Sc::AzE, Score::ofDouble(0.5)}}).ok());
    EXPECT_EQ(stored(), std::make_pair(0.5, 0.5));
    auto other = exec(c, QStringLiteral("SELECT AzE FROM PsyP WHERE KoD = ? ORDER BY RowNo"), {kod.value()});
    ASSERT_TRUE(other && other->next());
    EXPECT_EQ(other->value(0).toDouble(), 0.0) << "the row the registration added is left alone";
}

TEST_P(StoreOnBoth, ARunIsStoredWithItsScoresOrNotAtAll)
{
    auto c = fresh();
    ASSERT_TRUE(c);
    auto kod = addSubject(c, subject(QStringLiteral("Отказ")));
    ASSERT_TRUE(kod.ok());
    // No row of results for the code: the run is refused and leaves no row.
    auto r = saveRun(c, eysenckRun(kod.value() + 7, 1, 0.25, 0.5));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message,
              QStringLiteral("В базе данных нет строки результатов испытуемого (код %1).").arg(kod.value() + 7));
    EXPECT_EQ(count(c, QStringLiteral("Runs")), 0);
    // The scores row cannot be written: the run's row goes with it.
    refuseWrites(c, "UPDATE", "PsyP");
    r = saveRun(c, eysenckRun(kod.value(), 2, 0.25, 0.5));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(count(c, QStringLiteral("Runs")), 0);
    EXPECT_EQ((**loadScores(c, kod.value()))[Sc::AzE].toDouble(), 0.0);
}

TEST_P(StoreOnBoth, ADatabaseOfTheFirstVersionGetsAnEmptyTableOfRuns)
{
    {
        auto c = fresh();
        ASSERT_TRUE(c);
        ASSERT_TRUE(saveTestScores(c, addSubject(c, subject(QStringLiteral("Давний"))).value(),
                                   {{Sc::Meh, Score::ofDouble(0.5)}})
                        .ok());
        // As the first version left it: no table of runs, none of submissions, no instructions, none of runs in
        // progress.
        run(c, QStringLiteral("DROP TABLE Runs"));
        run(c, QStringLiteral("DROP TABLE Submissions"));
        run(c, QStringLiteral("ALTER TABLE PerPsyTst DROP COLUMN Instr"));
        run(c, QStringLiteral("DROP TABLE RunsInProgress"));
        run(c, QStringLiteral("UPDATE EvrimoSchema SET Version = 1"));
    }
    auto c = reopen();
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    EXPECT_EQ(storedVersion(c.value()), kSchemaVersion);
    EXPECT_EQ(count(c.value(), QStringLiteral("Runs")), 0); // the past was not kept
    auto q = exec(c.value(), QStringLiteral("SELECT MAX(KoD) FROM Person"));
    ASSERT_TRUE(q.ok() && q->next());
    const qint32 code = q->value(0).toInt();
    EXPECT_EQ((**loadScores(c.value(), code))[Sc::Meh].toDouble(), 0.5);
    EXPECT_TRUE(saveRun(c.value(), eysenckRun(code, 1, 0.25, 0.5)).value());
    EXPECT_EQ(count(c.value(), QStringLiteral("Runs")), 1);
}

// A database of the third version has no instructions: it gains the column, its catalogue keeps its rows, and each of
// its tests reads as one without an instruction until the content gives one.
TEST_P(StoreOnBoth, ADatabaseOfTheThirdVersionGainsInstructionsAndKeepsItsCatalogue)
{
    {
        auto c = fresh();
        ASSERT_TRUE(c);
        ASSERT_TRUE(insertCatalogueRow(c, 4, QStringLiteral("Тест Айзенка"), 57, 2).ok());
        // As the third version left it: no instructions, no table of runs in progress.
        run(c, QStringLiteral("ALTER TABLE PerPsyTst DROP COLUMN Instr"));
        run(c, QStringLiteral("DROP TABLE RunsInProgress"));
        run(c, QStringLiteral("UPDATE EvrimoSchema SET Version = 3"));
    }
    auto c = reopen();
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    EXPECT_EQ(storedVersion(c.value()), kSchemaVersion);
    auto before = instructionOf(c.value(), numTstOf(Tst::Eysenck));
    ASSERT_TRUE(before.ok()) << before.error().message.toStdString();
    EXPECT_EQ(before.value(), QString());

    // A text of several lines in Cyrillic comes back as written; a test without a row, or with none given, has none.
    const QString text = QStringLiteral("Демонстрационная инструкция.\n\nВторой абзац: «кавычки», ё и ъ.");
    ASSERT_TRUE(insertCatalogueRow(c.value(), 1, QStringLiteral("Тест Кейрси"), 70, 2, text).ok());
    ASSERT_TRUE(insertCatalogueRow(c.value(), 12, QStringLiteral("Тест Кеттела"), 105, 3).ok());
    const struct {
        Tst test;
        QString expected;
    } cases[] = {{Tst::Keirsey, text}, {Tst::Cattell, QString()}, {Tst::Eysenck, QString()}, {Tst::Mmpi, QString()}};
    for (const auto &k : cases) {
        SCOPED_TRACE(numTstOf(k.test));
        auto got = instructionOf(c.value(), numTstOf(k.test));
        ASSERT_TRUE(got.ok()) << got.error().message.toStdString();
        EXPECT_EQ(got.value(), k.expected);
    }
    auto nulls = exec(c.value(), QStringLiteral("SELECT COUNT(*) FROM PerPsyTst WHERE Instr IS NULL"));
    ASSERT_TRUE(nulls.ok() && nulls->next());
    EXPECT_EQ(nulls->value(0).toInt(), 2) << "no instruction is stored as none, not as an empty text";
    EXPECT_EQ(count(c.value(), QStringLiteral("PerPsyTst")), 3);
}
