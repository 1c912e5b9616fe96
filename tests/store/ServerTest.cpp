// The server backend alone: database locations, TLS, the server's failures each with its own message (caused for
// real against throwaway servers), and databases that are not the program's.
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "store/Libpq.h"
#include "store/Location.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Store.h"
#include "store/Subjects.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

using namespace store;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

NewSubject subject()
{
    return {u("Иванов"), u("Иван"), u("Иванович"), u("М"), 1, 1, 1, QDate(2026, 12, 13)};
}

} // namespace

TEST(Location, TextsNameAFileOrAServer)
{
    struct Case {
        const char *text;
        bool server;
        const char *host;
        int port;
        const char *database;
        const char *user;
        bool requireTls;
    };
    const Case cases[] = {
        {"BDPsy.mdb", false, "", 0, "", "", false},
        {"/srv/класс/BDPsy.mdb", false, "", 0, "", "", false},
        {"postgresql://psy@server/evrimo", true, "server", 5432, "evrimo", "psy", false},
        {"postgresql://psy@127.0.0.1:5433/evrimo?sslmode=require", true, "127.0.0.1", 5433, "evrimo", "psy", true},
        {"postgresql://psy@server/evrimo?sslmode=prefer", true, "server", 5432, "evrimo", "psy", false},
        {"  postgresql://psy@[::1]:6000/evrimo  ", true, "::1", 6000, "evrimo", "psy", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto l = Location::parse(u(c.text));
        ASSERT_TRUE(l.ok()) << l.error().message.toStdString();
        EXPECT_EQ(l->isServer(), c.server);
        if (!c.server) {
            EXPECT_EQ(l->filePath(), u(c.text));
            continue;
        }
        const ServerLocation &s = l->serverLocation();
        EXPECT_EQ(s.host, u(c.host));
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.database, u(c.database));
        EXPECT_EQ(s.user, u(c.user));
        EXPECT_EQ(s.requireTls, c.requireTls);
        // The display form reads back as the same location.
        auto again = Location::parse(s.display());
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->serverLocation().display(), s.display());
    }
}

TEST(Location, OtherTextsAreRefusedWithoutShowingAPassword)
{
    struct Case {
        const char *text;
        const char *why;
    };
    const Case cases[] = {
        {"mysql://psy@server/evrimo", "поддерживается только сервер PostgreSQL"},
        {"postgresql://psy:Секрет-42@server/evrimo", "пароль в адресе не пишут"},
        {"postgresql://psy:@server/evrimo", "пароль в адресе не пишут"},
        {"postgresql://server/evrimo", "не указан пользователь"},
        {"postgresql://psy@server", "не указана база данных"},
        {"postgresql://psy@server/", "не указана база данных"},
        {"postgresql://psy@server/a/b", "не указана база данных"},
        {"postgresql://psy@server:99999/evrimo", "адрес записан с ошибкой"},
        {"postgresql://psy@server/evrimo?sslmode=disable", "sslmode может быть только require или prefer"},
        {"postgresql://psy@server/evrimo?password=Секрет-42", "неизвестный параметр «password»"},
        {"postgresql://psy@server/evrimo?password=%D0%A1%D0%B5%D0%BA%D1%80%D0%B5%D1%82-42",
         "неизвестный параметр «password»"},
        {"postgresql://psy@server/evrimo?sslmode=require&password=Wort%2Dgeheim", "неизвестный параметр «password»"},
        {"postgresql://psy@server/evrimo?sslmode=Wort-geheim", "sslmode может быть только require или prefer"},
        {"postgresql://psy@server/evr%00imo", "в адресе есть недопустимый знак (код 0)"},
        {"postgresql://p%00sy@server/evrimo", "в адресе есть недопустимый знак (код 0)"},
        {"postgresql://psy@server/evrimo%1B", "в адресе есть недопустимый знак (код 27)"},
        {"postgresql://psy@server/evrimo#x", "лишняя часть"},
        {"   ", "Не указано, где находится база данных."},
    };
    // The password in any of its spellings: as typed, percent-encoded as an address carries it.
    const QString secrets[] = {u("Секрет"), QString::fromLatin1(QUrl::toPercentEncoding(u("Секрет"))),
                               u("Wort%2Dgeheim"), u("Wort-geheim")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto l = Location::parse(u(c.text));
        ASSERT_FALSE(l.ok());
        EXPECT_TRUE(l.error().message.contains(u(c.why))) << l.error().message.toStdString();
        for (const QString &secret : secrets)
            EXPECT_FALSE(l.error().message.contains(secret, Qt::CaseInsensitive)) << l.error().message.toStdString();
    }
}

