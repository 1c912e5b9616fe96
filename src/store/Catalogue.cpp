// The queries of table PerPsyTst.
#include "Catalogue.h"

namespace store {

Result<RecordsetPtr> catalogueRows(const ConnectionPtr &conn)
{
    return Recordset::open(conn, QStringLiteral("Select * from PerPsyTst ORDER BY RowNo"));
}

Result<void> insertCatalogueRow(const ConnectionPtr &conn, int numTst, const QString &namTst, int kolVopr, int kolVar)
{
    auto r = exec(conn, QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES (?, ?, ?, ?)"),
                  {numTst, namTst, kolVopr, kolVar});
    if (!r)
        return r.error();
    return {};
}

} // namespace store
