// The folder for portraits and exports.
#include "OutputFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace output {
namespace {

// Settings key holding the folder the user last chose; an empty or missing value means
// defaultFolder().
const QString kSetting = QStringLiteral("output/folder");

} // namespace

QString defaultFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).absoluteFilePath(QStringLiteral("Эвримо"));
}

QString folder()
{
    const QString chosen = QSettings().value(kSetting).toString();
    // cleanPath drops doubled separators and resolves "." and ".." in the stored path without
    // touching the disk.
    return chosen.isEmpty() ? defaultFolder() : QDir::cleanPath(chosen);
}

void rememberFolder(const QString &chosen)
{
    QSettings settings;
    // Stored absolute, so a relative choice is resolved against the current folder when it is
    // made; sync() writes the setting out at once.
    settings.setValue(kSetting, QFileInfo(chosen).absoluteFilePath());
    settings.sync();
}

store::Result<QString> ensureFolder()
{
    const QString where = folder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(where))
        return store::Error{QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(where))};
    return where;
}

} // namespace output
