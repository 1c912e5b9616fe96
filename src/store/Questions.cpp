// The queries of table Psy.
#include "Questions.h"

namespace store {

Result<RecordsetPtr> questionRows(const ConnectionPtr &conn, int numTst)
{
    return Recordset::open(conn, QStringLiteral("Select*from Psy where NumTst=? ORDER BY NumVopr, RowNo"), {numTst});
}

Result<void> insertQuestion(const ConnectionPtr &conn, const QuestionRow &row)
{
    // The statement gets seventeen columns (NumTst, NumVopr, Sent, Var1–Var7, Bal1–Bal7) and
    // seventeen marks, three plus fourteen, in the same order as the binds.
    QString sql = QStringLiteral("INSERT INTO Psy (NumTst, NumVopr, Sent");
    for (int k = 1; k <= 7; ++k)
        sql += QStringLiteral(", Var%1").arg(k);
    for (int k = 1; k <= 7; ++k)
        sql += QStringLiteral(", Bal%1").arg(k);
    sql += QStringLiteral(") VALUES (?, ?, ?") + QStringLiteral(", ?").repeated(14) + QLatin1Char(')');
    QVariantList binds{row.numTst, row.numVopr, row.sent};
    // An empty cell is bound as a null of the column's type (QString for Var, Double for Bal), so
    // the driver writes NULL and not an empty text or zero.
    for (const auto &v : row.var)
        binds << (v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString)));
    for (const auto &b : row.bal)
        binds << (b ? QVariant(*b) : QVariant(QMetaType(QMetaType::Double)));
    auto r = exec(conn, sql, binds);
    if (!r)
        return r.error();
    return {};
}

} // namespace store
