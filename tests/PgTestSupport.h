// The throwaway PostgreSQL server of a test run (scripts/pg-test-server.sh, started by the ctest fixture pgserver)
// and databases of one test on it.
#pragma once

#include "store/Location.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct PgServer {
    QString host;
    int port = 0;
    QString admin; // the superuser; logs in without a password
    QString data;  // the cluster's folder
    bool ssl = false;
};

// The server named by the file in EVRIMO_PG_TEST_ENV; none, with the reason in `why`, when it is not running.
std::optional<PgServer> testServer(QString *why);

// The test run's server; a missing one fails the test (a server case never skips) and gives an empty PgServer.
PgServer theServer();

// Runs statements (separated by ";\n") as the superuser in `database`; the server's error text otherwise.
std::optional<QString> adminExec(const PgServer &server, const QString &database, const QString &sql);

// A value of one row, as the superuser.
QVariant adminValue(const PgServer &server, const QString &database, const QString &sql);

// A new, empty database for one test, dropped (with its sessions) when the object goes.
class ScopedServerDatabase {
public:
    explicit ScopedServerDatabase(PgServer server);
    ~ScopedServerDatabase();
    ScopedServerDatabase(const ScopedServerDatabase &) = delete;
    ScopedServerDatabase &operator=(const ScopedServerDatabase &) = delete;
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QString &name() const { return m_name; }
    const PgServer &server() const { return m_server; }
    // The database as the superuser reaches it.
    store::ServerLocation location(const QString &user = {}) const;

private:
    PgServer m_server;
    QString m_name;
    QString m_error;
};

// A cluster of a test's own, for tests that stop it; stopped and removed when the object goes.
class OwnPgServer {
public:
    explicit OwnPgServer(bool ssl = true);
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer &) = delete;
    OwnPgServer &operator=(const OwnPgServer &) = delete;
    const std::optional<PgServer> &server() const { return m_server; }
    const QString &error() const { return m_error; }
    // pg_ctl stop -m fast; true when the server has stopped.
    bool stopFast();
    // Starts the stopped server again on its folder and port; true when it accepts connections.
    bool start();
    // pg_ctl restart -m immediate: every session is cut at once, as by a crash; true when it accepts connections.
    bool restartImmediate();
    // Sends `signal` to the server and every process of it (SIGSTOP: the server neither answers nor refuses).
    bool signalAll(int signal);

private:
    QTemporaryDir m_state;
    std::optional<PgServer> m_server;
    QString m_error;
};

// A proxy on 127.0.0.1 in front of a server that loses the server's reply to a COMMIT: the COMMIT reaches the server
// and is carried out, then the proxy cuts the client's connection before the answer passes. Everything else passes
// unchanged; TLS is declined, so that the proxy reads the client's statements.
class LostCommitProxy {
public:
    explicit LostCommitProxy(const PgServer &server);
    ~LostCommitProxy();
    LostCommitProxy(const LostCommitProxy &) = delete;
    LostCommitProxy &operator=(const LostCommitProxy &) = delete;
    int port() const { return m_port; }
    // The replies of the next `count` COMMITs are lost.
    void loseNextCommits(int count) { m_toLose = count; }
    // The reply to the next statement sent with its values (a Parse message, then Sync) whose text begins with `start`
    // is lost the same way: alone in its transaction, it commits when its Sync reaches the server.
    void loseNextReplyTo(const QByteArray &start)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_statementToLose = start.toUpper();
    }
    // How many replies were lost so far.
    int lost() const { return m_lost; }
    // The server's location as reached through the proxy.
    store::ServerLocation location(const store::ServerLocation &direct) const;

private:
    void acceptLoop();
    void relay(int client);
    PgServer m_server;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_toLose{0};
    QByteArray m_statementToLose; // guarded by m_mutex
    std::atomic<int> m_lost{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
