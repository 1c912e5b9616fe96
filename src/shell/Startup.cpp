// Program start.
#include "Startup.h"

#include "MessageBox.h"
#include "ScreenFlow.h"
#include "frmTitM.h"
#include "journal/KeptRuns.h"
#include "mdlPsy.h"
#include "store/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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
    store::Session session;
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

void tellKeptRuns(QWidget *parent, const journal::StoreReport &report, const QString &except)
{
    const journal::Notice n = journal::notice(report, journal::programJournal().told, except);
    if (!n.stored.isEmpty())
        Msg::show(parent, n.stored, QMessageBox::Information, QMessageBox::Ok);
    if (!n.problems.isEmpty())
        Msg::error(parent, n.problems);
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
        const QString path = QDir::current().absoluteFilePath(session.DbFile);
        if (session.DbFile.isEmpty() || !QFileInfo::exists(path))
            return;
        auto conn = store::Connection::openFile(path, session.DbPassword);
        if (!conn)
            return;
        report = journal::storePending(kept, conn.value());
    }
    tellKeptRuns(parent, report);
}
