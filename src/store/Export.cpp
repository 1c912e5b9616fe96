// The queries of an export of results.
#include "Export.h"

#include "Scores.h"

namespace store {
namespace {

// The WHERE clause of the filter (fixed text with marks) and its binds.
QString whereOf(const SubjectFilter &filter, QVariantList &binds)
{
    QStringList terms;
    if (filter.from) {
        terms << QStringLiteral("p.CurDate >= ?");
        binds << filter.from->toString(Qt::ISODate);
    }
    if (filter.to) {
        terms << QStringLiteral("p.CurDate <= ?");
        binds << filter.to->toString(Qt::ISODate);
    }
    if (!filter.codes.isEmpty()) {
        QStringList marks;
        for (qint32 kod : filter.codes) {
            marks << QStringLiteral("?");
            binds << kod;
        }
        terms << QStringLiteral("p.KoD IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace

Result<qint64> countExportSubjects(const ConnectionPtr &conn, const SubjectFilter &filter)
{
    QVariantList binds;
    const QString where = whereOf(filter, binds);
    auto count = exec(conn, QStringLiteral("SELECT COUNT(*) FROM Person p") + where, binds);
    if (!count)
        return count.error();
    if (!count->next())
        return conn->failure(count->lastError());
    return count->value(0).toLongLong();
}

Result<RecordsetPtr> exportSubjectRows(const ConnectionPtr &conn, const SubjectFilter &filter,
                                       std::span<const Sc> columns)
{
    QString sql = QStringLiteral("SELECT p.KoD AS KoD, p.Famil AS Famil, p.Imya AS Imya, p.Otchest AS Otchest, "
                                 "p.mf AS mf, p.NumStatus AS NumStatus, p.NumVozGrup AS NumVozGrup, "
                                 "p.NumTipObr AS NumTipObr, p.CurDate AS CurDate");
    // The column names are the program's own (scoreColumns), never a text from outside.
    for (Sc id : columns) {
        const QString name = QString::fromLatin1(scoreColumn(id).name);
        sql += QStringLiteral(", s.") + name + QStringLiteral(" AS ") + name;
    }
    // The subject's row of results, by the rule of every read and write (subjectScoresRow); the index on PsyP.KoD
    // finds it.
    sql += QStringLiteral(" FROM Person p LEFT JOIN PsyP s ON s.RowNo = ") + subjectScoresRow(QStringLiteral("p.KoD"));
    QVariantList binds;
    sql += whereOf(filter, binds) + QStringLiteral(" ORDER BY p.KoD");
    return Recordset::open(conn, sql, binds);
}

} // namespace store
