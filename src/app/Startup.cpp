// Program start.
#include "Startup.h"

#include "AppContext.h"

#include "ScreenFlow.h"
#include "base/CommandLine.h"
#include "base/ToolCommandLine.h"
#include "base/mdlPsy.h"
#include "frmTitM.h"
#include "install/FirstStart.h"
#include "install/Installation.h"
#include "install/frmFirstStart.h"
#include "journal/KeptRuns.h"
#include "journal/KeptRunsNotice.h"
#include "store/Session.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void print(FILE *to, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), to);
}

// --report-start, for the test of an installed program: every dialog that comes up is named and closed,
// and once the main window is shown the program names it, its working folder, its database, the content a new
// database is built from and the guide F1 opens, and ends.
class QuitWhenShown : public QObject {
public:
    explicit QuitWhenShown(const store::Session &session) : m_session(session)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &QuitWhenShown::look);
        m_timer.start();
    }
    void watch(QWidget *main) { m_main = main; }

private:
    void look()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            print(stdout, QStringLiteral("окно: ") + modal->objectName());
            modal->close();
        } else if (m_main && m_main->isVisible()) {
            m_timer.stop();
            print(stdout, QStringLiteral("окно: ") + m_main->objectName());
            print(stdout, QStringLiteral("папка: ") + QDir::currentPath());
            print(stdout, QStringLiteral("база данных: ") + m_session.DbLocation);
            const QString programDir = QCoreApplication::applicationDirPath();
            print(stdout, QStringLiteral("содержимое: ") + install::bundledContentDir(programDir));
            print(stdout, QStringLiteral("руководство: ") + install::guideFile(programDir));
            QApplication::quit();
        }
    }

    const store::Session &m_session;
    QWidget *m_main = nullptr;
    QTimer m_timer;
};

// The exit code when the command line asks for help or the version, or cannot be taken; they are printed.
std::optional<int> answer(const CommandLine &line)
{
    if (!line.error.isEmpty()) {
        print(stderr, line.error);
        return 2;
    }
    if (line.help || line.version) {
        std::fputs((line.help ? commandLineHelp() : programVersionLine() + QLatin1Char('\n')).toUtf8().constData(),
                   stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace

void installRussianTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    cli::installQtRussianTranslations(app);
}

bool askForDatabaseAtFirstStart(const ScreenContext &ctx, const QString &contentDir)
{
    ctx.session.loadDbSettings();
    const auto missing = firststart::missingDatabase(ctx.session);
    if (!missing)
        return false;
    frmFirstStart dialog(ctx.session, ctx.boxes, *missing, contentDir);
    dialog.exec();
    return true;
}

std::optional<int> answerCommandLine(int argc, char **argv)
{
    const QCoreApplication core(argc, argv);
    cli::installQtRussianTranslations(*QCoreApplication::instance());
    return answer(parseCommandLine(QCoreApplication::arguments()));
}

int runEvrimo(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Evrimo"));
    QApplication::setApplicationName(QStringLiteral("Эвримо"));
    installRussianTranslations(app);
    const CommandLine line = parseCommandLine(QCoreApplication::arguments());
    if (const auto answered = answer(line))
        return *answered;
    AppContext context;
    store::Session &session = context.session;
    const ScreenContext ctx = context.screenContext();
    if (line.database) {
        // A file named relative to the folder the program was started in, whatever folder it then works in.
        const bool server = line.database->contains(QLatin1String("://"));
        session.overrideLocation(server ? *line.database : QDir::current().absoluteFilePath(*line.database));
    }
    std::optional<QuitWhenShown> quitWhenShown;
    if (line.reportStart)
        quitWhenShown.emplace(session);
    // Started from the desktop menu, the program keeps its database in the user's data folder; from a terminal it
    // works in the folder it was started in.
    if (line.userFolder) {
        QString error;
        if (!install::enterUserDataFolder(&error))
            context.boxes.error(nullptr, error);
        else
            firststart::rememberWholePath(session);
    }
    askForDatabaseAtFirstStart(ctx, install::bundledContentDir(QCoreApplication::applicationDirPath()));
    ScreenFlow flow(ctx);
    frmTitM main(ctx);
    flow.attach(main);
    if (quitWhenShown)
        quitWhenShown->watch(&main);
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

void storeKeptRunsAtStart(const ScreenContext &ctx, QWidget *parent)
{
    store::Session &session = ctx.session;
    session.setOpenedStep([ctx](const store::ConnectionPtr &conn, MdlPsy &state) {
        const journal::StoreReport report = journal::storePending(ctx.journal.journal, conn);
        journal::applyStored(report, state);
        tellKeptRuns(ctx.boxes, QApplication::activeWindow(), ctx.journal, report);
    });
    // Nothing to do, and nothing to say, without kept runs; a database that cannot be opened now is reported by the
    // screen that needs it, and the runs wait for that.
    const journal::Journal &kept = ctx.journal.journal;
    kept.removeUnfinishedWrites();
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
    tellKeptRuns(ctx.boxes, parent, ctx.journal, report);
}
