// Program start.
#include "Startup.h"

#include "CommandLine.h"
#include "MessageBox.h"
#include "ScreenFlow.h"
#include "frmTitM.h"
#include "journal/KeptRuns.h"
#include "journal/KeptRunsNotice.h"
#include "mdlPsy.h"
#include "store/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <cstdio>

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
    const CommandLine line = parseCommandLine(QCoreApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fputs((line.error + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return 2;
    }
    if (line.help || line.version) {
        std::fputs((line.help ? commandLineHelp() : programVersionLine() + QLatin1Char('\n')).toUtf8().constData(),
                   stdout);
        return 0;
    }
    store::Session session;
    if (line.database)
        session.overrideLocation(*line.database);
    ScreenFlow flow(session);
    frmTitM main(session);
    flow.attach(main);
    // Fill the screen even where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    const int code = QApplication::exec();
    // However the program ended (the main window's close box as well as "Выход"), the database connection goes
    // while the application still exists: nothing is left to write, every change was stored when it was made.
    session.drop();
    return code;
}

void storeKeptRunsAtStart(store::Session &session, QWidget *parent)
{
    session.setOpenedStep([](const store::ConnectionPtr &conn, MdlPsy &state) {
        const journal::StoreReport report = journal::storePending(journal::programJournal().journal, conn);
        journal::applyStored(report, state);
        tellKeptRuns(QApplication::activeWindow(), report);
    });
    // Nothing to do, and nothing to say, without kept runs; a database that cannot be opened now is reported by the
    // screen that needs it, and the runs wait for that.
    const journal::Journal &kept = journal::programJournal().journal;
    auto files = kept.files();
    if (files && files->isEmpty())
        return;
    journal::StoreReport report;
    if (!files) {
        report.journalFailure = files.error();
    } else {
        // A missing file is never created here; a server that cannot be reached now is tried again by the screens.
        if (!session.isServer() &&
            (session.DbFile.isEmpty() || !QFileInfo::exists(QDir::current().absoluteFilePath(session.DbFile))))
            return;
        auto conn = session.connect();
        if (!conn)
            return;
        report = journal::storePending(kept, conn.value());
    }
    tellKeptRuns(parent, report);
}
