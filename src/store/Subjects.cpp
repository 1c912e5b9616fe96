// The subject's rows in Person and PsyP.
#include "Subjects.h"

#include <cmath>

namespace store {
namespace {

QString zeroRowInsert()
{
    QString cols = QStringLiteral("KoD");
    QString vals = QStringLiteral("?");
    for (const auto &c : scoreColumns()) {
        cols += QStringLiteral(", ") + QString::fromLatin1(c.name);
        vals += QStringLiteral(", 0");
    }
    return QStringLiteral("INSERT INTO PsyP (") + cols + QStringLiteral(") VALUES (") + vals + QLatin1Char(')');
}

} // namespace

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
    case QMetaType::ULongLong: {
        const quint64 u = stored.toULongLong(&whole);
        if (whole && u > quint64(kLastKod))
            return outside(QString::number(u));
        code = static_cast<qint64>(u);
        break;
    }
    default:
        code = stored.toLongLong(&whole);
    }
    if (!whole)
        return Error{QStringLiteral("код «") + stored.toString() + QStringLiteral("» не является целым числом")};
    if (code < kFirstKod || code > kLastKod)
        return outside(QString::number(code));
    return static_cast<qint32>(code);
}

Result<qint32> addSubject(const ConnectionPtr &conn, const NewSubject &s)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    auto person = exec(conn,
                       QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest, mf, NumStatus, NumVozGrup, NumTipObr, "
                                      "CurDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING KoD"),
                       {s.Famil, s.Imya, s.Otchest, s.mf, int(s.NumStatus), int(s.NumVozGrup), int(s.NumTipObr),
                        s.CurDate.toString(Qt::ISODate)});
    if (!person)
        return person.error();
    if (!person->next())
        return describe(person->lastError(), conn->path());
    const auto kod = readKod(person->value(0));
    person->finish();
    if (!kod) // the transaction rolls back: no Person row, and the counter stays where it was
        return Error{QStringLiteral("Нового испытуемого зарегистрировать нельзя: коды испытуемых исчерпаны, "
                                    "следующий ") +
                     kod.error().message + QStringLiteral(". Ничего не сохранено.")};
    if (auto row = exec(conn, zeroRowInsert(), {kod.value()}); !row)
        return row.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return kod.value();
}

Result<std::optional<ScoreSet>> loadScores(const ConnectionPtr &conn, qint32 kod)
{
    auto rs = Recordset::open(conn, QStringLiteral("Select * from PsyP where Kod=?"), {kod});
    if (!rs)
        return rs.error();
    std::optional<ScoreSet> found;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        ScoreSet s;
        for (const auto &c : scoreColumns())
            s[c.id] = Score::fromVariant(r.field(QString::fromLatin1(c.name)), c.single);
        found = s; // the last matching row wins
    }
    if (rs.value()->walkError())
        return *rs.value()->walkError();
    return found;
}

Result<bool> ensureScoresRow(const ConnectionPtr &conn, qint32 kod)
{
    const auto hasRow = [&conn, kod]() -> Result<bool> {
        auto count = exec(conn, QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {kod});
        if (!count)
            return count.error();
        if (!count->next())
            return describe(count->lastError(), conn->path());
        return count->value(0).toLongLong() > 0;
    };
    // A read first: while the row exists, another program's write lock holds nothing up.
    auto found = hasRow();
    if (!found)
        return found.error();
    if (found.value())
        return false;
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    // Again under the write lock: another program may have added the row in the meantime.
    found = hasRow();
    if (!found)
        return found.error();
    if (found.value())
        return false;
    if (auto row = exec(conn, zeroRowInsert(), {kod}); !row)
        return row.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return true;
}

Result<void> saveTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    auto first = exec(conn, QStringLiteral("SELECT RowNo FROM PsyP WHERE KoD = ? ORDER BY RowNo LIMIT 1"), {kod});
    if (!first)
        return first.error();
    if (!first->next())
        return Error{QStringLiteral("В базе данных нет строки результатов испытуемого (код %1).").arg(kod)};
    const QVariant rowNo = first->value(0);
    first->finish();
    if (!values.isEmpty()) {
        QString sql = QStringLiteral("UPDATE PsyP SET ");
        QVariantList binds;
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += QString::fromLatin1(scoreColumn(values[i].first).name) + QStringLiteral(" = ?");
            binds << values[i].second.toVariant();
        }
        sql += QStringLiteral(" WHERE RowNo = ?");
        binds << rowNo;
        if (auto upd = exec(conn, sql, binds); !upd)
            return upd.error();
    }
    return tx.value()->commit();
}

} // namespace store
