// The walk over the Person rows, through the database's own client library where the driver has one.
#include "PersonWalk.h"

#include "Libpq.h"
#include "Persons.h"
#include "SqliteNative.h"

namespace store {
namespace {

// One statement serves all three walkers, so each of them yields the rows in the same KoD order.
const char kPersonRows[] = "Select * from Person ORDER BY KoD";

// This walk goes through the driver's record set, with column positions looked up once by name.
// The names are copied into local QStrings because PersonNames only holds views into them, and
// those views are valid only during visit. The walk error is checked after the loop because a
// failed fetch also ends it at eof.
Result<void> walkRecordset(const ConnectionPtr &conn, const std::function<void(const PersonNames &)> &visit)
{
    auto rs = personRows(conn);
    if (!rs)
        return rs.error();
    auto &r = *rs.value();
    const int kod = r.column(QStringLiteral("KoD"));
    const int famil = r.column(QStringLiteral("Famil"));
    const int imya = r.column(QStringLiteral("Imya"));
    const int otchest = r.column(QStringLiteral("Otchest"));
    for (; !r.eof(); r.moveNext()) {
        const QString f = r.field(famil).toString(), i = r.field(imya).toString(), o = r.field(otchest).toString();
        visit(PersonNames{r.field(kod), f, i, o});
    }
    if (const auto &e = r.walkError())
        return *e;
    r.close();
    return {};
}

} // namespace

// The SQLite walker is tried first, then libpq; each gives nullopt when it does not apply, and
// only then is the record set used. DriverOnly sets the library to Foreign and use to false, so
// both native walkers step aside.
Result<void> walkPersonNames(const ConnectionPtr &conn, const std::function<void(const PersonNames &)> &visit,
                             NativeAccess access)
{
    if (!conn)
        return Error{QStringLiteral("База данных не открыта.")};
    const bool native = access == NativeAccess::AsChecked;
    const sqlite::Library fileLibrary = native ? sqlite::driverLibrary(conn->db()) : sqlite::Library::Foreign;
    if (auto walked = sqlite::walkPersonNames(conn, kPersonRows, fileLibrary, visit))
        return *walked;
    if (auto walked = libpq::walkPersonNames(conn, kPersonRows, native, visit))
        return *walked;
    return walkRecordset(conn, visit);
}

} // namespace store
