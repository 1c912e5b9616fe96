// The queries of table Submissions.
#include "Submissions.h"

#include "Persons.h"

#include <QUuid>

namespace store {

QString newSubmissionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Result<bool> recordSubmission(const ConnectionPtr &conn, const QString &id, std::optional<qint32> kod)
{
    // On the server a retry that meets its first try still in flight waits here for that one's end.
    auto r = exec(conn, QStringLiteral("INSERT INTO Submissions (Id, KoD) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                  {id, kod ? QVariant(*kod) : QVariant(QMetaType(QMetaType::Int))});
    if (!r)
        return r.error();
    return r->numRowsAffected() == 1;
}

Result<std::optional<qint32>> submittedSubject(const ConnectionPtr &conn, const QString &id)
{
    auto rs = Recordset::open(conn, QStringLiteral("SELECT KoD FROM Submissions WHERE Id = ? ORDER BY RowNo"), {id});
    if (!rs)
        return rs.error();
    std::optional<qint32> found;
    if (!rs.value()->eof() && !rs.value()->field(0).isNull()) {
        auto kod = readKod(rs.value()->field(0));
        if (!kod)
            return Error{kod.error().message};
        found = kod.value();
    }
    rs.value()->close();
    return found;
}

} // namespace store
