// The walk over the file's rows through SQLite's statement API, once the driver's plugin is known to call the same
// SQLite library.
#include "SqliteNative.h"

#include "PersonWalk.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <dlfcn.h>

#include <memory>

namespace store::sqlite {
namespace {

// The loaded object that holds `address`, opened again without loading anything (closed by the caller), or null.
void *objectHolding(const void *address)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return nullptr;
    return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

sqlite3 *connectionOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// The code as the file's driver would give it: a whole number as a 64-bit number, a fraction as a double, a text
// as a text.
QVariant value(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, col));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, col)));
    }
    default: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, col));
        return QVariant(QString(text, sqlite3_column_bytes16(st, col) / qsizetype(sizeof(QChar))));
    }
    }
}

QStringView text(sqlite3_stmt *st, int col)
{
    if (col < 0)
        return {};
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, col));
    if (!text)
        return {};
    return {text, sqlite3_column_bytes16(st, col) / qsizetype(sizeof(QChar))};
}

int column(sqlite3_stmt *st, const char *name)
{
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
        if (qstricmp(sqlite3_column_name(st, i), name) == 0)
            return i;
    return -1;
}

} // namespace

Library libraryOf(void *object)
{
    if (!object)
        return Library::Missing;
    const void *found = ::dlsym(object, "sqlite3_libversion");
    if (!found)
        return Library::Missing;
    return found == reinterpret_cast<const void *>(&sqlite3_libversion) ? Library::Linked : Library::Foreign;
}

Library driverLibrary(const QSqlDatabase &db)
{
    if (db.driverName() != sqliteDriverName() || !db.driver())
        return Library::Missing;
    // The driver's class is the plugin's own: its description lies in the plugin's loaded object.
    static const Library checked = [driver = db.driver()] {
        void *plugin = objectHolding(driver->metaObject());
        const Library found = libraryOf(plugin);
        if (plugin)
            ::dlclose(plugin);
        return found;
    }();
    return checked;
}

QString linkedLibraryFile()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&sqlite3_libversion), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

QString linkedVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

std::optional<Result<void>> walkPersonNames(const ConnectionPtr &conn, const char *sql, Library library,
                                            const std::function<void(const PersonNames &)> &visit)
{
    if (!conn || conn->dialect() != Dialect::SQLite || library != Library::Linked)
        return std::nullopt;
    sqlite3 *db = connectionOf(conn->db());
    if (!db)
        return std::nullopt;
    const auto failure = [&conn, db](int code) {
        return Result<void>(
            conn->failure(QSqlError(QStringLiteral("Unable to fetch row"),
                                    QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))),
                                    QSqlError::StatementError, QString::number(code))));
    };
    sqlite3_stmt *raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); rc != SQLITE_OK)
        return failure(rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    const int kod = column(raw, "KoD");
    const int famil = column(raw, "Famil");
    const int imya = column(raw, "Imya");
    const int otchest = column(raw, "Otchest");
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        visit(
            PersonNames{kod < 0 ? QVariant() : value(raw, kod), text(raw, famil), text(raw, imya), text(raw, otchest)});
    if (rc != SQLITE_DONE)
        return failure(rc);
    // The pages the walk brought into the connection's cache are not needed again soon; a list of a hundred thousand
    // subjects would keep them while it is up.
    sqlite3_db_release_memory(db);
    return Result<void>();
}

} // namespace store::sqlite
