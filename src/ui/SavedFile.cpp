// The message that a file was saved.
#include "SavedFile.h"

#include "MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void tellSaved(Msg::Boxes &boxes, QWidget *parent, const QString &text, const QString &file)
{
    // OK is the default, so Enter, Esc, the close box and a test that gives no answer all open
    // nothing; Open and Apply are only the carriers of the two new texts.
    const auto answer = boxes.choose(
        parent, text, QMessageBox::Information, QMessageBox::Open | QMessageBox::Apply | QMessageBox::Ok,
        QMessageBox::Ok,
        {{QMessageBox::Open, QStringLiteral("Открыть")}, {QMessageBox::Apply, QStringLiteral("Показать в папке")}});
    // absoluteFilePath() opens the file itself, while absolutePath() is the folder that holds it,
    // for «Показать в папке».
    if (answer == QMessageBox::Open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    else if (answer == QMessageBox::Apply)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}
