// The database tools and the server: building on a server, copying between a file and a server both ways, and the
// workstations' role that may do what the program does and nothing else.
#include "BuildDb.h"
#include "CopyDb.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "store/Ank.h"
#include "store/Catalogue.h"
#include "store/Questions.h"
#include "store/Runs.h"
#include "store/RunsInProgress.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "store/Submissions.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace store;

namespace {

const QString kBundled = QStringLiteral(EVRIMO_SOURCE_DIR "/content");

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

qint64 rows(const ConnectionPtr &c, const QString &table)
{
    auto r = exec(c, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return r && r->next() ? r->value(0).toLongLong() : -1;
}

NewSubject subject(const QString &famil)
{
    return {famil, u("Мария"), u("Ивановна"), u("Ж"), 3, 2, 1, QDate(2026, 12, 13)};
}

std::string text(const QStringList &faults)
{
    return faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(ServerTools, BuildsOnAnEmptyServerDatabaseOnceAndAllOrNothing)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString url = db.location().display();
    const QStringList faults = content::buildDatabase(kBundled, url);
    ASSERT_TRUE(faults.isEmpty()) << text(faults);

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(content::buildDatabase(kBundled, file).isEmpty());
    auto onServer = Connection::openServer(db.location(), {});
    ASSERT_TRUE(onServer.ok()) << onServer.error().message.toStdString();
    auto inFile = Connection::openFile(file);
    ASSERT_TRUE(inFile.ok());
    // The same rows as the file the tool builds from the same content.
    EXPECT_EQ(tableDigests(onServer.value()).value(), tableDigests(inFile.value()).value());
    EXPECT_GT(rows(onServer.value(), QStringLiteral("Psy")), 100);

    const QStringList again = content::buildDatabase(kBundled, url);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0], u("В базе данных на сервере уже есть таблицы Эвримо: она не будет перезаписана.\n") + url);

    // A statement that fails at the end of the build leaves no table behind.
    ScopedServerDatabase other(s);
    ASSERT_TRUE(other.ok());
    ASSERT_FALSE(adminExec(s, other.name(), QStringLiteral("CREATE SEQUENCE psy_test")));
    const QStringList failed = content::buildDatabase(kBundled, other.location().display());
    ASSERT_EQ(failed.size(), 1) << text(failed);
    EXPECT_EQ(adminValue(s, other.name(), QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"))
                  .toInt(),
              0);
}

TEST(ServerTools, CopiesFileToServerAndBackUnchanged)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(content::buildDatabase(kBundled, file).isEmpty());
    {
        auto c = Connection::openFile(file);
        ASSERT_TRUE(c.ok());
        const QString names[] = {u("Иванова"), u("О'Коннор"), u("tab\there\nnewline"), u("   "), u("Смайл 😀")};
        for (const QString &n : names)
            ASSERT_TRUE(addSubject(c.value(), subject(n)).ok());
        ASSERT_TRUE(
            saveTestScores(
                c.value(), 2,
                {{Sc::SPS, Score::ofDouble(1.0 / 3)}, {Sc::SpL, Score::ofSingle(0.27f)}, {Sc::Meh, Score::null()}})
                .ok());
        ASSERT_TRUE(addToAnkCount(c.value(), 3, 4).ok());
        // A kept run, with a value of each precision.
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 30, 15, 250), QTimeZone::utc());
        ASSERT_TRUE(saveRun(c.value(), {0,
                                        3,
                                        5,
                                        at.addSecs(-600),
                                        at,
                                        u("Класс-7"),
                                        QVector<qint16>(40, 3),
                                        1,
                                        {{Sc::SPS, Score::ofDouble(1.0 / 7)}, {Sc::SpL, Score::ofSingle(0.31f)}},
                                        {},
                                        {},
                                        {}})
                        .value());
        // A code refused earlier was never given: the copy gives the same next code.
        ASSERT_TRUE(exec(c.value(), QStringLiteral("UPDATE sqlite_sequence SET seq = 40 WHERE name = 'Person'")).ok());
    }
    auto there = copydb::copyDatabase(file, db.location().display(), {});
    ASSERT_TRUE(there.ok()) << there.error().message.toStdString();
    ASSERT_EQ(there->digests.size(), tableNames().size());
    const auto &runsDigest = there->digests[tableNames().indexOf(u("Runs"))];
    EXPECT_EQ(runsDigest.table, u("Runs"));
    EXPECT_EQ(runsDigest.rows, 1);
    EXPECT_EQ(there->digests[0].table, u("Person"));
    EXPECT_EQ(there->digests[0].rows, 5);

    const QString back = tmp.filePath(QStringLiteral("back.mdb"));
    auto returned = copydb::copyDatabase(db.location().display(), back, {});
    ASSERT_TRUE(returned.ok()) << returned.error().message.toStdString();
    EXPECT_EQ(returned->digests, there->digests);

    auto original = Connection::openFile(file);
    auto copy = Connection::openFile(back);
    ASSERT_TRUE(original.ok() && copy.ok());
    EXPECT_EQ(tableDigests(copy.value()).value(), tableDigests(original.value()).value());
    const ScoreSet scores = **loadScores(copy.value(), 2);
    EXPECT_EQ(scores[Sc::SPS], Score::ofDouble(1.0 / 3));
    EXPECT_EQ(scores[Sc::SpL], Score::ofSingle(0.27f));
    EXPECT_TRUE(scores[Sc::Meh].isNull());

    // Both copies go on with the code after the source's counter.
    auto server = Connection::openServer(db.location(), {});
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(addSubject(server.value(), subject(u("Новая"))).value(), 41);
    EXPECT_EQ(addSubject(copy.value(), subject(u("Новая"))).value(), 41);

    // Never over a database that holds the tables, nor over a file.
    auto overServer = copydb::copyDatabase(file, db.location().display(), {});
    ASSERT_FALSE(overServer.ok());
    EXPECT_TRUE(overServer.error().message.startsWith(u("В базе данных на сервере уже есть таблицы Эвримо")));
    auto overFile = copydb::copyDatabase(db.location().display(), back, {});
    ASSERT_FALSE(overFile.ok());
    EXPECT_TRUE(overFile.error().message.startsWith(u("Файл уже существует")))
        << overFile.error().message.toStdString();
}

