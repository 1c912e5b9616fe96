// evrimo-screenshots FOLDER: takes the guide's screenshots from the program's real windows, offscreen, on a
// database built from the bundled content: the first start, the main window, registration, test selection, a test
// in progress and its result, the portrait and the questionnaire.
#include "app/AppContext.h"
#include "app/ScreenFlow.h"
#include "app/Startup.h"
#include "app/frmTitM.h"
#include "content/BuildDb.h"
#include "install/Installation.h"
#include "install/frmFirstStart.h"
#include "portrait/LinkedChartsAndPrinting.h"
#include "portrait/frmPsyP.h"
#include "questionnaire/frmAnk.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "testing/frmInstr.h"
#include "testing/frmPsy.h"
#include "testing/frmVybTst.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Small enough for the repository, large enough to read the captions.
constexpr int kMaxWidth = 900;

QString g_folder;
bool g_failed = false;

void say(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void shoot(QWidget *w, const char *name)
{
    if (!w) {
        say(QStringLiteral("нет окна для снимка ") + QLatin1String(name));
        g_failed = true;
        return;
    }
    settle();
    QImage image = w->grab().toImage();
    if (image.width() > kMaxWidth)
        image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    // A palette of 256 colours keeps the files small; the screens use few colours.
    image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QString file = g_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!image.save(file, "PNG", 9)) {
        say(QStringLiteral("не удалось записать ") + file);
        g_failed = true;
    }
}

template <class T> T *control(QWidget *w, const QString &name)
{
    T *c = w ? w->findChild<T *>(name) : nullptr;
    if (!c) {
        say(QStringLiteral("нет элемента ") + name);
        g_failed = true;
    }
    return c;
}

void press(QWidget *w, const QString &name)
{
    if (auto *c = control<QWidget>(w, name))
        QTest::mouseClick(c, Qt::LeftButton);
    settle();
}

void type(QWidget *w, const QString &name, const QString &text)
{
    if (auto *e = control<QLineEdit>(w, name))
        e->setText(text);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing of the user's: settings, journal and data folder in Qt's test folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("EvrimoScreenshots"));
    QApplication app(argc, argv);
    installRussianTranslations(app);
    if (QCoreApplication::arguments().size() != 2) {
        say(QStringLiteral("Использование: evrimo-screenshots ПАПКА"));
        return 2;
    }
    g_folder = QFileInfo(QCoreApplication::arguments().at(1)).absoluteFilePath();
    QDir().mkpath(g_folder);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const QString content = install::bundledContentDir(QCoreApplication::applicationDirPath());

    LinkedChartsAndPrinting charts;
    AppContext context(journal::Journal::standardDirectory(), &charts);
    context.boxes.answerInstead(); // no message box waits for an answer
    store::Session &session = context.session;
    session.loadDbSettings();
    {
        // As a psychologist sees it on a start from the desktop menu; nothing is pressed, so nothing is created there.
        frmFirstStart dialog(session, context.boxes, QStringLiteral("/home/psiholog/.local/share/evrimo/BDPsy.mdb"),
                             content);
        dialog.show();
        shoot(&dialog, "first-start");
    }
    const QStringList faults = content::buildDatabase(content, work.filePath(QStringLiteral("BDPsy.mdb")));
    if (!faults.isEmpty()) {
        say(faults.join(QLatin1Char('\n')));
        return 1;
    }

    ScreenFlow flow(context.screenContext());
    frmTitM main(context.screenContext());
    flow.attach(main);
    main.resize(1024, 640);
    main.show();
    shoot(&main, "main");

    auto *reg = flow.show<frmRegPerson>();
    press(reg, QStringLiteral("cmdAdd"));
    type(reg, QStringLiteral("txtFamil"), QStringLiteral("Иванов"));
    type(reg, QStringLiteral("txtImya"), QStringLiteral("Андрей"));
    type(reg, QStringLiteral("txtOtchest"), QStringLiteral("Сергеевич"));
    shoot(reg, "registration");
    press(reg, QStringLiteral("cmdNext"));

    auto *vyb = context.screens.find<frmVybTst>();
    if (auto *list = control<QListWidget>(vyb, QStringLiteral("List1")))
        list->setCurrentRow(0);
    shoot(vyb, "selection");
    press(vyb, QStringLiteral("cmdNext"));
    // The test's instruction, read and gone on from.
    if (auto *instruction = context.screens.find<frmInstr>())
        press(instruction, QStringLiteral("cmdStart"));

    auto *psy = context.screens.find<frmPsy>();
    for (int i = 0; i < 3; ++i)
        press(psy, QStringLiteral("lblotv_%1").arg(i % 2 + 1));
    shoot(psy, "test");
    // The rest of the Keirsey test, answered alternately, to its result.
    for (int i = 3; i < 70 && context.screens.find<frmPsy>(); ++i)
        press(psy, QStringLiteral("lblotv_%1").arg(i % 3 == 0 ? 2 : 1));
    shoot(psy, "result");
    press(psy, QStringLiteral("cmdExit"));

    vyb = context.screens.find<frmVybTst>();
    press(vyb, QStringLiteral("Label2"));
    auto *portrait = context.screens.find<frmPsyP>();
    if (portrait)
        portrait->resize(1024, 700);
    shoot(portrait, "portrait");
    press(portrait, QStringLiteral("cmdExit"));

    auto *ank = flow.show<frmAnk>();
    shoot(ank, "questionnaire");

    flow.endProgram();
    settle();
    return g_failed ? 1 : 0;
}
