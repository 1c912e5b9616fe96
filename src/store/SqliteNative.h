// SQLite's own statement API on the file driver's connection, for the walk over many rows. The program calls the
// SQLite library it is linked with; that is safe on the driver's connection only while the driver's plugin calls
// the same copy of the library, so that is checked first, and anything else goes through the driver.
// Store-internal: the only place of the program that calls SQLite itself.
#pragma once

#include "Store.h"

#include <QString>

#include <functional>
#include <optional>

namespace store {

struct PersonNames;

namespace sqlite {

// Which SQLite library a loaded object calls.
enum class Library {
    Linked,  // the copy this program is linked with
    Foreign, // another copy (another version, or one built into the object)
    Missing, // none the object's own lookup finds
};

// The library that `object` (a handle given by dlopen) finds when it looks up SQLite's functions: the linked one when
// the function found is the very function the program calls (two copies of one version are still two copies).
Library libraryOf(void *object);

// The library the plugin of `db`'s driver calls: checked once, at the first file connection asked about (the plugin
// stays loaded while the program runs). Missing for a driver that is not SQLite's.
Library driverLibrary(const QSqlDatabase &db);

// The file of the linked library and its version, for messages and tests.
QString linkedLibraryFile();
QString linkedVersion();

// Walks the rows of `sql` (Person's columns) straight from the file's connection, or gives nullopt when that is not
// the way: not a file, no connection under the driver, or `library` (what the check found) not the linked copy.
// The caller then walks through the driver.
std::optional<Result<void>> walkPersonNames(const ConnectionPtr &conn, const char *sql, Library library,
                                            const std::function<void(const PersonNames &)> &visit);

} // namespace sqlite
} // namespace store
