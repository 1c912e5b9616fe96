// Program start.
#include "Startup.h"

#include "frmTitM.h"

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
    return QApplication::exec();
}
