// Durable files of the journal: temporary file, fsync, rename, fsync of the folder.
#include "Journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace journal {
namespace {

const QString kSuffix = QStringLiteral(".run");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kAsideSuffix = QStringLiteral(".bad");
constexpr int kSeqDigits = 10;

store::Error failed(const QString &what, const QString &path, const QString &detail = {})
{
    QString text = QStringLiteral("Не удаётся %1 журнал результатов тестов на этом компьютере:\n%2").arg(what, path);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return store::Error{text};
}

// The sequence number a journal file name starts with, or -1.
qint64 sequenceOf(const QString &name)
{
    if (name.size() < kSeqDigits + 1 || name.at(kSeqDigits) != QLatin1Char('-'))
        return -1;
    bool ok = false;
    const qint64 n = name.left(kSeqDigits).toLongLong(&ok);
    return ok ? n : -1;
}

bool syncFile(QFile &f)
{
#ifdef Q_OS_UNIX
    return ::fsync(f.handle()) == 0;
#else
    Q_UNUSED(f)
    return true;
#endif
}

bool syncFolder(const QString &dir)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(dir)
    return true;
#endif
}

// A lock on the journal folder itself (no file of its own in it), released when it goes out of scope. Writers share
// it while a temporary file of theirs exists; removing unfinished writes needs it alone.
class FolderLock {
public:
    enum class Mode { Shared, ExclusiveIfFree };
    FolderLock(const QString &dir, Mode mode)
    {
#ifdef Q_OS_UNIX
        m_fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const int op = mode == Mode::Shared ? LOCK_SH : LOCK_EX | LOCK_NB;
        int rc = 0;
        while ((rc = ::flock(m_fd, op)) != 0 && errno == EINTR) {
        }
        m_held = rc == 0;
#else
        Q_UNUSED(dir)
        m_held = mode == Mode::Shared;
#endif
    }
    ~FolderLock()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool held() const
    {
        return m_held;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Whether a name in the folder is taken, by a file, a folder or a link (a dangling one included).
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Reads the whole of a journal file: only a regular file, opened without following a link and without blocking (a
// FIFO planted in the folder cannot hang the start, a link to a device cannot fill the memory), and at most
// kMostEntryBytes. The error is the reason, for the user.
store::Result<QByteArray> readEntryFile(const QString &path, bool *notAnEntry)
{
    *notAnEntry = false;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        *notAnEntry = err == ELOOP;
        return store::Error{err == ELOOP ? QStringLiteral("это ссылка, а не файл записи журнала")
                                         : QString::fromLocal8Bit(std::strerror(err))};
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeIt{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return store::Error{QString::fromLocal8Bit(std::strerror(errno))};
    *notAnEntry = true;
    if (!S_ISREG(st.st_mode))
        return store::Error{QStringLiteral("это не обычный файл (папка, устройство или канал)")};
    const QString tooBig =
        QStringLiteral("файл больше %1 МиБ: это не запись журнала").arg(kMostEntryBytes / (qint64(1024) * 1024));
    if (st.st_size > kMostEntryBytes)
        return store::Error{tooBig};
    // A file that grows while it is read is still read only up to the bound.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got <= kMostEntryBytes) {
        if (got == data.size())
            data.resize(std::min<qsizetype>(data.size() * 2, kMostEntryBytes + 1));
        const ssize_t n = ::read(fd, data.data() + got, std::size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *notAnEntry = false;
            return store::Error{QString::fromLocal8Bit(std::strerror(errno))};
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMostEntryBytes)
        return store::Error{tooBig};
    *notAnEntry = false;
    data.truncate(got);
    return data;
#else
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return store::Error{f.errorString()};
    const QByteArray data = f.read(kMostEntryBytes + 1);
    *notAnEntry = data.size() > kMostEntryBytes;
    if (*notAnEntry)
        return store::Error{QStringLiteral("файл больше 1 МиБ: это не запись журнала")};
    return data;
#endif
}

} // namespace

Journal::Journal(QString directory) : m_directory(std::move(directory)) {}

QString Journal::standardDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal");
}

store::Result<QString> Journal::write(const Entry &entry) const
{
    const QFileInfo folder(m_directory);
    if (!folder.isDir()) {
        if (folder.exists() || !QDir().mkpath(m_directory))
            return failed(QStringLiteral("создать"), m_directory);
        // The runs name the subjects: the folder is the user's alone.
        QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QDir dir(m_directory);
    qint64 last = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        last = std::max(last, sequenceOf(name));

    // Held until the entry is in place, so that a copy of the program starting now leaves this temporary file alone.
    const FolderLock writing(m_directory, FolderLock::Mode::Shared);
    const QByteArray text = toJson(entry);
    const QString stamp = entry.finished.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    // Another copy of the program may take the same number at the same moment: the rename then refuses to replace
    // its file, and the next number is tried.
    for (qint64 seq = last + 1; seq <= last + 100; ++seq) {
        const QString name = QStringLiteral("%1-%2").arg(seq, kSeqDigits, 10, QLatin1Char('0')).arg(stamp) + kSuffix;
        const QString path = dir.filePath(name);
        const QString temp = path + kTempSuffix;
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (QFileInfo::exists(temp))
                continue;
            return failed(QStringLiteral("записать"), temp, f.errorString());
        }
        if (f.write(text) != text.size() || !f.flush() || !syncFile(f)) {
            const QString why = f.errorString();
            f.close();
            QFile::remove(temp);
            return failed(QStringLiteral("записать"), temp, why);
        }
        f.close();
        if (!QFile::rename(temp, path)) {
            QFile::remove(temp);
            if (QFileInfo::exists(path))
                continue;
            return failed(QStringLiteral("записать"), path);
        }
        if (!syncFolder(m_directory))
            return failed(QStringLiteral("записать"), m_directory);
        return path;
    }
    return failed(QStringLiteral("записать"), m_directory);
}

store::Result<QStringList> Journal::files() const
{
    const QFileInfo folder(m_directory);
    if (!folder.exists())
        return QStringList();
    if (!folder.isDir() || !folder.isReadable())
        return failed(QStringLiteral("прочитать"), m_directory);
    // Every kind of entry in the folder, links, devices, FIFOs and folders too: what is not an entry is set aside and
    // named, not passed over in silence.
    QStringList names = QDir(m_directory)
                            .entryList({QStringLiteral("*") + kSuffix},
                                       QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return sequenceOf(n) < 0; }),
                names.end());
    // The sequence number comes first and has a fixed width: the plain order of the names is the order of the runs.
    std::sort(names.begin(), names.end());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &n : names)
        paths.append(QDir(m_directory).filePath(n));
    return paths;
}

