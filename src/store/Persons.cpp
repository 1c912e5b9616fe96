// The queries of table Person.
#include "Persons.h"

#include <cmath>

namespace store {

// The range is applied only after the whole value has been read as 64 bits, so an out-of-range
// code is reported as it is rather than truncated.
Result<qint32> readKod(const QVariant &stored)
{
    const auto outside = [](const QString &code) {
        return Error{QStringLiteral("код %1 вне допустимых пределов (от %2 до %3)")
                         .arg(code, QString::number(kFirstKod), QString::number(kLastKod))};
    };
    if (stored.isNull())
        return Error{QStringLiteral("код не указан")};
    bool whole = false;
    qint64 code = 0;
    switch (stored.typeId()) {
    // For example, 3.0 gives 3, while 3.5, NaN and infinity are not whole. The 9.2e18 bound lies
    // below the qint64 maximum (about 9.22e18), so the cast below stays defined.
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number kept as a fraction; one too large for 64 bits is outside the range all the same.
        const double d = stored.toDouble();
        whole = std::isfinite(d) && std::trunc(d) == d;
        if (whole && std::abs(d) >= 9.2e18)
            return outside(QString::number(d, 'f', 0));
        code = whole ? static_cast<qint64>(d) : 0;
        break;
    }
    // The range is checked before the cast because a quint64 above the qint64 maximum would turn
    // negative: 4294967301 is reported as outside.
    case QMetaType::ULongLong: {
        const quint64 u = stored.toULongLong(&whole);
        if (whole && u > quint64(kLastKod))
            return outside(QString::number(u));
        code = static_cast<qint64>(u);
        break;
    }
    default:
        // Other types, text included, go through toLongLong: "12" gives 12, while "abc" or an
        // empty text is not whole.
        code = stored.toLongLong(&whole);
    }
    if (!whole)
        return Error{QStringLiteral("код «") + stored.toString() + QStringLiteral("» не является целым числом")};
    // For example, 0 and 2147483648 both fall outside kFirstKod..kLastKod.
    if (code < kFirstKod || code > kLastKod)
        return outside(QString::number(code));
    return static_cast<qint32>(code);
}

Result<RecordsetPtr> personRows(const ConnectionPtr &conn)
{
    return Recordset::open(conn, QStringLiteral("Select * from Person ORDER BY KoD"));
}

Result<RecordsetPtr> personRowsWithCode(const ConnectionPtr &conn, qint32 kod)
{
    return Recordset::open(conn, QStringLiteral("Select * from Person where KoD=? ORDER BY KoD"), {kod});
}

Result<RecordsetPtr> lastPersonRow(const ConnectionPtr &conn)
{
    return Recordset::open(conn, QStringLiteral("Select * from Person ORDER BY KoD DESC LIMIT 1"));
}

Result<QVariant> insertPerson(const ConnectionPtr &conn, const NewSubject &s)
{
    auto person = exec(conn,
                       QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, "
                                      "CurDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING KoD"),
                       {s.Famil, s.Imya, s.Otchest, s.mf, int(s.NumStatus), int(s.NumVozGrup), int(s.NumTipObr),
                        s.CurDate.toString(Qt::ISODate)});
    // SQLSTATE 2200H means the sequence reached its limit. Returning kLastKod + 1 gives the caller
    // a code that readKod then refuses, exactly as it refuses an out-of-range code from a file.
    if (!person) {
        // The server's counter stops at the last code instead of giving the next one; the caller refuses that code
        // as it refuses the file's.
        if (conn->dialect() == Dialect::PostgreSQL && conn->lastErrorCode() == QLatin1String("2200H"))
            return QVariant(qlonglong(kLastKod) + 1);
        return person.error();
    }
    // RETURNING yields exactly one row on success; a missing row is turned into a failure worded
    // by the connection.
    if (!person->next())
        return conn->failure(person->lastError());
    const QVariant kod = person->value(0);
    // The code has already been copied out, so the query can be finished before returning.
    person->finish();
    return kod;
}

} // namespace store
