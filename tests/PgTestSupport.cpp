// Reaching the test run's PostgreSQL server as its superuser.
#include "PgTestSupport.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The script that OwnPgServer runs through bash, with "start" or "stop" and the folder the cluster
// lives in.
const QString kScript = QStringLiteral(EVRIMO_SOURCE_DIR "/scripts/pg-test-server.sh");

// Reads KEY=VALUE lines. Lines without '=' are skipped and unknown keys are ignored, and a key
// given twice keeps its last value. Host, port and admin are required; data and ssl may be absent.
// A port that does not read as a number becomes 0, so the file then names no server. For example,
// "EVRIMO_PG_PORT=54321" gives port 54321, and "EVRIMO_PG_SSL=yes" leaves ssl false, since only
// "on" turns it on.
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

// Each call gives a name not used before in this process (evrimo-test-admin-0, then -1, and so
// on), so concurrent or nested withAdmin calls never share a connection.
QString nextName()
{
    static QAtomicInt counter;
    return QStringLiteral("evrimo-test-admin-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Opens a superuser connection to `database` and hands it to f together with the open error, if
// any; f makes the result in both cases. The inner lambda ends every QSqlDatabase handle before
// removeDatabase, which Qt otherwise reports as a connection still in use.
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

// The variable holds the path of the env file; unset or empty means no server.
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

// Splits on ";\n" exactly, so statements joined by ";" on one line go as one text. The last
// statement may leave out its semicolon. Stops at the first failing statement, whose text is
// appended to the error; the statements before it are not undone here.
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

// The first column of the first row. An invalid QVariant stands alike for a failed connection, a
// failed query or no rows.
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
    // Id128 gives 32 hex digits without braces or dashes, and the t_ prefix starts the name with a
    // letter, so it needs no quoting as an identifier.
    m_name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    // Created through the postgres maintenance database. A failure keeps its text, and ok() is
    // then false.
    if (auto e = adminExec(m_server, QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + m_name))
        m_error = *e;
}

ScopedServerDatabase::~ScopedServerDatabase()
{
    // Only a database that was created is dropped. WITH (FORCE) ends sessions still connected to
    // it, which a plain DROP refuses. Errors of the drop are ignored.
    if (ok())
        adminExec(m_server, QStringLiteral("postgres"),
                  QStringLiteral("DROP DATABASE ") + m_name + QStringLiteral(" WITH (FORCE)"));
}

// An empty user means the superuser. Host and port are the server's own, not a proxy's.
store::ServerLocation ScopedServerDatabase::location(const QString &user) const
{
    store::ServerLocation l;
    l.host = m_server.host;
    l.port = m_server.port;
    l.database = m_name;
    l.user = user.isEmpty() ? m_server.admin : user;
    return l;
}

// The script builds a cluster in the temporary folder m_state, with SSL unless "nossl" is passed,
// and writes server.env there, read like the shared server's file. A wait beyond 180 s or a
// nonzero exit leaves m_server empty, with the script's error output in m_error.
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

// Runs even when starting failed, and its result is not checked. The folder itself goes afterwards
// with m_state, since members are destroyed after this body.
OwnPgServer::~OwnPgServer()
{
    QProcess p;
    p.start(QStringLiteral("bash"), {kScript, QStringLiteral("stop"), m_state.path()});
    p.waitForFinished(180000);
}

// False when no server was started.
bool OwnPgServer::stopFast()
{
    if (!m_server)
        return false;
    QProcess p;
    // The highest-versioned PostgreSQL bin folder; sort -V orders versions by number, for example
    // 9 before 16. As root, pg_ctl runs as the postgres user through runuser.
    const QString pgCtl = QStringLiteral("ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1");
    // Only the server stops here; its folder goes with the object.
    const QString cmd = QStringLiteral("bin=$(%1); if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- "
                                       "\"$bin/pg_ctl\" -D '%2/db' -m fast -w stop; else \"$bin/pg_ctl\" -D '%2/db' "
                                       "-m fast -w stop; fi")
                            .arg(pgCtl, m_server->data);
    // True only when the script ends within 120 s with exit code 0.
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), cmd});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

