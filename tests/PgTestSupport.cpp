// Reaching the test run's PostgreSQL server as its superuser.
#include "PgTestSupport.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString kScript = QStringLiteral(EVRIMO_SOURCE_DIR "/scripts/pg-test-server.sh");

std::optional<PgServer> readEnvFile(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the PostgreSQL test server is not running (no %1)").arg(path);
        return std::nullopt;
    }
    PgServer s;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("EVRIMO_PG_HOST"))
            s.host = value;
        else if (key == QLatin1String("EVRIMO_PG_PORT"))
            s.port = value.toInt();
        else if (key == QLatin1String("EVRIMO_PG_ADMIN"))
            s.admin = value;
        else if (key == QLatin1String("EVRIMO_PG_DATA"))
            s.data = value;
        else if (key == QLatin1String("EVRIMO_PG_SSL"))
            s.ssl = value == QLatin1String("on");
    }
    if (s.host.isEmpty() || s.port == 0 || s.admin.isEmpty()) {
        if (why)
            *why = QStringLiteral("%1 does not name a server").arg(path);
        return std::nullopt;
    }
    return s;
}

QString nextName()
{
    static QAtomicInt counter;
    return QStringLiteral("evrimo-test-admin-%1").arg(counter.fetchAndAddRelaxed(1));
}

template <class F> auto withAdmin(const PgServer &server, const QString &database, F f)
{
    const QString name = nextName();
    auto result = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.admin);
        db.setDatabaseName(database);
        if (!db.open())
            return f(db, std::optional<QString>(db.lastError().text()));
        auto r = f(db, std::optional<QString>());
        db.close();
        return r;
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

std::optional<PgServer> testServer(QString *why)
{
    const QByteArray env = qgetenv("EVRIMO_PG_TEST_ENV");
    if (env.isEmpty()) {
        if (why)
            *why = QStringLiteral("EVRIMO_PG_TEST_ENV is not set: run the test through ctest, which starts the "
                                  "PostgreSQL test server");
        return std::nullopt;
    }
    return readEnvFile(QString::fromLocal8Bit(env), why);
}

std::optional<QString> adminExec(const PgServer &server, const QString &database, const QString &sql)
{
    return withAdmin(server, database,
                     [&sql](QSqlDatabase &db, const std::optional<QString> &openError) -> std::optional<QString> {
                         if (openError)
                             return openError;
                         for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
                             QSqlQuery q(db);
                             if (!q.exec(statement))
                                 return q.lastError().text() + QStringLiteral(" in: ") + statement;
                         }
                         return std::nullopt;
                     });
}

QVariant adminValue(const PgServer &server, const QString &database, const QString &sql)
{
    return withAdmin(server, database, [&sql](QSqlDatabase &db, const std::optional<QString> &openError) {
        if (openError)
            return QVariant();
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    });
}

ScopedServerDatabase::ScopedServerDatabase(PgServer server) : m_server(std::move(server))
{
    m_name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    if (auto e = adminExec(m_server, QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + m_name))
        m_error = *e;
}

ScopedServerDatabase::~ScopedServerDatabase()
{
    if (ok())
        adminExec(m_server, QStringLiteral("postgres"),
                  QStringLiteral("DROP DATABASE ") + m_name + QStringLiteral(" WITH (FORCE)"));
}

store::ServerLocation ScopedServerDatabase::location(const QString &user) const
{
    store::ServerLocation l;
    l.host = m_server.host;
    l.port = m_server.port;
    l.database = m_name;
    l.user = user.isEmpty() ? m_server.admin : user;
    return l;
}

OwnPgServer::OwnPgServer(bool ssl)
{
    QProcess p;
    QStringList args{kScript, QStringLiteral("start"), m_state.path()};
    if (!ssl)
        args << QStringLiteral("nossl");
    p.start(QStringLiteral("bash"), args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        m_error =
            QStringLiteral("could not start a PostgreSQL server: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return;
    }
    m_server = readEnvFile(m_state.filePath(QStringLiteral("server.env")), &m_error);
}

OwnPgServer::~OwnPgServer()
{
    QProcess p;
    p.start(QStringLiteral("bash"), {kScript, QStringLiteral("stop"), m_state.path()});
    p.waitForFinished(180000);
}

bool OwnPgServer::stopFast()
{
    if (!m_server)
        return false;
    QProcess p;
    const QString pgCtl = QStringLiteral("ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1");
    // Only the server stops here; its folder goes with the object.
    const QString cmd = QStringLiteral("bin=$(%1); if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- "
                                       "\"$bin/pg_ctl\" -D '%2/db' -m fast -w stop; else \"$bin/pg_ctl\" -D '%2/db' "
                                       "-m fast -w stop; fi")
                            .arg(pgCtl, m_server->data);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), cmd});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

bool OwnPgServer::start()
{
    if (!m_server)
        return false;
    QProcess p;
    const QString pgCtl = QStringLiteral("ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1");
    // The options the script started it with, so that it comes back where the tests reach it.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c ssl=%3 "
                                           "-c max_connections=200")
                                .arg(QString::number(m_server->port), m_server->data,
                                     m_server->ssl ? QStringLiteral("on") : QStringLiteral("off"));
    const QString ctl = QStringLiteral("\"$bin/pg_ctl\" -D '%1/db' -l '%1/server.log' -w -t 60 -o '%2' start")
                            .arg(m_server->data, options);
    const QString cmd =
        QStringLiteral("bin=$(%1); if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- %2; else %2; fi")
            .arg(pgCtl, ctl);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), cmd});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

PgServer theServer()
{
    QString why;
    auto s = testServer(&why);
    if (!s) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    return *s;
}
