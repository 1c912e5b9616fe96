// Output files of an export, placed whole.
#include "Target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace exporting {

QString takenMessage(const QString &path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": файл уже существует и не будет перезаписан");
}

store::Result<std::unique_ptr<Target>> Target::create(const QString &path, IfExists ifExists)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Said before anything is written: the export of a large database takes a while.
    if (ifExists == IfExists::Refuse && (QFileInfo::exists(absolute) || QFileInfo(absolute).isSymLink()))
        return store::Error{takenMessage(absolute)};
    auto out = output::OutputFile::create(absolute, ifExists == IfExists::Replace ? output::IfTaken::NumberedName
                                                                                  : output::IfTaken::Refuse);
    if (!out)
        return out.error();
    return std::unique_ptr<Target>(new Target(absolute, ifExists, std::move(out.value())));
}

store::Result<QString> Target::place()
{
    auto placed = m_out->place();
    if (!placed)
        return placed.error();
    if (placed.value() == m_path)
        return placed;
    // Replacing: the new file took the next free name beside the old one; rename() puts it over the old one.
    if (std::rename(QFile::encodeName(placed.value()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        QFile::remove(placed.value());
        return store::Error{QDir::toNativeSeparators(m_path) + QStringLiteral(": не удалось заменить файл (") +
                            QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')')};
    }
    return m_path;
}

} // namespace exporting
