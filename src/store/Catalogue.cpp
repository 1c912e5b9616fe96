// The queries of table PerPsyTst.
#include "Catalogue.h"

namespace store {

Result<RecordsetPtr> catalogueRows(const ConnectionPtr &conn)
{
    return Recordset::open(conn, QStringLiteral("Select * from PerPsyTst ORDER BY RowNo"));
}

Result<void> insertCatalogueRow(const ConnectionPtr &conn, int numTst, const QString &namTst, int kolVopr, int kolVar,
                                const QString &instr)
{
    // An empty instruction is bound as a null QString, so the column receives NULL rather than
    // empty text.
    const QVariant instrValue = instr.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(instr);
    auto r = exec(
        conn, QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar, Instr) VALUES (?, ?, ?, ?, ?)"),
        {numTst, namTst, kolVopr, kolVar, instrValue});
    if (!r)
        return r.error();
    return {};
}

Result<QString> instructionOf(const ConnectionPtr &conn, int numTst)
{
    // When several rows share the test number, only the first by RowNo is read.
    auto r = exec(conn, QStringLiteral("SELECT Instr FROM PerPsyTst WHERE NumTst = ? ORDER BY RowNo"), {numTst});
    if (!r)
        return r.error();
    // With no row, a query error is reported as a failure. Otherwise the result is an empty
    // string, the same as a NULL instruction, which also reads as empty.
    if (!r->next()) {
        if (r->lastError().isValid())
            return conn->failure(r->lastError());
        return QString();
    }
    const QString text = r->value(0).toString();
    // Releases the query's result set once the single value has been read.
    r->finish();
    return text;
}

} // namespace store