store::Result<Entry> Journal::read(const QString &path, ReadProblem *problem) const
{
    bool notAnEntry = false;
    auto bytes = readEntryFile(path, &notAnEntry);
    if (!bytes) {
        if (problem)
            *problem = notAnEntry ? ReadProblem::Corrupt : ReadProblem::Unreadable;
        if (notAnEntry)
            return store::Error{QStringLiteral("запись журнала повреждена (%1)").arg(bytes.error().message)};
        return failed(QStringLiteral("прочитать"), path, bytes.error().message);
    }
    bool newer = false;
    auto entry = fromJson(bytes.value(), &newer);
    if (problem)
        *problem = entry ? ReadProblem::None : newer ? ReadProblem::Newer : ReadProblem::Corrupt;
    return entry;
}

store::Result<void> Journal::remove(const QString &path) const
{
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return failed(QStringLiteral("изменить"), path);
    syncFolder(m_directory);
    return {};
}

store::Result<QString> Journal::setAside(const QString &path) const
{
    QString aside = path + kAsideSuffix;
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".%1").arg(n) + kAsideSuffix;
    // The name itself is moved, whatever it is (a link stays a link, a FIFO a FIFO): never copied, which is what
    // QFile::rename falls back to and what would read a link to a device without end.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return failed(QStringLiteral("изменить"), path);
    syncFolder(m_directory);
    return aside;
}

int Journal::removeUnfinishedWrites() const
{
    if (!QFileInfo(m_directory).isDir())
        return 0;
    const FolderLock alone(m_directory, FolderLock::Mode::ExclusiveIfFree);
    if (!alone.held())
        return 0;
    const QDir dir(m_directory);
    int removed = 0;
    // Only the temporary files this journal writes (a sequence number, the entry's suffix, the temporary one), and
    // only plain files: whatever else is in the folder stays.
    for (const QString &name :
         dir.entryList({QStringLiteral("*") + kSuffix + kTempSuffix}, QDir::Files | QDir::Hidden)) {
        if (sequenceOf(name) < 0 || QFileInfo(dir.filePath(name)).isSymLink())
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    if (removed > 0)
        syncFolder(m_directory);
    return removed;
}

} // namespace journal
