// Telling why a connection to the server cannot be made, by codes.
#include "ServerProbe.h"

#include "Libpq.h"

#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>

namespace store {

QList<std::pair<QByteArray, QByteArray>> serverOptions(const ServerLimits &limits)
{
    QList<std::pair<QByteArray, QByteArray>> o{
        {"sslmode", limits.requireTls ? "require" : "prefer"},
        {"connect_timeout", QByteArray::number(limits.connectTimeoutS)},
        {"application_name", "evrimo"},
        // A server or network gone silent is noticed: probes after 10 s of quiet, every 5 s, three unanswered end
        // the connection; data the server has not acknowledged for 15 s ends it too.
        {"keepalives", "1"},
        {"keepalives_idle", "10"},
        {"keepalives_interval", "5"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "15000"},
    };
    if (limits.statementTimeoutS > 0)
        o.append({"options", "-c statement_timeout=" + QByteArray::number(limits.statementTimeoutS * 1000)});
    return o;
}

namespace {

ConnectFault faultOfState(const QByteArray &state)
{
    if (state == "57P03" || state == "57P01" || state == "57P02")
        return ConnectFault::ShuttingDown;
    if (state == "3D000")
        return ConnectFault::NoDatabase;
    if (state == "28000" || state == "28P01")
        return ConnectFault::Login;
    if (state == "42501")
        return ConnectFault::NoRight;
    if (state.startsWith("53"))
        return ConnectFault::TooMany;
    return ConnectFault::Unknown;
}

// The name resolves to at least one address.
bool resolves(const ServerLocation &where)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc =
        ::getaddrinfo(where.host.toUtf8().constData(), QByteArray::number(where.port).constData(), &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return rc == 0;
}

} // namespace

ConnectFault whyNoConnection(const QSqlDatabase &db, const ServerLocation &where, const QString &password,
                             const ServerLimits &limits)
{
    if (!resolves(where))
        return ConnectFault::Unreachable;
    libpq::Params params{{"host", where.host.toUtf8()},
                         {"port", QByteArray::number(where.port)},
                         {"dbname", where.database.toUtf8()},
                         {"user", where.user.toUtf8()},
                         {"password", password.toUtf8()}};
    params << serverOptions(limits);
    const auto tried = libpq::attempt(db, params, limits.connectTimeoutS * 1000 + 500);
    if (!tried)
        return ConnectFault::Unknown;
    const libpq::Attempt &a = *tried;
    if (a.connected)
        return ConnectFault::Connected;
    if (!a.state.isEmpty()) // the server refused after authentication, and said why
        return faultOfState(a.state);
    if (a.needsPassword)
        return ConnectFault::Login;
    if (a.socketError == ECONNREFUSED)
        return ConnectFault::Refused;
    if (a.socketError != 0 || a.timedOut || a.noAnswer)
        return ConnectFault::Unreachable;
    if (a.stoppedAtTls && limits.requireTls)
        return ConnectFault::NoTls;
    // The server answered and refused before or during authentication. libpq's ping tells a server that accepts no
    // connections now (57P03) from one that answered.
    switch (libpq::ping(db, params)) {
    case libpq::Ping::Rejecting:
        return ConnectFault::ShuttingDown;
    case libpq::Ping::NoResponse:
        return ConnectFault::Refused;
    case libpq::Ping::Accepting:
    case libpq::Ping::NoAttempt:
        break;
    }
    return ConnectFault::Login;
}

} // namespace store
