// Program start.
#include "Startup.h"

#include "Screens.h"
#include "frmTitM.h"
#include "mdlPsy.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

void installRussianTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_ru", "qt_ru"}) {
        auto *t = new QTranslator(&app);
        if (t->load(QLatin1String(name), dir))
            QApplication::installTranslator(t);
        else
            delete t;
    }
}

int runEvrimo(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    frmTitM main;
    // Fill the screen even where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    const int code = QApplication::exec();
    // However the program ended (the main window's close box as well as "Выход"), the database handles go while
    // the application still exists: nothing is left to write, every change was stored when it was made.
    Screens::clearConn();
    MdlPsy &state = mdlPsy();
    state.rsPerson.reset();
    state.rsPerPsyTst.reset();
    state.rsPsyP.reset();
    state.rsPsy.reset();
    state.rsAnk.reset();
    return code;
}
