// The screen flow: the windows' signals connected to the screens that follow them.
#include "ScreenFlow.h"

#include "classroom/frmClass.h"
#include "export/ExportDialog.h"
#include "frmTitM.h"
#include "install/FirstStart.h"
#include "install/Installation.h"
#include "install/frmFirstStart.h"
#include "portrait/frmPsyP.h"
#include "questionnaire/frmAnk.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "testing/frmInstr.h"
#include "testing/frmPsy.h"
#include "testing/frmVybTst.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QCoreApplication>

ScreenFlow::ScreenFlow(const ScreenContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

void ScreenFlow::attach(frmTitM &main)
{
    // The main window is remembered before anything else, so raiseMain can find it whenever a
    // screen over it closes.
    m_ctx.screens.remember(typeid(frmTitM), &main);
    connect(&main, &frmTitM::registrationRequested, this, [this] {
        // The registration screen loads before the connection is dropped, so a connection opened
        // by that load is not kept behind the shown screen.
        show<frmRegPerson>();
        m_ctx.session.drop();
    });
    connect(&main, &frmTitM::questionnaireRequested, this, [this] { show<frmAnk>(); });
    // The export reads the database through a connection of its own, closed when it is done.
    connect(&main, &frmTitM::exportRequested, this,
            [this, &main] { exporting::runExportDialog(&main, m_ctx.session, m_ctx.boxes); });
    connect(&main, &frmTitM::classRequested, this, [this] { showClass(); });
    connect(&main, &frmTitM::exitRequested, this, &ScreenFlow::endProgram);
    connect(&main, &frmTitM::databaseRequested, this, [this, &main] { chooseDatabase(&main); });
}

void ScreenFlow::chooseDatabase(QWidget *parent)
{
    frmFirstStart dialog(m_ctx.session, m_ctx.boxes, firststart::newDatabaseFile(m_ctx.session),
                         install::bundledContentDir(QCoreApplication::applicationDirPath()), parent,
                         frmFirstStart::Reason::Menu);
    // Only an accepted dialog drops the connection; a cancelled one leaves the session as it was.
    if (dialog.exec() == QDialog::Accepted)
        m_ctx.session.drop(); // the next screen opens the database chosen
}

frmClass *ScreenFlow::showClass()
{
    // An open class window is brought forward instead of being made twice.
    if (auto *open = m_ctx.screens.find<frmClass>()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // Unlike show<W>, the window is shown before it loads, its load result is not looked at, and
    // it is never passed to connectScreen, so the flow reacts to none of its signals.
    auto *w = new frmClass(m_ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_ctx.screens.remember(typeid(frmClass), w);
    w->show();
    w->load();
    return w;
}

template <class W> W *ScreenFlow::show(Screen::LoadResult *loaded)
{
    // With no `loaded` given, the result goes to a local. Starting at Ready makes an already open
    // screen report Ready.
    Screen::LoadResult ignored{};
    Screen::LoadResult &result = loaded ? *loaded : ignored;
    result = Screen::LoadResult::Ready;
    if (auto *open = m_ctx.screens.find<W>()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    W *w = nullptr;
    w = new W(m_ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The screen is remembered before it is connected and loaded, so find<W> already returns it
    // while its load runs.
    m_ctx.screens.remember(typeid(W), w);
    connectScreen(w);
    result = w->load();
    if (result != Screen::LoadResult::Ready) {
        // Forgotten before it is left, so the next show<W> makes a fresh screen instead of finding
        // this closing one. WA_DeleteOnClose deletes it once the events run.
        m_ctx.screens.remember(typeid(W), nullptr);
        leave(w);
        return w;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// The template is defined in this file, so each screen shown through it is instantiated here;
// frmClass has showClass instead.
template frmRegPerson *ScreenFlow::show<frmRegPerson>(Screen::LoadResult *);
template frmVybTst *ScreenFlow::show<frmVybTst>(Screen::LoadResult *);
template frmInstr *ScreenFlow::show<frmInstr>(Screen::LoadResult *);
template frmPsy *ScreenFlow::show<frmPsy>(Screen::LoadResult *);
template frmPsyP *ScreenFlow::show<frmPsyP>(Screen::LoadResult *);
template frmAnk *ScreenFlow::show<frmAnk>(Screen::LoadResult *);

void ScreenFlow::endProgram()
{
    // The connection goes before the screen register ends every window.
    m_ctx.session.drop();
    m_ctx.screens.endProgram();
}

void ScreenFlow::leave(Screen *screen)
{
    // The screen closes first, then the connection is dropped; every screen change in this file
    // ends here.
    screen->closeScreen();
    m_ctx.session.drop();
}

void ScreenFlow::raiseMain()
{
    if (auto *main = m_ctx.screens.find<frmTitM>())
        main->raise();
}

void ScreenFlow::connectScreen(frmRegPerson *reg)
{
    connect(reg, &frmRegPerson::finished, this, [this, reg] {
        // Each switch shows the next screen before leaving the current one, so the drop in leave
        // comes after the new screen's load.
        show<frmVybTst>();
        leave(reg);
    });
    connect(reg, &frmRegPerson::back, this, [this, reg] {
        raiseMain();
        leave(reg);
    });
    connect(reg, &frmRegPerson::exitRequested, this, [this, reg] {
        // Leaving first closes the screen in the usual way before every remaining window is ended.
        leave(reg);
        endProgram();
    });
}

void ScreenFlow::connectScreen(frmVybTst *vyb)
{
    connect(vyb, &frmVybTst::testChosen, this, [this, vyb](const CatalogueRow &row) { chooseTest(vyb, row); });
    connect(vyb, &frmVybTst::portraitRequested, this, [this, vyb] {
        show<frmPsyP>();
        leave(vyb);
    });
    connect(vyb, &frmVybTst::back, this, [this, vyb] {
        show<frmRegPerson>();
        leave(vyb);
    });
    connect(vyb, &frmVybTst::exitRequested, this, [this, vyb] {
        leave(vyb);
        endProgram();
    });
}

void ScreenFlow::chooseTest(frmVybTst *vyb, const CatalogueRow &row)
{
    // A test in progress in the test screen is not thrown away by a new choice.
    if (auto *running = m_ctx.screens.find<frmPsy>()) {
        // A run still being answered blocks the new choice: the test screen comes forward and the
        // pupil is told to finish or leave it.
        if (running->inProgress()) {
            running->raise();
            m_ctx.boxes.error(vyb, QStringLiteral("Тест уже идёт. Ответьте на все вопросы или выйдите из него "
                                                  "кнопкой «Выход»."));
            return;
        }
        // A test screen with no run in progress is closed and forgotten, so show<frmPsy> later
        // makes a new one.
        running->closeScreen();
        m_ctx.screens.remember(typeid(frmPsy), nullptr);
    }
    // An instruction left open from an earlier choice goes, and that choice with it.
    if (auto *earlier = m_ctx.screens.find<frmInstr>()) {
        // The earlier instruction is withdrawn before it closes, so its choice does not go on to a
        // test.
        earlier->withdraw();
        earlier->closeScreen();
        m_ctx.screens.remember(typeid(frmInstr), nullptr);
    }
    // The selection screen may hold the test back itself, for example through the catalogue check
    // or the repeat question.
    if (!vyb->prepareTest(row))
        return;
    Screen::LoadResult instruction{};
    // For example, an instruction that is Skipped goes straight to the test screen, and one that
    // is Ready is shown. In both cases the selection screen is then left; only Refused keeps it.
    show<frmInstr>(&instruction);
    if (instruction == Screen::LoadResult::Refused)
        return; // told; the selection stays for another choice
    if (instruction == Screen::LoadResult::Skipped)
        show<frmPsy>();
    leave(vyb);
}

void ScreenFlow::connectScreen(frmInstr *instr)
{
    connect(instr, &frmInstr::started, this, [this, instr] {
        show<frmPsy>();
        leave(instr);
    });
    connect(instr, &frmInstr::back, this, [this, instr] {
        show<frmVybTst>();
        leave(instr);
    });
}

void ScreenFlow::connectScreen(frmPsy *psy)
{
    connect(psy, &frmPsy::back, this, [this, psy] {
        show<frmVybTst>();
        leave(psy);
    });
}

void ScreenFlow::connectScreen(frmPsyP *)
{
    // The portrait is left by its own close; the screens under it stay as they are.
}

void ScreenFlow::connectScreen(frmAnk *ank)
{
    connect(ank, &frmAnk::finished, this, [this, ank] {
        raiseMain();
        leave(ank);
    });
    // Nothing was written; the next try opens the database afresh.
    connect(ank, &frmAnk::saveFailed, this, [this] { m_ctx.session.drop(); });
}
