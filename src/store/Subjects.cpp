// The subject's rows in Person and PsyP.
#include "Subjects.h"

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
    const qint32 kod = person->value(0).toInt();
    person->finish();
    if (auto row = exec(conn, zeroRowInsert(), {kod}); !row)
        return row.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return kod;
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
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    auto count = exec(conn, QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {kod});
    if (!count)
        return count.error();
    if (!count->next())
        return describe(count->lastError(), conn->path());
    if (count->value(0).toLongLong() > 0)
        return false;
    count->finish();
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
