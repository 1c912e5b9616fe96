// The program's own start-up, up to the shown main window, then out: what start-up costs.
#include "shell/Startup.h"
#include "shell/frmTitM.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    frmTitM main;
    main.showMaximized();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
