// The queries of table Ank.
#include "Ank.h"

namespace store {

Result<RecordsetPtr> ankRows(const ConnectionPtr &conn)
{
    return Recordset::open(conn, QStringLiteral("Select * from Ank ORDER BY RowNo"));
}

Result<bool> addToAnkCount(const ConnectionPtr &conn, qint64 rowNo, int add)
{
    // COALESCE makes an empty count act as 0, so a NULL count plus 1 stores 1.
    auto r = exec(conn, QStringLiteral("UPDATE Ank SET KolR = COALESCE(KolR, 0) + ? WHERE RowNo = ?"), {add, rowNo});
    if (!r)
        return r.error();
    // True only when exactly one row matched. A row that no longer exists gives false, not an
    // error.
    return r->numRowsAffected() == 1;
}

Result<void> insertAnkRow(const ConnectionPtr &conn, const QVariant &num, const QString &resp, int kolR)
{
    auto r = exec(conn, QStringLiteral("INSERT INTO Ank (Num, Resp, KolR) VALUES (?, ?, ?)"), {num, resp, kolR});
    if (!r)
        return r.error();
    return {};
}

} // namespace store