TEST(Server, TlsIsUsedWhenTheServerOffersItAndRequiredWhenAsked)
{
    const PgServer s = theServer();
    ASSERT_TRUE(s.ssl) << "the test server runs without TLS";
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(Connection::createOnServer(db.location(), {}).ok());
    for (bool require : {false, true}) {
        auto c = Connection::openServer(db.location(), {}, require);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        auto ssl = exec(c.value(), u("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
        ASSERT_TRUE(ssl && ssl->next());
        EXPECT_TRUE(ssl->value(0).toBool()) << "require: " << require;
    }
}

TEST(Server, DatabasesNotOursAreRefusedAndLeftAsTheyWere)
{
    const PgServer s = theServer();
    struct Case {
        const char *what;
        const char *change; // on a database of the current schema; none: an empty database
        const char *messageStart;
    };
    const Case cases[] = {
        {"empty", nullptr, "База данных на сервере не является базой данных Эвримо (нет таблицы версии)"},
        {"another program's database", "DROP TABLE Ank", "В базе данных нет таблицы Ank"},
        {"newer version", "UPDATE EvrimoSchema SET Version = 99", "База данных создана более новой версией программы"},
        {"missing column", "ALTER TABLE Psy DROP COLUMN Bal7", "В таблице Psy базы данных нет столбца Bal7"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ScopedServerDatabase db(s);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        if (k.change) {
            ASSERT_TRUE(Connection::createOnServer(db.location(), {}).ok());
            ASSERT_FALSE(adminExec(s, db.name(), u(k.change)));
        }
        const QVariant tablesBefore =
            adminValue(s, db.name(), u("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"));
        auto r = Connection::openServer(db.location(), {});
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().message.startsWith(u(k.messageStart))) << r.error().message.toStdString();
        EXPECT_TRUE(r.error().message.endsWith(db.location().display()));
        EXPECT_EQ(adminValue(s, db.name(), u("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'")),
                  tablesBefore);
    }
}

TEST(Server, CreatingRefusesADatabaseThatHoldsTheTables)
{
    ScopedServerDatabase db(theServer());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto first = Connection::createOnServer(db.location(), {});
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    ASSERT_TRUE(addSubject(first.value(), subject()).ok());
    auto again = Connection::createOnServer(db.location(), {});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message,
              u("В базе данных на сервере уже есть таблицы Эвримо: она не будет перезаписана.\n") +
                  db.location().display());
    auto rows = exec(first.value(), u("SELECT COUNT(*) FROM Person"));
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->value(0).toInt(), 1);
}