bool OwnPgServer::restartImmediate()
{
    if (!m_server)
        return false;
    QProcess p;
    const QString pgCtl = QStringLiteral("ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1");
    // pg_ctl restart starts the server again with the options it was started with.
    const QString ctl = QStringLiteral("\"$bin/pg_ctl\" -D '%1/db' -l '%1/server.log' -m immediate -w -t 60 restart")
                            .arg(m_server->data);
    // -w -t 60 makes pg_ctl wait up to 60 s for the server to accept connections again; the log
    // stays in the cluster's folder.
    const QString cmd =
        QStringLiteral("bin=$(%1); if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- %2; else %2; fi")
            .arg(pgCtl, ctl);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), cmd});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

bool OwnPgServer::signalAll(int signal)
{
    if (!m_server)
        return false;
    // The postmaster's pid is the first line of postmaster.pid; a number that does not parse gives
    // 0, refused below.
    QFile pidFile(m_server->data + QStringLiteral("/db/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    if (postmaster <= 0)
        return false;
    QList<pid_t> all{postmaster};
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the parent follows the closing parenthesis and the state.
        const QByteArray line = stat.readAll();
        // The process name may hold spaces and parentheses, so the split starts after the last
        // ')'. Skipping ") " leaves the state at rest[0] and the parent at rest[1]: "123
        // (postgres: x) S 100 ..." gives "S" and "100".
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toInt() == postmaster)
            all << pid_t(entry.toInt());
    }
    // A backend may end between the listing and its signal: only the postmaster must take it.
    bool ok = true;
    // A failed signal to the postmaster always counts; for the others, only errors other than
    // ESRCH (the process is gone) count.
    for (pid_t pid : all)
        if (::kill(pid, signal) != 0 && (pid == postmaster || errno != ESRCH))
            ok = false;
    return ok;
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
    // Waits up to 60 s for the server to accept connections, inside the 120 s allowed to the whole
    // command.
    const QString ctl = QStringLiteral("\"$bin/pg_ctl\" -D '%1/db' -l '%1/server.log' -w -t 60 -o '%2' start")
                            .arg(m_server->data, options);
    const QString cmd =
        QStringLiteral("bin=$(%1); if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- %2; else %2; fi")
            .arg(pgCtl, ctl);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), cmd});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// On failure the test is marked failed but goes on, with an empty host and port 0.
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

// Port 0 lets the kernel pick a free port, read back with getsockname. On any failure the test
// fails, m_port stays 0 and no acceptor thread runs.
LostCommitProxy::LostCommitProxy(const PgServer &server) : m_server(server)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size) != 0) {
        ADD_FAILURE() << "the proxy cannot listen on 127.0.0.1";
        return;
    }
    m_port = ntohs(at.sin_port);
    // Started last, once m_port is known.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// The listener's shutdown wakes the blocked accept4, so the acceptor ends and adds no more relays.
// The relay sockets are then shut down to wake the relays' polls, and the relays are joined. Only
// then are descriptors closed, so no thread still uses one. The first lock is released before the
// joins because relays take m_mutex to register their server socket.
LostCommitProxy::~LostCommitProxy()
{
    m_stop = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (int s : m_sockets)
            ::shutdown(s, SHUT_RDWR);
    }
    for (std::thread &t : m_threads)
        t.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (int s : m_sockets)
        ::close(s);
    if (m_listener >= 0)
        ::close(m_listener);
}

// Database, user and other fields stay those of `direct`; only host and port lead to the proxy.
store::ServerLocation LostCommitProxy::location(const store::ServerLocation &direct) const
{
    store::ServerLocation l = direct;
    l.host = QStringLiteral("127.0.0.1");
    l.port = m_port;
    return l;
}

// Each accepted connection gets its own relay thread. A failing accept, including the one woken by
// the destructor's shutdown, ends the loop.
void LostCommitProxy::acceptLoop()
{
    while (!m_stop) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(client);
        m_threads.emplace_back([this, client] { relay(client); });
    }
}

