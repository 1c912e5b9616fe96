// Writing an output file safely: exclusively, under a temporary name beside the target, checked, then moved into
// place without following a link or replacing anything that is there.
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace output {

// The longest file name (in UTF-8 bytes) that common file systems accept.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// What happens when the target's name is taken when the file is moved into place.
enum class IfTaken {
    Refuse,       // the file is not placed; the existing one stays as it is
    NumberedName, // the first free name of "name (2).ext", "name (3).ext", ...
};

// `text` cut to at most `maxBytes` bytes of UTF-8, only between whole characters (grapheme clusters).
QString cutToBytes(const QString &text, qsizetype maxBytes);

// Writes to a file descriptor and remembers the first failure, so that a short write is never lost on the way
// (a writer such as QPdfWriter does not look at what write() returns).
class CheckedWriter : public QIODevice {
public:
    explicit CheckedWriter(int fd) : m_fd(fd) {}
    bool isSequential() const override { return true; }
    // Writes out what is buffered; false when anything could not be written.
    bool flushAll();
    int failure() const { return m_errno; } // the errno of the first failure, 0 when none
    qint64 requested() const { return m_requested; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    int m_fd;
    int m_errno = 0;
    qint64 m_requested = 0;
    QByteArray m_buffer;
};

// One output file under construction. The temporary is created with mode 0600 (it may hold names and results),
// never through a link, and is locked while this object lives, so that a later run can tell a live temporary
// from one left by a process that was killed. It is removed, with SQLite's files beside it, unless placed.
class OutputFile {
public:
    // Creates the temporary ".<name>.tmp-XXXXXX" in the target's folder, after removing stale temporaries of the
    // same target.
    static store::Result<std::unique_ptr<OutputFile>> create(const QString &target, IfTaken ifTaken);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Open for writing on the temporary.
    QIODevice &file() { return m_file; }
    // For a writer that opens the file by its name (SQLite).
    const QString &temporaryPath() const { return m_tempPath; }
    const QString &target() const { return m_target; }

    // Flushes and syncs what was written, checks that the file holds at least `minSize` bytes and all that was
    // written, moves it to the target (or the next free numbered name) and closes it. Returns the path it now has.
    // On failure the temporary is removed and the message names the target.
    store::Result<QString> place(qint64 minSize = 1);

private:
    OutputFile(QString target, QString tempPath, int fd, IfTaken ifTaken);
    void discard();

    QString m_target;
    QString m_tempPath;
    int m_fd = -1; // holds the lock
    IfTaken m_ifTaken;
    CheckedWriter m_file;
};

// Removes the temporaries of `target` that no running writer holds, with their -journal, -wal and -shm files.
// Returns how many temporaries were removed.
int removeStaleTemporaries(const QString &target);

} // namespace output
