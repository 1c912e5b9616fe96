// The program's own start-up, up to the shown main window, then out: what start-up costs.
#include "app/ScreenFlow.h"
#include "app/Startup.h"
#include "app/frmTitM.h"
#include "store/Session.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    store::Session session;
    ScreenFlow flow(session);
    frmTitM main(session);
    flow.attach(main);
    main.showMaximized();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
