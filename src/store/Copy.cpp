// Copying the tables row by row and digesting them alike on SQLite and PostgreSQL.
#include "Copy.h"

#include "base/ScoreSet.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSet>

#include <charconv>

namespace store {
namespace {

// The lowercased names of the score columns marked single. They are lowercased so the lookup in
// tableDigests matches the names requiredColumns gives, whatever their case.
QSet<QString> singleColumns()
{
    QSet<QString> s;
    for (const auto &c : scoreColumns())
        if (c.single)
            s.insert(QString::fromLatin1(c.name).toLower());
    return s;
}

// std::to_chars with no precision writes the shortest text that reads back to the same value, and
// 64 chars holds any double. For example, 0.1f becomes "0.1", not the digits of its widened
// double.
template <class F> QString shortest(F v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// A value as the digest reads it: the same on both dialects for the same stored value.
QString canonical(const QVariant &v, bool single)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer in a single column goes through float. A score that one driver returns as the
        // integer 3 and another as the real 3.0 then both read "3".
        return single ? shortest(static_cast<float>(v.toLongLong())) : QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // A single column is narrowed to float before printing. A single-precision score then
        // gives the same text whether the driver hands it over as a float or as its widened
        // double.
        return single ? shortest(static_cast<float>(v.toDouble())) : shortest(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

// The value bound into the target: a date as the text both dialects take for a date column.
QVariant portable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

// Rows come in orderColumn order, so both dialects feed the hash the rows in the same sequence.
QString selectAll(const QString &table)
{
    return QStringLiteral("SELECT ") + requiredColumns(table).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           table + QStringLiteral(" ORDER BY ") + orderColumn(table);
}

// The code the table's counter gives next.
Result<qint64> nextCode(const ConnectionPtr &conn, const QString &table)
{
    // sqlite_sequence holds the last code given out. A table with no entry there yields NULL,
    // which COALESCE turns into 0, so the next code is 1.
    if (conn->dialect() == Dialect::SQLite) {
        auto q =
            exec(conn, QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence WHERE name = ?"), {table});
        if (!q)
            return q.error();
        if (!q->next())
            return conn->failure(q->lastError());
        return q->value(0).toLongLong();
    }
    // The identity column's sequence, by the name the server gives it (quoted where it must be).
    auto name = exec(conn, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                     {table.toLower(), orderColumn(table).toLower()});
    if (!name)
        return name.error();
    if (!name->next() || name->value(0).isNull())
        return Error{QStringLiteral("В таблице %1 нет счётчика %2:\n%3").arg(table, orderColumn(table), conn->path())};
    const QString sequence = name->value(0).toString();
    // The first result is released before the second statement runs on the same connection.
    name->finish();
    // When is_called is false, last_value has not been handed out yet, so it is itself the next
    // code. For example, after codes 1 to 5 have been given, last_value is 5 and is_called is
    // true, so the next code is 6.
    auto q = exec(conn, QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM ") +
                            sequence);
    if (!q)
        return q.error();
    if (!q->next())
        return conn->failure(q->lastError());
    return q->value(0).toLongLong();
}

Result<void> setNextCode(const ConnectionPtr &conn, const QString &table, qint64 next)
{
    if (conn->dialect() == Dialect::PostgreSQL) {
        // With false as the third argument, `next` is exactly the value the following nextval
        // returns.
        auto q = exec(conn, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"),
                      {table.toLower(), orderColumn(table).toLower(), next});
        if (!q)
            return q.error();
        return {};
    }
    // The rows copied have set the file's counter to the highest code; a source counter past it is kept.
    auto q =
        exec(conn, QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"), {next - 1, table});
    if (!q)
        return q.error();
    // No row updated means the table has no entry yet. One is inserted only when next > 1, because
    // a missing entry already yields 1.
    if (q->numRowsAffected() == 0 && next > 1) {
        auto ins =
            exec(conn, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next - 1});
        if (!ins)
            return ins.error();
    }
    return {};
}

} // namespace

Result<QVector<TableDigest>> tableDigests(const ConnectionPtr &conn)
{
    // Computed once for every call.
    static const QSet<QString> singles = singleColumns();
    QVector<TableDigest> out;
    for (const QString &table : tableNames()) {
        auto rs = Recordset::open(conn, selectAll(table));
        if (!rs)
            return rs.error();
        const QStringList cols = requiredColumns(table);
        QVector<bool> single;
        for (const QString &c : cols)
            single << ((table == QLatin1String("PsyP") || table == QLatin1String("Runs")) &&
                       singles.contains(c.toLower()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        TableDigest d{table, 0, {}};
        for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
            QString line;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = r.field(i);
                // The length prefix keeps value boundaries unambiguous. For example, "ab" gives
                // "=2:ab;", an empty text gives "=0:;", and null gives "-;".
                if (v.isNull()) {
                    line += QStringLiteral("-;");
                } else {
                    const QString text = canonical(v, single[i]);
                    line += QStringLiteral("=%1:").arg(text.size()) + text + QLatin1Char(';');
                }
            }
            hash.addData(line.toUtf8());
            hash.addData(QByteArrayView("\n"));
            ++d.rows;
        }
        // This is checked after the loop, so a read that fails partway is not mistaken for the
        // table's end.
        if (rs.value()->walkError())
            return *rs.value()->walkError();
        d.sha256 = hash.result().toHex();
        out << d;
    }
    return out;
}

Result<void> copyTables(const ConnectionPtr &from, const ConnectionPtr &to)
{
    for (const QString &table : tableNames()) {
        const QStringList cols = requiredColumns(table);
        auto rs = Recordset::open(from, selectAll(table));
        if (!rs)
            return rs.error();
        // The insert is prepared once per table, and each row only rebinds the values.
        QSqlQuery insert(to->db());
        // The code and place of every row are copied as they are; the server takes them over its counter.
        if (!insert.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                            cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                            QStringLiteral("?, ").repeated(cols.size() - 1) + QStringLiteral("?)")))
            return to->failure(insert.lastError());
        for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
            for (int i = 0; i < cols.size(); ++i)
                insert.bindValue(i, portable(r.field(i)));
            if (!insert.exec())
                return to->failure(insert.lastError());
        }
        if (rs.value()->walkError())
            return *rs.value()->walkError();
        // The insert is released before the counter queries run on the target.
        insert.finish();

        auto sourceNext = nextCode(from, table);
        if (!sourceNext)
            return sourceNext.error();
        auto copiedNext = exec(to, QStringLiteral("SELECT COALESCE(MAX(") + orderColumn(table) +
                                       QStringLiteral("), 0) + 1 FROM ") + table);
        if (!copiedNext)
            return copiedNext.error();
        if (!copiedNext->next())
            return to->failure(copiedNext->lastError());
        // The larger of the two wins. For example, if the source deleted its last rows, its
        // counter may be at 11 while the highest copied code is 7, and 11 is kept. If the counter
        // is below the highest copied code + 1, that value is used instead.
        const qint64 next = std::max(sourceNext.value(), copiedNext->value(0).toLongLong());
        copiedNext->finish();
        if (auto set = setNextCode(to, table, next); !set)
            return set;
    }
    return {};
}

} // namespace store
