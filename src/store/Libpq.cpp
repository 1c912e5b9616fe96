// Talking to the server through the client library its driver loaded.
#include "Libpq.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QVector>

#include <dlfcn.h>

#include <cmath>
#include <type_traits>

namespace store::libpq {

const Api *loaded()
{
    static const std::optional<Api> lib = []() -> std::optional<Api> {
        void *h = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return std::nullopt;
        Api a;
        bool all = true;
        const auto get = [h, &all](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
            all = all && fn;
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
        return all ? std::optional<Api>(a) : std::nullopt; // the library stays loaded with the driver
    }();
    return lib ? &*lib : nullptr;
}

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

QSqlError errorOf(const Api &pq, PGconn *pg, const PGresult *res)
{
    const char *state = res ? pq.resultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = res ? pq.resultErrorMessage(res) : nullptr;
    if (!text || !*text)
        text = pq.errorMessage(pg);
    return QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(text), QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

namespace {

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

} // namespace

std::optional<Result<ResultPtr>> execDirect(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds)
{
    if (!conn || conn->dialect() != Dialect::PostgreSQL)
        return std::nullopt;
    const Api *pq = loaded();
    PGconn *pg = handle(conn->db());
    // A statement of the driver's still sending its rows keeps the connection busy: the driver goes on with it.
    if (!pq || !pg || pq->transactionStatus(pg) == PQTRANS_ACTIVE || pq->transactionStatus(pg) == PQTRANS_UNKNOWN)
        return std::nullopt;
    const Statement s = statement(sql, binds);
    QVector<const char *> values;
    values.reserve(s.values.size());
    for (int i = 0; i < s.values.size(); ++i)
        values.append(s.nulls[i] ? nullptr : s.values[i].constData());
    ResultPtr res(
        pq->execParams(pg, s.sql.constData(), int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0),
        pq->clear);
    const ExecStatusType status = res ? pq->resultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return Result<ResultPtr>(conn->failure(errorOf(*pq, pg, res.get())));
    return Result<ResultPtr>(std::move(res));
}

} // namespace store::libpq
