// Telling why a connection to the server cannot be made, by codes.
#include "ServerProbe.h"

#include "Libpq.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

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

// The SQLSTATE of the first error the server sent after authentication, as libpq's trace of the protocol shows it
// (a line "… B <length> ErrorResponse … C "3D000" …"): the code field, never the message.
QByteArray tracedState(const QByteArray &trace)
{
    for (const QByteArray &line : trace.split('\n')) {
        if (!line.contains("\tB\t") || !line.contains("\tErrorResponse\t"))
            continue;
        const qsizetype at = line.indexOf(" C \"");
        if (at >= 0 && line.size() >= at + 9 && line.at(at + 9) == '"')
            return line.mid(at + 4, 5);
    }
    return {};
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

ConnectFault whyNoConnection(const ServerLocation &where, const QString &password, const ServerLimits &limits)
{
    const libpq::Api *pq = libpq::loaded();
    if (!pq)
        return ConnectFault::Unknown;
    if (!resolves(where))
        return ConnectFault::Unreachable;
    QList<std::pair<QByteArray, QByteArray>> params{{"host", where.host.toUtf8()},
                                                    {"port", QByteArray::number(where.port)},
                                                    {"dbname", where.database.toUtf8()},
                                                    {"user", where.user.toUtf8()},
                                                    {"password", password.toUtf8()}};
    params << serverOptions(limits);
    std::vector<const char *> keys, values;
    for (const auto &[k, v] : params) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn *c = pq->connectStartParams(keys.data(), values.data(), 0);
    if (!c)
        return ConnectFault::Unknown;
    char *traceText = nullptr;
    size_t traceSize = 0;
    FILE *trace = ::open_memstream(&traceText, &traceSize);
    if (trace)
        pq->trace(c, trace);

    const QDeadlineTimer deadline(qint64(limits.connectTimeoutS) * 1000 + 500);
    ConnStatusType last = pq->status(c);
    PostgresPollingStatusType st = last == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    int socketError = 0;
    bool timedOut = false;
    while (st == PGRES_POLLING_READING || st == PGRES_POLLING_WRITING) {
        pollfd p{pq->socket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            timedOut = true;
            break;
        }
        if (pq->status(c) == CONNECTION_STARTED && (p.revents & (POLLERR | POLLHUP))) {
            // The connect() itself failed: its errno says why. Reading it clears it, so the attempt ends here.
            int e = 0;
            socklen_t size = sizeof e;
            if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &e, &size) == 0 && e != 0) {
                socketError = e;
                break;
            }
        }
        st = pq->connectPoll(c);
        if (st != PGRES_POLLING_FAILED)
            last = pq->status(c);
    }
    const bool needsPassword = pq->connectionNeedsPassword(c) != 0;
    if (trace) {
        pq->untrace(c);
        std::fclose(trace);
    }
    pq->finish(c);
    const QByteArray state = tracedState(QByteArray(traceText, qsizetype(traceSize)));
    std::free(traceText);

    if (st == PGRES_POLLING_OK)
        return ConnectFault::Connected;
    if (!state.isEmpty()) // the server refused after authentication, and said why
        return faultOfState(state);
    if (needsPassword)
        return ConnectFault::Login;
    if (socketError == ECONNREFUSED)
        return ConnectFault::Refused;
    if (socketError != 0 || timedOut || last == CONNECTION_STARTED)
        return ConnectFault::Unreachable;
    if (last == CONNECTION_SSL_STARTUP && limits.requireTls)
        return ConnectFault::NoTls;
    // The server answered and refused before or during authentication. libpq's ping tells a server that accepts no
    // connections now (57P03) from one that answered.
    switch (pq->pingParams(keys.data(), values.data(), 0)) {
    case PQPING_REJECT:
        return ConnectFault::ShuttingDown;
    case PQPING_NO_RESPONSE:
        return ConnectFault::Refused;
    default:
        return ConnectFault::Login;
    }
}

} // namespace store