TEST(ServerTools, CopyToolTakesThePasswordFromTheEnvironment)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(content::buildDatabase(kBundled, file).isEmpty());
    // An owner of the new database that logs in with a password.
    const QString owner = u("owner_") + db.name().right(8);
    ASSERT_FALSE(adminExec(
        s, u("postgres"),
        u("CREATE ROLE %1 LOGIN PASSWORD 'Пароль-владельца';\nALTER DATABASE %2 OWNER TO %1").arg(owner, db.name())));
    ASSERT_FALSE(adminExec(s, db.name(), u("ALTER SCHEMA public OWNER TO %1").arg(owner)));
    const QString url = db.location(owner).display();

    const auto runTool = [&](const QString &password) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EVRIMO_COPYDB), {file, url});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const auto [refused, refusal] = runTool(u("неверный"));
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(refusal.contains(serverRefusedLoginMessage())) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(u("неверный")));

    const auto [code, output] = runTool(u("Пароль-владельца"));
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.startsWith(u("База данных скопирована и проверена:\nPerson: строк 0, SHA-256 ")))
        << output.toStdString();
    EXPECT_FALSE(output.contains(u("Пароль")));
    ASSERT_FALSE(adminExec(s, db.name(), u("REASSIGN OWNED BY %1 TO %2;\nDROP OWNED BY %1").arg(owner, s.admin)));
    adminExec(s, u("postgres"), u("DROP ROLE %1").arg(owner));
}

