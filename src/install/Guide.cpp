// Opening the user's guide.
#include "Guide.h"

#include "Installation.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

void openGuide(Msg::Boxes &boxes, QWidget *parent)
{
    // The guide is looked up beside the program's own folder, not the working folder; an empty
    // path means the page is not installed.
    const QString file = install::guideFile(QCoreApplication::applicationDirPath());
    if (file.isEmpty()) {
        boxes.error(parent, QStringLiteral("Руководство пользователя не найдено."));
        return;
    }
    // A false result from openUrl means no viewer took the file; the message gives the path in
    // native form so the user can find it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        boxes.error(
            parent,
            QStringLiteral("Не удалось открыть руководство пользователя:\n%1").arg(QDir::toNativeSeparators(file)));
}
