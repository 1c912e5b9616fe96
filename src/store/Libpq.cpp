// Talking to the server through the client library its driver loaded.
#include "Libpq.h"

#include "PersonWalk.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringDecoder>
#include <QVector>

#include <libpq-fe.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace store::libpq {

namespace {

// libpq's functions from the copy the server's driver calls.
struct Api {
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQsendQuery) sendQuery = nullptr;
    decltype(&PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&PQgetResult) getResult = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQtransactionStatus) transactionStatus = nullptr;
    decltype(&PQfnumber) fnumber = nullptr;
    decltype(&PQntuples) ntuples = nullptr;
    decltype(&PQnfields) nfields = nullptr;
    decltype(&PQgetisnull) getisnull = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQftype) ftype = nullptr;
    decltype(&PQconnectStartParams) connectStartParams = nullptr;
    decltype(&PQconnectPoll) connectPoll = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQconnectionNeedsPassword) connectionNeedsPassword = nullptr;
    decltype(&PQtrace) trace = nullptr;
    decltype(&PQuntrace) untrace = nullptr;
    decltype(&PQpingParams) pingParams = nullptr;
    QString file; // the loaded object that holds them
};

// The functions as `object`'s lookup finds them, when every one is there and all come from one loaded object.
std::optional<Api> resolve(void *object)
{
    if (!object)
        return std::nullopt;
    Api a;
    bool all = true;
    const void *base = nullptr;
    const auto get = [object, &all, &base, &a](auto &fn, const char *name) {
        void *found = ::dlsym(object, name);
        Dl_info info{};
        if (!found || ::dladdr(found, &info) == 0 || (base && info.dli_fbase != base)) {
            all = false;
            return;
        }
        if (!base) {
            base = info.dli_fbase;
            a.file = QString::fromLocal8Bit(info.dli_fname);
        }
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(found);
    };
    get(a.execParams, "PQexecParams");
    get(a.sendQuery, "PQsendQuery");
    get(a.setSingleRowMode, "PQsetSingleRowMode");
    get(a.getResult, "PQgetResult");
    get(a.clear, "PQclear");
    get(a.resultStatus, "PQresultStatus");
    get(a.resultErrorField, "PQresultErrorField");
    get(a.resultErrorMessage, "PQresultErrorMessage");
    get(a.errorMessage, "PQerrorMessage");
    get(a.transactionStatus, "PQtransactionStatus");
    get(a.fnumber, "PQfnumber");
    get(a.ntuples, "PQntuples");
    get(a.nfields, "PQnfields");
    get(a.getisnull, "PQgetisnull");
    get(a.getvalue, "PQgetvalue");
    get(a.getlength, "PQgetlength");
    get(a.ftype, "PQftype");
    get(a.connectStartParams, "PQconnectStartParams");
    get(a.connectPoll, "PQconnectPoll");
    get(a.status, "PQstatus");
    get(a.socket, "PQsocket");
    get(a.finish, "PQfinish");
    get(a.connectionNeedsPassword, "PQconnectionNeedsPassword");
    get(a.trace, "PQtrace");
    get(a.untrace, "PQuntrace");
    get(a.pingParams, "PQpingParams");
    return all ? std::optional<Api>(a) : std::nullopt;
}

// The loaded object that holds `address`, opened again without loading anything (closed by the caller), or null.
void *objectHolding(const void *address)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return nullptr;
    return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// libpq as the server driver's plugin finds it: looked up once, at the first connection of that driver. The library
// stays loaded with the plugin.
const Api *api(const QSqlDatabase &db)
{
    if (db.driverName() != postgresDriverName() || !db.driver())
        return nullptr;
    // The driver's class is the plugin's own: its description lies in the plugin's loaded object.
    static const std::optional<Api> found = [driver = db.driver()] {
        void *plugin = objectHolding(driver->metaObject());
        auto a = resolve(plugin);
        if (plugin)
            ::dlclose(plugin);
        return a;
    }();
    return found ? &*found : nullptr;
}

// The server connection under a Qt connection, or none (a file, another driver, a closed connection).
PGconn *handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver declares the type under its typedef; Qt may name it by the struct behind it.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// The failure of `res` (or of the connection, when there is no result) as the Qt driver would report it.
QSqlError errorOf(const Api &pq, PGconn *pg, const PGresult *res)
{
    const char *state = res ? pq.resultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = res ? pq.resultErrorMessage(res) : nullptr;
    if (!text || !*text)
        text = pq.errorMessage(pg);
    return QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(text), QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

QByteArray fraction(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

QByteArray text(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return fraction(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    default:
        return v.toString().toUtf8();
    }
}

// A statement and its values, ready to send.
struct Statement {
    QByteArray sql;
    QVector<QByteArray> values;
    QVector<bool> nulls;
};

Statement statement(const QString &sql, const QVariantList &binds)
{
    Statement s;
    QString numbered;
    numbered.reserve(sql.size() + 2 * binds.size());
    int mark = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted)
            numbered += QLatin1Char('$') + QString::number(++mark);
        else
            numbered += c;
    }
    s.sql = numbered.toUtf8();
    for (const QVariant &v : binds) {
        const bool null = !v.isValid() || v.isNull();
        s.nulls.append(null);
        s.values.append(null ? QByteArray() : text(v));
    }
    return s;
}

