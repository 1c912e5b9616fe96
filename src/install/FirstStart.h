// The first start: when the database file is not there, the user chooses once how the program gets one (a new
// database from the bundled content, a file that exists, or a server), and the choice is remembered.
#pragma once

#include "base/Result.h"

#include <QString>

#include <optional>

namespace store {
class Session;
}

namespace firststart {

// The database file the session looked for and did not find, as an absolute path; nothing when the session names
// a server or the file is there. Reads the session's settings as they are.
std::optional<QString> missingDatabase(const store::Session &session);

// What the dialog says it looked for.
QString lookedForText(const QString &missingFile);

// What the dialog says when the user opens the choice from the menu, the program working with `location`.
QString currentDatabaseText(const QString &location);

// Where a new database goes when the choice is opened from the menu: the file the session names when it is not
// there, else the first free name "BDPsy (2).mdb", "BDPsy (3).mdb", ... beside it (for a server, beside the
// program's working folder). An absolute path.
QString newDatabaseFile(const store::Session &session);

// A new database at `target` (the file that was looked for) from the content folder `contentDir`. Never replaces
// a file. Gives the new file's absolute path.
store::Result<QString> createFromContent(const QString &contentDir, const QString &target);

// A database file that exists and is the program's own (opened once to check it). The location to remember: its
// absolute path.
store::Result<QString> openExisting(const QString &path, const QString &password);

// Why the database file at `absolutePath` cannot be written (the file or its folder is read-only for this user),
// or nothing when it can: the program writes every result into it, and SQLite writes its journal beside it.
std::optional<QString> unwritable(const QString &absolutePath);

// A server address, postgresql://user@host[:port]/database. The location to remember: the address as written.
store::Result<QString> serverAddress(const QString &address);
// Whether the server answers at `address` with `password`: the dialog asks before remembering one that does not.
store::Result<void> tryServer(const QString &address, const QString &password, bool requireTls);

// Remembers the chosen location in the setting database/location, and a server password given with it in
// database/password; the session uses them from now on.
void remember(store::Session &session, const QString &location, const QString &serverPassword = {});

// A remembered database file named without its folder ("BDPsy.mdb") is found wherever the program happens to be
// started; when it is there now, its whole path is remembered instead, so that a start from elsewhere and the tools
// find the same database. True when the setting was made whole.
bool rememberWholePath(store::Session &session);

} // namespace firststart
