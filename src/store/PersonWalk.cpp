// The walk over the Person rows, through the database's own client library where the driver has one.
#include "PersonWalk.h"

#include "Libpq.h"
#include "Persons.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringDecoder>

#include <sqlite3.h>

#include <charconv>
#include <memory>
#include <optional>
#include <type_traits>

namespace store {
namespace {

const char kPersonRows[] = "Select * from Person ORDER BY KoD";

template <typename Handle> Handle nativeHandle(const QSqlDatabase &db, const char *typeName)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<const Handle *>(h.constData());
}

// The code as the file's driver would give it: a whole number as a 64-bit number, a fraction as a double, a text
// as a text.
QVariant sqliteValue(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, col));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, col)));
    }
    default: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, col));
        return QVariant(QString(text, sqlite3_column_bytes16(st, col) / qsizetype(sizeof(QChar))));
    }
    }
}

QStringView sqliteText(sqlite3_stmt *st, int col)
{
    if (col < 0)
        return {};
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, col));
    if (!text)
        return {};
    return {text, sqlite3_column_bytes16(st, col) / qsizetype(sizeof(QChar))};
}

int sqliteColumn(sqlite3_stmt *st, const char *name)
{
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
        if (qstricmp(sqlite3_column_name(st, i), name) == 0)
            return i;
    return -1;
}

Result<void> walkFile(const ConnectionPtr &conn, sqlite3 *db, const std::function<void(const PersonNames &)> &visit)
{
    const auto failure = [&conn, db](int code) {
        return conn->failure(QSqlError(QStringLiteral("Unable to fetch row"),
                                       QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))),
                                       QSqlError::StatementError, QString::number(code)));
    };
    sqlite3_stmt *raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, kPersonRows, -1, &raw, nullptr); rc != SQLITE_OK)
        return failure(rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    const int kod = sqliteColumn(raw, "KoD");
    const int famil = sqliteColumn(raw, "Famil");
    const int imya = sqliteColumn(raw, "Imya");
    const int otchest = sqliteColumn(raw, "Otchest");
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        visit(PersonNames{kod < 0 ? QVariant() : sqliteValue(raw, kod), sqliteText(raw, famil), sqliteText(raw, imya),
                          sqliteText(raw, otchest)});
    if (rc != SQLITE_DONE)
        return failure(rc);
    // The pages the walk brought into the connection's cache are not needed again soon; a list of a hundred thousand
    // subjects would keep them while it is up.
    sqlite3_db_release_memory(db);
    return {};
}

// The server's value as its driver would give it: whole numbers as numbers, everything else as text.
QVariant serverValue(const libpq::Api &pq, const PGresult *res, int row, int col)
{
    if (pq.getisnull(res, row, col))
        return QVariant(QMetaType::fromType<QString>());
    const char *text = pq.getvalue(res, row, col);
    const int length = pq.getlength(res, row, col);
    const Oid type = pq.ftype(res, col);
    if (type == 20 || type == 21 || type == 23) { // int8, int2, int4
        qint64 v = 0;
        if (const auto [end, ec] = std::from_chars(text, text + length, v); ec == std::errc() && end == text + length)
            return type == 20 ? QVariant(v) : QVariant(int(v));
    }
    if (type == 700 || type == 701) // float4, float8
        return QVariant(QByteArray(text, length).toDouble());
    return QVariant(QString::fromUtf8(text, length));
}

// The rows come one by one as the server sends them, so the walk goes on while the server is still reading.
Result<void> walkServer(const ConnectionPtr &conn, const libpq::Api &pq, PGconn *pg,
                        const std::function<void(const PersonNames &)> &visit)
{
    if (!pq.sendQuery(pg, kPersonRows) || !pq.setSingleRowMode(pg)) {
        // Whatever was sent is answered before the connection is used again.
        while (PGresult *left = pq.getResult(pg))
            pq.clear(left);
        return conn->failure(libpq::errorOf(pq, pg, nullptr));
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
        const libpq::ResultPtr res(raw, pq.clear);
        const ExecStatusType status = pq.resultStatus(raw);
        if (status != PGRES_SINGLE_TUPLE) {
            if (status != PGRES_TUPLES_OK && !failed)
                failed = libpq::errorOf(pq, pg, raw);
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
        return conn->failure(*failed);
    return {};
}

Result<void> walkRecordset(const ConnectionPtr &conn, const std::function<void(const PersonNames &)> &visit)
{
    auto rs = personRows(conn);
    if (!rs)
        return rs.error();
    auto &r = *rs.value();
    const int kod = r.column(QStringLiteral("KoD"));
    const int famil = r.column(QStringLiteral("Famil"));
    const int imya = r.column(QStringLiteral("Imya"));
    const int otchest = r.column(QStringLiteral("Otchest"));
    for (; !r.eof(); r.moveNext()) {
        const QString f = r.field(famil).toString(), i = r.field(imya).toString(), o = r.field(otchest).toString();
        visit(PersonNames{r.field(kod), f, i, o});
    }
    if (const auto &e = r.walkError())
        return *e;
    r.close();
    return {};
}

} // namespace

Result<void> walkPersonNames(const ConnectionPtr &conn, const std::function<void(const PersonNames &)> &visit)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    const QSqlDatabase db = conn->db();
    if (conn->dialect() == Dialect::SQLite)
        if (auto *file = nativeHandle<sqlite3 *>(db, "sqlite3*"))
            return walkFile(conn, file, visit);
    if (conn->dialect() == Dialect::PostgreSQL)
        if (auto *server = libpq::handle(db))
            if (const libpq::Api *pq = libpq::loaded())
                return walkServer(conn, *pq, server, visit);
    return walkRecordset(conn, visit);
}

} // namespace store
