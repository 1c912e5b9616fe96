// Paths of the installation and of the user's data folder.
#include "Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace install {
namespace {

// Gives the absolute path of the first candidate that exists as the wanted kind, a folder or a
// file, or an empty string when none does; callers read empty as not installed.
QString firstExisting(const QStringList &candidates, bool folder)
{
    for (const QString &c : candidates) {
        const QFileInfo info(c);
        if (folder ? info.isDir() : info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace

QString shareDir(const QString &programDir)
{
    // cleanPath folds the ".." away, so a program in /usr/bin gives /usr/share/evrimo.
    return QDir::cleanPath(programDir + QStringLiteral("/../share/evrimo"));
}

QString bundledContentDir(const QString &programDir)
{
    return firstExisting({shareDir(programDir) + QStringLiteral("/content")}, true);
}

QString guideFile(const QString &programDir)
{
    return firstExisting({shareDir(programDir) + QStringLiteral("/guide/index.html")}, false);
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/evrimo");
}

bool enterUserDataFolder(QString *error)
{
    const QString folder = userDataFolder();
    // mkpath also succeeds when the folder already exists; setCurrent changes the working folder
    // of the whole process, so relative paths used afterwards are taken from here.
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть папку данных %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

} // namespace install