// Each failure of the server, caused for real, gives its own message naming the database, never the password. The
// failures are told apart by codes, so the messages are the same under a Russian desktop's locale (store_ru).
TEST(ServerFailures, UnreachableServerAndRefusedLogin)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(Connection::createOnServer(db.location(), {}).ok());
    const QString role = u("psy_") + db.name().right(8);
    const QString password = u("Пароль-верный-42");
    ASSERT_FALSE(adminExec(s, db.name(),
                           u("CREATE ROLE %1 LOGIN PASSWORD '%2';\nGRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                               .arg(role, password)));

    {
        // Logs in with the right password.
        auto ok = Connection::openServer(db.location(role), password);
        EXPECT_TRUE(ok.ok()) << ok.error().message.toStdString();
    }

    struct Case {
        const char *what;
        ServerLocation where;
        QString password;
        QString message;
    };
    ServerLocation wrongPort = db.location(role);
    wrongPort.port = s.port == 1 ? 2 : 1; // nothing listens on a privileged port here
    ServerLocation noRole = db.location(u("nobody_here"));
    ServerLocation noDatabase = db.location(role);
    noDatabase.database = db.name() + u("_none");
    ServerLocation noDatabaseOfAdmin = db.location();
    noDatabaseOfAdmin.database = noDatabase.database;
    ServerLocation noName = db.location(role);
    noName.host = u("no-such-host.invalid");
    const QString missing = u("На сервере нет такой базы данных.");
    const Case cases[] = {
        {"wrong port", wrongPort, password, serverUnreachableMessage()},
        {"unknown host", noName, password, serverUnreachableMessage()},
        {"wrong password", db.location(role), u("Пароль-неверный-13"), serverRefusedLoginMessage()},
        {"no password", db.location(role), QString(), serverRefusedLoginMessage()},
        {"unknown role", noRole, password, serverRefusedLoginMessage()},
        {"no such database, after the password", noDatabase, password, missing},
        {"no such database, without a password", noDatabaseOfAdmin, QString(), missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Connection::openServer(c.where, c.password);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.message + QLatin1Char('\n') + c.where.display());
        EXPECT_FALSE(r.error().message.contains(u("Пароль"))) << r.error().message.toStdString();
    }
    ASSERT_FALSE(adminExec(s, db.name(), u("DROP OWNED BY %1;\nDROP ROLE %1").arg(role)));
}

// The run of this suite under a Russian desktop's locale (store_ru, LC_ALL=ru_RU.UTF-8) has libpq speaking Russian
// from Debian's translations: there the driver's own text of each failure is Russian (and under C it is not), while
// the program's message, chosen by codes, is its own in both.
TEST(ServerFailures, TheMessagesAreTheProgramsWhateverLanguageTheDriverSpeaks)
{
    const bool russian = qEnvironmentVariable("LC_ALL").startsWith(u("ru_RU"));
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(Connection::createOnServer(db.location(), {}).ok());
    const QString role = u("ru_") + db.name().right(8);
    const QString password = u("Пароль-верный-7");
    ASSERT_FALSE(adminExec(s, db.name(), u("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password)));

    ServerLocation refused = db.location(role);
    refused.port = s.port == 1 ? 2 : 1;
    ServerLocation unknownDatabase = db.location(role);
    unknownDatabase.database = db.name() + u("_none");
    struct Case {
        const char *what;
        ServerLocation where;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {"refused connection", refused, password, serverUnreachableMessage()},
        {"wrong password", db.location(role), u("Пароль-неверный-8"), serverRefusedLoginMessage()},
        {"unknown database", unknownDatabase, password, u("На сервере нет такой базы данных.")},
    };
    const QRegularExpression cyrillic(u("[А-Яа-яЁё]"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(postgresDriverName(), u("driver-language"));
            raw.setHostName(c.where.host);
            raw.setPort(c.where.port);
            raw.setDatabaseName(c.where.database);
            raw.setUserName(c.where.user);
            raw.setPassword(c.password);
            ASSERT_FALSE(raw.open());
            const QString driverText = raw.lastError().databaseText();
            EXPECT_EQ(driverText.contains(cyrillic), russian) << driverText.toStdString();
        }
        QSqlDatabase::removeDatabase(u("driver-language"));
        auto r = Connection::openServer(c.where, c.password);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.message + QLatin1Char('\n') + c.where.display());
    }
    ASSERT_FALSE(adminExec(s, db.name(), u("DROP ROLE %1").arg(role)));
}

TEST(ServerFailures, SessionEndedByTheServerMidSession)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto c = Connection::createOnServer(db.location(), {});
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    ASSERT_TRUE(addSubject(c.value(), subject()).ok());
    ASSERT_FALSE(
        adminExec(s, u("postgres"),
                  u("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(db.name())));
    auto r = addSubject(c.value(), subject());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, serverConnectionLostMessage() + QLatin1Char('\n') + db.location().display());
    // A new connection works: only the session was lost.
    auto again = Connection::openServer(db.location(), {});
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_TRUE(addSubject(again.value(), subject()).ok());
}

// A statement sent straight through the server's client library: one round trip, its `?` marks numbered (a `?` in a
// quoted text left alone), every value reaching the server as it was.
TEST(Server, AStatementGoesStraightWithItsValuesIntact)
{
    ScopedServerDatabase db(theServer());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto c = Connection::createOnServer(db.location(), {});
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    const QString hostile = u("О'Брайен; DROP TABLE Person; -- ? $1 \\ «ё»");
    const QVariantList binds{hostile, qint64(1) << 40, 1.0 / 3.0, double(0.1f), QVariant(), -7};
    auto done = libpq::execDirect(c.value(),
                                  u("SELECT ?::text, ?::bigint, ?::double precision, ?::real, ?::text IS NULL, '?', "
                                    "?::integer"),
                                  binds);
    ASSERT_TRUE(done) << "the server's client library was not found in the process";
    ASSERT_TRUE(*done) << done->error().message.toStdString();
    const libpq::Rows &rows = done->value();
    ASSERT_EQ(rows.size(), 1);
    const auto text = [&](int col) { return QString::fromUtf8(rows.front().at(col)); };
    EXPECT_EQ(text(0), hostile);
    EXPECT_EQ(text(1).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(text(2).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(text(3).toFloat(), 0.1f);
    EXPECT_EQ(text(4), u("t"));
    EXPECT_EQ(text(5), u("?"));
    EXPECT_EQ(text(6).toInt(), -7);
    auto count = exec(c.value(), u("SELECT COUNT(*) FROM Person"));
    ASSERT_TRUE(count && count->next());

    // A failure is worded as the driver's would be.
    auto bad = libpq::execDirect(c.value(), u("SELECT * FROM NoSuchTable WHERE KoD = ?"), {1});
    ASSERT_TRUE(bad);
    ASSERT_FALSE(*bad);
    EXPECT_TRUE(bad->error().message.contains(u("nosuchtable"))) << bad->error().message.toStdString();
    // A file goes through its driver.
    ScopedWorkDir dir;
    auto file = Connection::createFile(dir.file(u("BDPsy.mdb")));
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(libpq::execDirect(file.value(), u("SELECT ?"), {1}));
}

// A run saved on a session the server has ended is refused with the lost session's message, and nothing is written.
TEST(ServerFailures, ARunSavedOnAnEndedSessionIsRefused)
{
    const PgServer s = theServer();
    ScopedServerDatabase db(s);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto c = Connection::createOnServer(db.location(), {});
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    auto kod = addSubject(c.value(), subject());
    ASSERT_TRUE(kod.ok());
    ASSERT_FALSE(
        adminExec(s, u("postgres"),
                  u("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(db.name())));
    const QDateTime at(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
    const RunRow run{0,
                     kod.value(),
                     9,
                     at,
                     at.addSecs(60),
                     u("Класс-1"),
                     {1, 2, 1},
                     1,
                     {{Sc::ElMu, Score::whole(2)}},
                     u("Иванов"),
                     u("Иван"),
                     u("Иванович")};
    const QString lost = serverConnectionLostMessage() + QLatin1Char('\n') + db.location().display();
    auto first = saveRunOfSubject(c.value(), run);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().message, lost);
    auto second = saveRun(c.value(), run); // tried again on the same connection
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message, lost);
    auto again = Connection::openServer(db.location(), {});
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_EQ(adminValue(s, db.name(), u("SELECT COUNT(*) FROM Runs")).toInt(), 0);
    EXPECT_EQ((**loadScores(again.value(), kod.value()))[Sc::ElMu].toDouble(), 0);
    // Once the session is back, the same run is stored.
    auto stored = saveRunOfSubject(again.value(), run);
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    EXPECT_EQ(stored.value(), RunStoring::Added);
}

TEST(ServerFailures, ServerShutDownMidSessionAndTlsItDoesNotOffer)
{
    OwnPgServer own(false);
    ASSERT_TRUE(own.server()) << own.error().toStdString();
    const PgServer s = *own.server();
    ASSERT_FALSE(adminExec(s, u("postgres"), u("CREATE DATABASE evrimo")));
    ServerLocation where{s.host, s.port, u("evrimo"), s.admin, false};
    auto c = Connection::createOnServer(where, {});
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    ASSERT_TRUE(addSubject(c.value(), subject()).ok());

    // This server has no TLS: a connection that requires it is refused.
    auto tls = Connection::openServer(where, {}, true);
    ASSERT_FALSE(tls.ok());
    EXPECT_TRUE(tls.error().message.startsWith(u("Сервер базы данных не поддерживает защищённое соединение (TLS)")))
        << tls.error().message.toStdString();

    ASSERT_TRUE(own.stopFast());
    auto r = addSubject(c.value(), subject());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, serverShuttingDownMessage() + QLatin1Char('\n') + where.display());
    // The next screen finds no server at all.
    auto next = Connection::openServer(where, {});
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(next.error().message, serverUnreachableMessage() + QLatin1Char('\n') + where.display());
}
