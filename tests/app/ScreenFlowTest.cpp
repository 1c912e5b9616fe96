// Walks through the screen flow with the real windows.
#include "app/ScreenFlow.h"
#include "GuiTestSupport.h"
#include "app/frmTitM.h"
#include "base/mdlPsy.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "testing/frmVybTst.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixture of its own name for these walks; it adds nothing to GuiTest.
class ScreenWalk : public GuiTest {};

// Looks up a main-window menu action by its object name, so a test can trigger it as a click on
// the menu would.
QAction *menuAction(frmTitM &w, const char *name)
{
    return child<QAction>(&w, QLatin1String(name));
}

} // namespace

// The main window alone, with no flow attached, is enough to check the menu bar: its count, the
// order and Russian text of the items, and the object names the later tests trigger them by.
TEST_F(ScreenWalk, MainWindowMenu)
{
    store::Session session;
    frmTitM main(screenContext(session));
    main.showMaximized();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Эвримо"));
    const auto actions = main.menuBar()->actions();
    // The exact count makes an added or dropped menu item fail here until the expected list below
    // is changed with it.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Регистрация"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Анкетирование"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Экспорт"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Класс"));
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Выход"));
    // After the items of the design: the way back to the choice of the database.
    EXPECT_EQ(actions[5]->text(), QStringLiteral("База данных…"));
    EXPECT_EQ(actions[5]->objectName(), QStringLiteral("mnuDatabase"));
    // These object names are the handles menuAction looks up; "mnuFile" is the action whose text
    // is "Регистрация".
    EXPECT_EQ(actions[2]->objectName(), QStringLiteral("mnuExport"));
    EXPECT_EQ(actions[3]->objectName(), QStringLiteral("mnuClass"));
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("mnuFile"));
}

// With a flow attached, a second trigger of the registration item gives back the same frmRegPerson
// rather than a second one, and its "Назад" closes it so the register no longer finds it.
TEST_F(ScreenWalk, RegistrationIsSingleInstanceAndBackReturns)
{
    store::Session session;
    // The flow and the main window are built on one session, and the flow is attached before any
    // item is triggered.
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.showMaximized();
    menuAction(main, "mnuFile")->trigger();
    auto *reg = appScreens().find<frmRegPerson>();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->windowTitle(), QStringLiteral("Укажите свои данные"));
    menuAction(main, "mnuFile")->trigger();
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);

    click(reg, "cmdBack");
    EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);
}

TEST_F(ScreenWalk, ExitEndsTheProgram)
{
    // The screen register is replaced before and after, so an end request left by an earlier test
    // cannot make this pass and the one raised here does not reach later tests.
    appScreens() = ScreenRegister();
    store::Session session;
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.showMaximized();
    menuAction(main, "mnuExit")->trigger();
    EXPECT_TRUE(appScreens().endRequested());
    appScreens() = ScreenRegister();
}

// The close box of the main window ends the program as "Выход" does, taking every screen with it.
TEST_F(ScreenWalk, MainWindowCloseBoxEndsTheProgram)
{
    // The work folder keeps anything written on the way out inside a temporary folder, and the
    // program state starts empty.
    ScopedWorkDir dir;
    appScreens() = ScreenRegister();
    appState() = MdlPsy{};
    store::Session session;
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.showMaximized();
    menuAction(main, "mnuFile")->trigger();
    QPointer<QWidget> reg = appScreens().find<frmRegPerson>();
    ASSERT_FALSE(reg.isNull());
    // Closing the main window stands for the close box; deleteClosedScreens then runs the
    // deletions the close left queued.
    main.close();
    deleteClosedScreens();
    EXPECT_TRUE(appScreens().endRequested());
    // The registration screen may be deleted or only hidden; either way it must not stay visible.
    EXPECT_TRUE(reg.isNull() || !reg->isVisible()) << "the registration screen outlived the program";
    EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);
    appScreens() = ScreenRegister();
}

// The painted title and year reach a screen reader by name.
TEST_F(ScreenWalk, MainWindowTitleIsNamedForScreenReaders)
{
    store::Session session;
    frmTitM main(screenContext(session));
    main.showMaximized();
    QStringList names;
    // Collects the accessible name of every node in the tree, depth first; a null interface ends
    // that branch.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *a) {
        if (!a)
            return;
        names << a->text(QAccessible::Name);
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&main));
    for (const char *text : {"СИСТЕМА ПСИХОЛОГИЧЕСКОГО ДИАГНОСТИРОВАНИЯ", "2008"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(text))) << text << " among " << names.join(u'|').toStdString();
}
