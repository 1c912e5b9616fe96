// The journal folder on this computer: one small file per finished run, written so that it survives a crash, named so
// that the names sort in the order the runs finished.
#pragma once

#include "Entry.h"
#include "base/Result.h"

#include <QString>
#include <QStringList>

namespace journal {

// The most bytes an entry may have: a run of the longest test with every value and long names takes a few KiB.
inline constexpr qint64 kMostEntryBytes = qint64(1) << 20;

class Journal {
public:
    explicit Journal(QString directory);

    // The folder "journal" in the user's data folder of this program.
    static QString standardDirectory();
    const QString &directory() const { return m_directory; }

    // Writes the entry to a temporary file, flushes it to disk, renames it into place and flushes the folder, so that
    // an entry is either whole or absent. Its name sorts after every entry kept. Returns the entry's path.
    store::Result<QString> write(const Entry &entry) const;
    // The paths of the kept entries, oldest first. A folder that does not exist holds none; one that cannot be read
    // is an error.
    store::Result<QStringList> files() const;
    enum class ReadProblem { None, Unreadable, Corrupt, Newer };
    // Reads one entry; `problem` says whether the file could not be opened, is not a whole entry, or is an entry of a
    // newer format. Only a regular file is read, never through a link, opened without blocking and only up to
    // kMostEntryBytes: a link, a device, a FIFO, a folder or a larger file is no entry (Corrupt) and is set aside.
    store::Result<Entry> read(const QString &path, ReadProblem *problem = nullptr) const;
    store::Result<void> remove(const QString &path) const;
    // Moves an entry that cannot be read to a name that is never read again; the file is kept. Returns the new path.
    store::Result<QString> setAside(const QString &path) const;
    // Removes the temporary files of writes that never finished (a program killed while writing an entry); the entry
    // itself was never renamed into place, so nothing kept is lost. A writer holds a shared lock on the folder while
    // its temporary file exists, and this needs the exclusive lock: when another copy of the program sharing the
    // folder is writing, nothing is removed now and the next call tries again. Returns how many files were removed.
    int removeUnfinishedWrites() const;

private:
    QString m_directory;
};

} // namespace journal
