// Output files written beside their target under a locked temporary name and moved into place without replacing
// anything.
#include "OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace output {
namespace {

// The files SQLite keeps beside a database while it writes it.
const char *const kSqliteCompanions[] = {"-journal", "-wal", "-shm"};

// Room kept in a temporary's name for the longest companion suffix, "-journal".
constexpr qsizetype kCompanionRoom = 8;
const QString kTempMarker = QStringLiteral(".tmp-");
constexpr int kTempRandomLength = 6;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString reasonFor(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("нет места на диске");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в эту папку");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка для файла не существует");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EEXIST:
        return QStringLiteral("файл уже существует и не будет перезаписан");
    default:
        return QStringLiteral("ошибка записи (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

store::Error failure(const QString &path, const QString &reason)
{
    return store::Error{QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason};
}

// ".<name>.tmp-": every temporary of the target starts so, whatever run made it.
QString tempPrefix(const QString &target)
{
    const QString name = QFileInfo(target).fileName();
    const qsizetype room = kMaxFileNameBytes - 1 - kTempMarker.size() - kTempRandomLength - kCompanionRoom;
    return QLatin1Char('.') + cutToBytes(name, room) + kTempMarker;
}

QString randomPart()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kTempRandomLength; ++i)
        s += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))]);
    return s;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `path` still names the file open on `fd`.
bool pathHolds(const QString &path, int fd)
{
    struct stat byPath {};
    struct stat byFd {};
    return ::lstat(encoded(path).constData(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && sameFile(byPath, byFd);
}

void removeCompanions(const QString &tempPath)
{
    for (const char *suffix : kSqliteCompanions)
        ::unlink(encoded(tempPath + QLatin1String(suffix)).constData());
}

// The name of the n-th choice: the name itself, then "name (2).ext", "name (3).ext", ..., each cut to the limit
// before its extension.
QString candidateName(const QString &fileName, int n)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString number = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
    const qsizetype room = kMaxFileNameBytes - number.toUtf8().size() - suffix.toUtf8().size();
    return cutToBytes(base, room) + number + suffix;
}

// Moves `from` to `to` unless `to` exists in any form, a dangling link included. 0 or the error number.
int moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = encoded(from);
    const QByteArray t = encoded(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int renameError = errno;
    if (renameError != EINVAL && renameError != ENOSYS && renameError != EOPNOTSUPP)
        return renameError;
    // A file system without the exclusive rename: a hard link is created exclusively as well.
    if (::link(f.constData(), t.constData()) != 0)
        return errno;
    ::unlink(f.constData());
    return 0;
}

void syncFolder(const QString &folder)
{
    const int dirFd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    ::fsync(dirFd);
    ::close(dirFd);
}

} // namespace

QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
        bytes += text.mid(from, to - from).toUtf8().size();
        if (bytes > maxBytes)
            break;
        fits = to;
        from = to;
    }
    return text.left(fits);
}

int removeStaleTemporaries(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = tempPrefix(target);
    const QRegularExpression own(QStringLiteral("^%1[A-Za-z0-9]{%2}(-journal|-wal|-shm)?$")
                                     .arg(QRegularExpression::escape(prefix))
                                     .arg(kTempRandomLength));
    // No name filter: a name may hold the characters of a wildcard.
    QStringList entries;
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (entry.startsWith(prefix))
            entries << entry;
    int removed = 0;
    for (const QString &entry : entries) {
        const auto m = own.match(entry);
        if (!m.hasMatch() || !m.captured(1).isEmpty())
            continue;
        const QString path = folder.filePath(entry);
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only a file of ours that no writer holds locked; the lock is dropped by the kernel when a writer dies.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && pathHolds(path, fd)) {
            ::unlink(encoded(path).constData());
            removeCompanions(path);
            ++removed;
        }
        ::close(fd);
    }
    // Companions whose temporary is gone: their writer ended between removing the one and the others.
    for (const QString &entry : entries) {
        const auto m = own.match(entry);
        if (!m.hasMatch() || m.captured(1).isEmpty())
            continue;
        const QString base = entry.left(entry.size() - m.captured(1).size());
        if (!QFileInfo::exists(folder.filePath(base)) && !QFileInfo(folder.filePath(base)).isSymLink())
            ::unlink(encoded(folder.filePath(entry)).constData());
    }
    return removed;
}