namespace {

// Four bytes from `at`, read as an unsigned big-endian number, the byte order of the protocol's
// lengths: bytes 00 00 00 08 give 8. The caller ensures the four bytes are there.
quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

// send may take only part of the data, so it loops until all of it has passed. MSG_NOSIGNAL turns
// a write to a closed peer into an error, instead of a SIGPIPE ending the test program.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void LostCommitProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(server);
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(m_server.port));
    ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    // When the server cannot be reached, the client's connection is cut; its descriptor stays open
    // until the destructor closes it.
    if (::connect(server, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    QByteArray fromClient;
    bool started = false;         // the startup message has passed; typed messages follow
    bool losingReply = false;     // a COMMIT has passed whose reply is to be lost
    bool statementPassed = false; // the statement whose reply is to be lost has passed; its Sync commits it
    char buffer[16384];
    for (;;) {
        // Waits on both directions without a timeout; a peer closing or the destructor's shutdown
        // ends the wait.
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            return;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            // After losingReply, whatever the server sends next is dropped, never passed on. A
            // read of zero or less without losingReply is the server closing, which also cuts the
            // client.
            if (n <= 0 || losingReply) {
                // The server's reply to the COMMIT (or its end) arrived: the commit is done, and the client never
                // hears of it.
                if (losingReply)
                    ++m_lost;
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
            if (!sendAll(client, buffer, n))
                return;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::shutdown(server, SHUT_RDWR);
                return;
            }
            fromClient.append(buffer, n);
            // Whole messages pass one by one.
            for (;;) {
                // Before the startup message, requests carry no type byte, only an eight-byte
                // header: a length, then a code.
                if (!started) {
                    if (fromClient.size() < 8)
                        break;
                    const quint32 length = bigEndian32(fromClient, 0), code = bigEndian32(fromClient, 4);
                    if (length == 8 && (code == 80877103 || code == 80877104)) { // TLS or GSS asked: declined
                        fromClient.remove(0, 8);
                        // 'N' refuses the request, so the client goes on unencrypted on the same
                        // connection; the eight bytes are not passed on.
                        if (!sendAll(client, "N", 1))
                            return;
                        continue;
                    }
                    // This length counts the whole message, its own four bytes included, so the
                    // loop waits until all of it is buffered.
                    if (fromClient.size() < qsizetype(length))
                        break;
                    if (!sendAll(server, fromClient.constData(), length))
                        return;
                    fromClient.remove(0, length);
                    started = true;
                    continue;
                }
                if (fromClient.size() < 5)
                    break;
                // A typed message is one type byte, then a length that counts itself but not the
                // type byte, hence the +1. A Query "COMMIT" is 'Q' with length 4 + 7 = 11 (the
                // text and its zero byte), 12 bytes in all.
                const qsizetype length = qsizetype(bigEndian32(fromClient, 1)) + 1;
                if (fromClient.size() < length)
                    break;
                // Bytes 5 up to the closing zero byte: 12 - 6 = 6 bytes, "COMMIT". Trimming and
                // upper case let " commit " match, but not "COMMIT;".
                const QByteArray text = fromClient.mid(5, length - 6).trimmed().toUpper();
                // Only a simple Query of exactly COMMIT counts, and only while m_toLose is above
                // zero.
                if (fromClient[0] == 'Q' && text == "COMMIT" && m_toLose > 0) {
                    --m_toLose;
                    losingReply = true;
                }
                if (fromClient[0] == 'P') { // the statement's name, then its text, each ended by a zero byte
                    const QByteArray body = fromClient.mid(5, length - 5);
                    const qsizetype nameEnd = body.indexOf('\0');
                    // The text runs up to the zero byte after the name.
                    const QByteArray statement = body.mid(nameEnd + 1).split('\0').value(0).trimmed().toUpper();
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    // A prefix match, with both sides in upper case; a match is used up at once.
                    if (!m_statementToLose.isEmpty() && statement.startsWith(m_statementToLose)) {
                        m_statementToLose.clear();
                        statementPassed = true;
                    }
                }
                // The Sync after the matching Parse marks the reply as lost. The Sync is still
                // passed on, so the server carries out and commits the statement.
                if (fromClient[0] == 'S' && statementPassed) {
                    statementPassed = false;
                    losingReply = true;
                }
                // Every message, the COMMIT and the Sync included, reaches the server; the flags
                // act only on what the server sends back.
                if (!sendAll(server, fromClient.constData(), length))
                    return;
                fromClient.remove(0, length);
            }
        }
    }
}
