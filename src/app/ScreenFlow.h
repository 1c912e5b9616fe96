// The screen flow: which screen follows which, and when the database connection is let go.
#pragma once

#include "ui/ScreenContext.h"
#include "ui/Screens.h"

#include <QObject>

class frmAnk;
class frmClass;
class frmInstr;
class frmPsy;
class frmPsyP;
class frmRegPerson;
class frmTitM;
class frmVybTst;
class Screen;
class QWidget;
struct CatalogueRow;

// The windows say what happened (a subject registered, a test chosen, "Назад", "Выход") and this object, the one place
// that knows them all, decides what comes next. It also owns the life of the session's connection: a screen opens
// the database when it needs it, and the connection is let go whenever a screen is left, a screen refuses to load,
// a save fails, or the program ends.
class ScreenFlow : public QObject {
public:
    explicit ScreenFlow(const ScreenContext &ctx, QObject *parent = nullptr);

    store::Session &session() const { return m_ctx.session; }

    // The main window's menu leads through this flow.
    void attach(frmTitM &main);

    // Shows the single instance of W (one of the screens): if none is open, it is created with the context,
    // connected to the flow and loaded, then shown unless its load step refused or skipped it, in which case it closes
    // unshown and the connection goes; an open one is brought forward. Returns the screen (one not shown is deleted
    // once the events run); `loaded`, when given, tells what the load step found (Ready for an open one).
    template <class W> W *show(Screen::LoadResult *loaded = nullptr);

    // Ends the program: the connection goes, and every window with it, no screen taking its way out.
    void endProgram();

    // "База данных…": the choice of the first start, over `parent`; a database chosen is used from the next screen on.
    void chooseDatabase(QWidget *parent);

    // "Класс": the class session's window, one instance, beside the screens (a session runs on while pupils are tested
    // on this computer too). It works on a connection of its own.
    frmClass *showClass();

private:
    void connectScreen(frmRegPerson *reg);
    void connectScreen(frmVybTst *vyb);
    void connectScreen(frmInstr *instr);
    void connectScreen(frmPsy *psy);
    void connectScreen(frmPsyP *portrait);
    void connectScreen(frmAnk *ank);

    // The screen is done with: it closes and the connection goes.
    void leave(Screen *screen);
    // The main window comes forward, as the screens over it close.
    void raiseMain();
    // A test chosen in test selection: its instruction is shown (the first question at once when it has none) unless a
    // run in the test screen would be thrown away, or the selection screen (the catalogue check, the repeat question)
    // or a failure to read the instruction holds it back.
    void chooseTest(frmVybTst *vyb, const CatalogueRow &row);

    ScreenContext m_ctx;
};