TEST(ServerTools, ClassroomRoleDoesWhatTheProgramDoesAndNothingElse)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(content::buildDatabase(kBundled, db.location().display()).isEmpty());
    const QString role = u("class_") + db.name().right(8);
    const QString password = u("Пароль класса");
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), s.host, QStringLiteral("-p"),
                QString::number(s.port), QStringLiteral("-U"), s.admin, QStringLiteral("-d"), db.name(),
                QStringLiteral("-v"), QStringLiteral("role=") + role, QStringLiteral("-v"),
                QStringLiteral("password=") + password, QStringLiteral("-f"),
                QStringLiteral(EVRIMO_SOURCE_DIR "/scripts/classroom-role.sql")});
    ASSERT_TRUE(psql.waitForFinished(60000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();

    auto c = Connection::openServer(db.location(role), password);
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    const ConnectionPtr conn = c.value();
    // What the program does.
    auto cat = catalogueRows(conn);
    ASSERT_TRUE(cat.ok()) << cat.error().message.toStdString();
    EXPECT_TRUE(questionRows(conn, 1).ok());
    const QString submission = newSubmissionId();
    auto kod = addSubject(conn, subject(u("Ученица")), submission);
    ASSERT_TRUE(kod.ok()) << kod.error().message.toStdString();
    auto again = addSubject(conn, subject(u("Ученица")), submission); // its reply lost, tried again
    EXPECT_TRUE(again.ok() && again.value() == kod.value()) << (again ? "" : again.error().message.toStdString());
    EXPECT_TRUE(personRows(conn).ok());
    auto saved = saveTestScores(conn, kod.value(), {{Sc::Meh, Score::ofDouble(0.5)}});
    EXPECT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ((**loadScores(conn, kod.value()))[Sc::Meh], Score::ofDouble(0.5));
    RunRow finished{0,
                    kod.value(),
                    2,
                    QDateTime::currentDateTimeUtc().addSecs(-60),
                    QDateTime::currentDateTimeUtc(),
                    u("Класс-1"),
                    QVector<qint16>(32, 1),
                    1,
                    {{Sc::Meh, Score::ofDouble(0.6)}},
                    {},
                    {},
                    {}};
    auto stored = saveRun(conn, finished);
    EXPECT_TRUE(stored.ok() && stored.value()) << (stored ? "" : stored.error().message.toStdString());
    auto runs = loadRuns(conn, kod.value());
    EXPECT_TRUE(runs.ok() && runs->size() == 1) << (runs ? "" : runs.error().message.toStdString());
    // A class session's answer as it is given, then its run stored and its answers in progress removed.
    const ProgressKey key{u("сеанс"), kod.value(), 2};
    auto answered = storeAnswer(conn, key, {1, 1, QDateTime::currentDateTimeUtc(), u("a1b2c3d4")});
    EXPECT_TRUE(answered.ok() && answered.value() == AnswerStoring::Added)
        << (answered ? "" : answered.error().message.toStdString());
    RunRow fromClass = finished;
    fromClass.workstation = u("Класс-2");
    auto classRun = finishRunInProgress(conn, key, fromClass);
    EXPECT_TRUE(classRun.ok() && classRun.value()) << (classRun ? "" : classRun.error().message.toStdString());
    ASSERT_TRUE(exec(conn, u("INSERT INTO Person (Famil) VALUES ('без строки')")).ok());
    auto ensured = ensureScoresRow(conn, kod.value() + 1);
    EXPECT_TRUE(ensured.ok() && ensured.value()) << (ensured ? "" : ensured.error().message.toStdString());
    auto counted = addToAnkCount(conn, 2, 1);
    EXPECT_TRUE(counted.ok() && counted.value()) << (counted ? "" : counted.error().message.toStdString());

    // Nothing else.
    const char *refused[] = {
        "DELETE FROM Person",
        "DELETE FROM PsyP",
        "UPDATE Person SET Famil = 'x'",
        "DROP TABLE Psy",
        "TRUNCATE Ank",
        "INSERT INTO PerPsyTst (NumTst, NamTst) VALUES (99, 'x')",
        "UPDATE Psy SET Sent = 'x'",
        "UPDATE Ank SET Resp = 'x'",
        "INSERT INTO Ank (Resp) VALUES ('x')",
        "UPDATE EvrimoSchema SET Version = 2",
        "UPDATE Runs SET KeyVersion = 2",
        "DELETE FROM Runs",
        "DELETE FROM Submissions",
        "UPDATE Submissions SET KoD = 1",
        "UPDATE RunsInProgress SET Answer = 2",
        "CREATE TABLE Extra (x INTEGER)",
        "ALTER TABLE Person ADD COLUMN x INTEGER",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        auto r = exec(conn, u(sql));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().message.startsWith(u("Недостаточно прав на сервере базы данных")))
            << r.error().message.toStdString();
    }
    c = Error{};
    adminExec(s, db.name(), u("DROP OWNED BY %1").arg(role));
    adminExec(s, u("postgres"), u("DROP ROLE %1").arg(role));
}

TEST(ServerTools, ToolsRefuseAServerAddressWithAPasswordWithoutShowingIt)
{
    QTemporaryDir tmp;
    const QString address = u("postgresql://psy:Секрет-42@server/evrimo");
    for (const QStringList &command : {QStringList{QStringLiteral(EVRIMO_BUILDDB), kBundled, address},
                                       QStringList{QStringLiteral(EVRIMO_COPYDB), tmp.filePath(u("a.mdb")), address},
                                       QStringList{QStringLiteral(EVRIMO_COPYDB), address, tmp.filePath(u("b.mdb"))}}) {
        SCOPED_TRACE(command.first().toStdString());
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        p.start(command.first(), command.mid(1));
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(said.contains(u("пароль в адресе не пишут"))) << said.toStdString();
        EXPECT_FALSE(said.contains(u("Секрет"))) << said.toStdString();
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}
