// The program's own start-up, up to the shown main window, then out: what start-up costs.
#include "app/AppContext.h"
#include "app/ScreenFlow.h"
#include "app/Startup.h"
#include "app/frmTitM.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    AppContext context;
    ScreenFlow flow(context.screenContext());
    frmTitM main(context.screenContext());
    flow.attach(main);
    main.showMaximized();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