// The server's type codes (the OIDs of its catalogue of types) that the walk reads as numbers.
constexpr Oid kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kFloat4Oid = 700, kFloat8Oid = 701;

// The server's value as its driver would give it: whole numbers as numbers, everything else as text.
QVariant serverValue(const Api &pq, const PGresult *res, int row, int col)
{
    if (pq.getisnull(res, row, col))
        return QVariant(QMetaType::fromType<QString>());
    const char *text = pq.getvalue(res, row, col);
    const int length = pq.getlength(res, row, col);
    const Oid type = pq.ftype(res, col);
    if (type == kInt8Oid || type == kInt2Oid || type == kInt4Oid) {
        qint64 v = 0;
        if (const auto [end, ec] = std::from_chars(text, text + length, v); ec == std::errc() && end == text + length)
            return type == kInt8Oid ? QVariant(v) : QVariant(int(v));
    }
    if (type == kFloat4Oid || type == kFloat8Oid)
        return QVariant(QByteArray(text, length).toDouble());
    return QVariant(QString::fromUtf8(text, length));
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

// libpq's keywords and values as the null-ended arrays it takes.
struct Keywords {
    std::vector<const char *> keys, values;
    explicit Keywords(const Params &params)
    {
        for (const auto &[k, v] : params) {
            keys.push_back(k.constData());
            values.push_back(v.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
    }
};

} // namespace

bool foundIn(void *object)
{
    return resolve(object).has_value();
}

QString loadedFile(const QSqlDatabase &db)
{
    const Api *pq = api(db);
    return pq ? pq->file : QString();
}

std::optional<Result<Rows>> execDirect(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds)
{
    if (!conn || conn->dialect() != Dialect::PostgreSQL)
        return std::nullopt;
    const Api *pq = api(conn->db());
    PGconn *pg = handle(conn->db());
    // A statement of the driver's still sending its rows keeps the connection busy: the driver goes on with it.
    if (!pq || !pg || pq->transactionStatus(pg) == PQTRANS_ACTIVE || pq->transactionStatus(pg) == PQTRANS_UNKNOWN)
        return std::nullopt;
    const Statement s = statement(sql, binds);
    QVector<const char *> values;
    values.reserve(s.values.size());
    for (int i = 0; i < s.values.size(); ++i)
        values.append(s.nulls[i] ? nullptr : s.values[i].constData());
    const ResultPtr res(
        pq->execParams(pg, s.sql.constData(), int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0),
        pq->clear);
    const ExecStatusType status = res ? pq->resultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return Result<Rows>(conn->failure(errorOf(*pq, pg, res.get())));
    Rows rows;
    const int count = pq->ntuples(res.get()), fields = pq->nfields(res.get());
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        Row row;
        row.reserve(fields);
        for (int c = 0; c < fields; ++c)
            row.append(pq->getisnull(res.get(), r, c)
                           ? QByteArray()
                           : QByteArray(pq->getvalue(res.get(), r, c), pq->getlength(res.get(), r, c)));
        rows.append(row);
    }
    return Result<Rows>(std::move(rows));
}

// The rows come one by one as the server sends them, so the walk goes on while the server is still reading.
std::optional<Result<void>> walkPersonNames(const ConnectionPtr &conn, const char *sql, bool use,
                                            const std::function<void(const PersonNames &)> &visit)
{
    if (!use || !conn || conn->dialect() != Dialect::PostgreSQL)
        return std::nullopt;
    const Api *found = api(conn->db());
    PGconn *pg = handle(conn->db());
    if (!found || !pg)
        return std::nullopt;
    const Api &pq = *found;
    if (!pq.sendQuery(pg, sql) || !pq.setSingleRowMode(pg)) {
        // Whatever was sent is answered before the connection is used again.
        while (PGresult *left = pq.getResult(pg))
            pq.clear(left);
        return Result<void>(conn->failure(errorOf(pq, pg, nullptr)));
    }
    // The names arrive as UTF-8; each is decoded into a buffer of its own that every row reuses.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString buffers[3];
    QStringView names[3];
    int kod = -1;
    int cols[3] = {-1, -1, -1};
    bool first = true;
    std::optional<QSqlError> failed;
    while (PGresult *raw = pq.getResult(pg)) {
        const ResultPtr res(raw, pq.clear);
        const ExecStatusType status = pq.resultStatus(raw);
        if (status != PGRES_SINGLE_TUPLE) {
            if (status != PGRES_TUPLES_OK && !failed)
                failed = errorOf(pq, pg, raw);
            continue; // the rows' end, or a failure: the rest is drained
        }
        if (failed)
            continue;
        if (first) {
            kod = pq.fnumber(raw, "kod");
            cols[0] = pq.fnumber(raw, "famil");
            cols[1] = pq.fnumber(raw, "imya");
            cols[2] = pq.fnumber(raw, "otchest");
            first = false;
        }
        for (int i = 0; i < 3; ++i) {
            names[i] = {};
            if (cols[i] < 0 || pq.getisnull(raw, 0, cols[i]))
                continue;
            const QByteArrayView bytes(pq.getvalue(raw, 0, cols[i]), pq.getlength(raw, 0, cols[i]));
            if (buffers[i].size() < bytes.size())
                buffers[i].resize(bytes.size());
            QChar *end = utf8.appendToBuffer(buffers[i].data(), bytes);
            names[i] = QStringView(buffers[i].constData(), end - buffers[i].constData());
        }
        visit(PersonNames{kod < 0 ? QVariant() : serverValue(pq, raw, 0, kod), names[0], names[1], names[2]});
    }
    if (failed)
        return Result<void>(conn->failure(*failed));
    return Result<void>();
}

void shutdownSocket(const QSqlDatabase &db)
{
    // Only the socket is shut: the thread waiting on it wakes with the session lost, and libpq itself stays with
    // that thread.
    const Api *pq = api(db);
    if (PGconn *pg = handle(db); pq && pg)
        if (const int fd = pq->socket(pg); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
}

bool connectionBad(const QSqlDatabase &db)
{
    const Api *pq = api(db);
    PGconn *pg = handle(db);
    return pq && pg && pq->status(pg) == CONNECTION_BAD;
}

std::optional<Attempt> attempt(const QSqlDatabase &db, const Params &params, int timeoutMs)
{
    const Api *found = api(db);
    if (!found)
        return std::nullopt;
    const Api &pq = *found;
    const Keywords words(params);
    PGconn *c = pq.connectStartParams(words.keys.data(), words.values.data(), 0);
    if (!c)
        return std::nullopt;
    char *traceText = nullptr;
    size_t traceSize = 0;
    FILE *trace = ::open_memstream(&traceText, &traceSize);
    if (trace)
        pq.trace(c, trace);

    Attempt a;
    const QDeadlineTimer deadline(timeoutMs);
    ConnStatusType last = pq.status(c);
    PostgresPollingStatusType st = last == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (st == PGRES_POLLING_READING || st == PGRES_POLLING_WRITING) {
        pollfd p{pq.socket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            a.timedOut = true;
            break;
        }
        if (pq.status(c) == CONNECTION_STARTED && (p.revents & (POLLERR | POLLHUP))) {
            // The connect() itself failed: its errno says why. Reading it clears it, so the attempt ends here.
            int e = 0;
            socklen_t size = sizeof e;
            if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &e, &size) == 0 && e != 0) {
                a.socketError = e;
                break;
            }
        }
        st = pq.connectPoll(c);
        if (st != PGRES_POLLING_FAILED)
            last = pq.status(c);
    }
    a.needsPassword = pq.connectionNeedsPassword(c) != 0;
    if (trace) {
        pq.untrace(c);
        std::fclose(trace);
    }
    pq.finish(c);
    a.state = tracedState(QByteArray(traceText, qsizetype(traceSize)));
    std::free(traceText);
    a.connected = st == PGRES_POLLING_OK;
    a.noAnswer = last == CONNECTION_STARTED;
    a.stoppedAtTls = last == CONNECTION_SSL_STARTUP;
    return a;
}

Ping ping(const QSqlDatabase &db, const Params &params)
{
    const Api *pq = api(db);
    if (!pq)
        return Ping::NoAttempt;
    const Keywords words(params);
    switch (pq->pingParams(words.keys.data(), words.values.data(), 0)) {
    case PQPING_OK:
        return Ping::Accepting;
    case PQPING_REJECT:
        return Ping::Rejecting;
    case PQPING_NO_RESPONSE:
        return Ping::NoResponse;
    case PQPING_NO_ATTEMPT:
        break;
    }
    return Ping::NoAttempt;
}

} // namespace store::libpq
