// Durable files of the journal: temporary file, fsync, rename, fsync of the folder.
#include "Journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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
    QStringList names = QDir(m_directory).entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden);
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
    ReadProblem found = ReadProblem::None;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = ReadProblem::Unreadable;
        return failed(QStringLiteral("прочитать"), path, f.errorString());
    }
    bool newer = false;
    auto entry = fromJson(f.readAll(), &newer);
    if (!entry)
        found = newer ? ReadProblem::Newer : ReadProblem::Corrupt;
    if (problem)
        *problem = found;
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
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".%1").arg(n) + kAsideSuffix;
    if (!QFile::rename(path, aside))
        return failed(QStringLiteral("изменить"), path);
    syncFolder(m_directory);
    return aside;
}

} // namespace journal
