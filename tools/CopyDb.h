// Moving a whole database between a file and a server, in either direction, with a check of the copy.
#pragma once

#include "store/Copy.h"
#include "store/Location.h"

#include <QStringList>

namespace copydb {

struct Copied {
    QVector<store::TableDigest> digests; // of the target, equal to the source's
};

// Copies the database at `from` (a file path or a postgresql:// location) into a new one at `to`: a file that does
// not exist yet, or an empty server database. The target gets everything in one transaction (a file: a temporary
// moved into place when complete), and only when every table's row count and digest match the source's; otherwise
// nothing is left at the target. The password is for whichever side is a server.
store::Result<Copied> copyDatabase(const QString &from, const QString &to, const QString &password);

// The tool's run: the copy and what it prints, with the exit code (0 copied and checked, 1 not copied).
struct Outcome {
    int exitCode = 0;
    QString out;
    QString err;
};
Outcome runCopy(const QString &from, const QString &to, const QString &password);

} // namespace copydb