qint64 CheckedWriter::writeData(const char *data, qint64 len)
{
    if (m_errno != 0)
        return -1;
    m_requested += len;
    m_buffer.append(data, len);
    if (m_buffer.size() >= qsizetype(64) * 1024 && !flushAll())
        return -1;
    return len;
}

bool CheckedWriter::flushAll()
{
    qsizetype done = 0;
    while (m_errno == 0 && done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            m_errno = n < 0 ? errno : EIO;
    }
    m_buffer.clear();
    return m_errno == 0;
}

OutputFile::OutputFile(QString target, QString tempPath, int fd, IfTaken ifTaken)
    : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_fd(fd), m_ifTaken(ifTaken), m_file(fd)
{
}

store::Result<std::unique_ptr<OutputFile>> OutputFile::create(const QString &target, IfTaken ifTaken)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    if (!QFileInfo(folder).isDir())
        return failure(absolute, reasonFor(ENOENT));
    removeStaleTemporaries(absolute);

    const QString prefix = QDir(folder).filePath(tempPrefix(absolute));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString tempPath = prefix + randomPart();
        const int fd = ::open(encoded(tempPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failure(absolute, reasonFor(errno));
        }
        ::fchmod(fd, S_IRUSR | S_IWUSR); // whatever the umask
        // Another run's clean-up may have taken the file for a dead one before the lock was ours: then start anew.
        if (::flock(fd, LOCK_EX) != 0 || !pathHolds(tempPath, fd)) {
            ::close(fd);
            continue;
        }
        std::unique_ptr<OutputFile> out(new OutputFile(absolute, tempPath, fd, ifTaken));
        out->m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return out;
    }
    return failure(absolute, QStringLiteral("не удаётся создать временный файл"));
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (m_fd < 0)
        return;
    m_file.close();
    if (pathHolds(m_tempPath, m_fd)) {
        ::unlink(encoded(m_tempPath).constData());
        removeCompanions(m_tempPath);
    }
    ::close(m_fd);
    m_fd = -1;
}

store::Result<QString> OutputFile::place(qint64 minSize)
{
    if (m_fd < 0)
        return failure(m_target, QStringLiteral("файл уже закрыт"));
    const auto fail = [this](const QString &reason) -> store::Result<QString> {
        discard();
        return failure(m_target, reason);
    };
    if (!m_file.flushAll())
        return fail(reasonFor(m_file.failure()));
    if (::fsync(m_fd) != 0)
        return fail(reasonFor(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return fail(reasonFor(errno));
    if (st.st_size < std::max(minSize, m_file.requested()))
        return fail(QStringLiteral("файл записан не полностью"));

    const QDir folder = QFileInfo(m_target).absoluteDir();
    const QString fileName = QFileInfo(m_target).fileName();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = folder.filePath(candidateName(fileName, n));
        const int error = moveNoReplace(m_tempPath, candidate);
        if (error == EEXIST && m_ifTaken == IfTaken::NumberedName)
            continue;
        if (error != 0)
            return fail(reasonFor(error));
        syncFolder(folder.path());
        m_file.close();
        // Closing drops the lock; the file has its final name already. A failed close may have lost data.
        const int closed = ::close(m_fd);
        const int closeError = errno;
        m_fd = -1;
        if (closed != 0 && closeError != EINTR) {
            ::unlink(encoded(candidate).constData());
            return failure(m_target, reasonFor(closeError));
        }
        return candidate;
    }
    return fail(reasonFor(EEXIST));
}

} // namespace output
