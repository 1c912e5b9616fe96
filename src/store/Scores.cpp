// The queries of table PsyP.
#include "Scores.h"

namespace store {
namespace {

// The first key of the server's advisory locks that guard adding a subject's PsyP row ("Evri" in ASCII).
constexpr int kSubjectLockClass = 0x45767269;

} // namespace

Result<void> insertZeroScores(const ConnectionPtr &conn, qint32 kod)
{
    QString cols = QStringLiteral("KoD");
    QString vals = QStringLiteral("?");
    for (const auto &c : scoreColumns()) {
        cols += QStringLiteral(", ") + QString::fromLatin1(c.name);
        vals += QStringLiteral(", 0");
    }
    auto row =
        exec(conn, QStringLiteral("INSERT INTO PsyP (") + cols + QStringLiteral(") VALUES (") + vals + QLatin1Char(')'),
             {kod});
    if (!row)
        return row.error();
    return {};
}

Result<void> insertScores(const ConnectionPtr &conn, qint32 kod, const ScoreSet &scores)
{
    QString cols = QStringLiteral("KoD");
    QString marks = QStringLiteral("?");
    QVariantList binds{kod};
    for (const auto &c : scoreColumns()) {
        cols += QStringLiteral(", ") + QString::fromLatin1(c.name);
        marks += QStringLiteral(", ?");
        binds << scores[c.id].toVariant();
    }
    auto row = exec(
        conn, QStringLiteral("INSERT INTO PsyP (") + cols + QStringLiteral(") VALUES (") + marks + QLatin1Char(')'),
        binds);
    if (!row)
        return row.error();
    return {};
}

QString subjectScoresRow(const QString &kod)
{
    return QStringLiteral("(SELECT MAX(RowNo) FROM PsyP WHERE KoD = ") + kod + QLatin1Char(')');
}

Result<std::optional<ScoreSet>> loadScores(const ConnectionPtr &conn, qint32 kod)
{
    auto rs = Recordset::open(conn,
                              QStringLiteral("Select * from PsyP where RowNo = ") +
                                  subjectScoresRow(QStringLiteral("?")) + QStringLiteral(" ORDER BY RowNo"),
                              {kod});
    if (!rs)
        return rs.error();
    std::optional<ScoreSet> found;
    for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
        ScoreSet s;
        for (const auto &c : scoreColumns())
            s[c.id] = Score::fromVariant(r.field(QString::fromLatin1(c.name)), c.single);
        found = s;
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
            return conn->failure(count->lastError());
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
    // The file's transaction holds the write lock already; on the server, workstations choosing the same subject
    // at once queue here on a lock of that subject's code, held until the commit.
    if (conn->dialect() == Dialect::PostgreSQL)
        if (auto lock = exec(conn, QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kSubjectLockClass, kod});
            !lock)
            return lock.error();
    // Again under the lock: another program may have added the row in the meantime.
    found = hasRow();
    if (!found)
        return found.error();
    if (found.value())
        return false;
    if (auto row = insertZeroScores(conn, kod); !row)
        return row.error();
    if (auto done = tx.value()->commit(); !done)
        return done.error();
    return true;
}

Result<void> writeTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values)
{
    // One statement changes only this test's columns of the subject's row: on the server, a workstation
    // saving another test of the same subject at the same moment keeps its own columns.
    QString sql = QStringLiteral("UPDATE PsyP SET ");
    QVariantList binds;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QString::fromLatin1(scoreColumn(values[i].first).name) + QStringLiteral(" = ?");
        binds << values[i].second.toVariant();
    }
    if (values.isEmpty()) // nothing to store; the row must still be there
        sql += QStringLiteral("KoD = KoD");
    sql += QStringLiteral(" WHERE RowNo = ") + subjectScoresRow(QStringLiteral("?"));
    binds << kod;
    auto upd = exec(conn, sql, binds);
    if (!upd)
        return upd.error();
    if (upd->numRowsAffected() != 1)
        return Error{missingScoresRowMessage(kod)};
    return {};
}

QString missingScoresRowMessage(qint32 kod)
{
    return QStringLiteral("В базе данных нет строки результатов испытуемого (код %1).").arg(kod);
}

Result<void> saveTestScores(const ConnectionPtr &conn, qint32 kod, const QVector<std::pair<Sc, Score>> &values)
{
    auto tx = Transaction::begin(conn);
    if (!tx)
        return tx.error();
    if (auto written = writeTestScores(conn, kod, values); !written)
        return written;
    return tx.value()->commit();
}

} // namespace store
