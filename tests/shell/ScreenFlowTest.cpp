// Walks through the screen flow with the real windows.
#include "TestSupport.h"
#include "registration/frmRegPerson.h"
#include "shell/MessageBox.h"
#include "shell/Screens.h"
#include "shell/frmTitM.h"
#include "testing/frmVybTst.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Finds an action by its object name anywhere under the window; the lookup returns null when no
// child has that name.
QAction *menuAction(frmTitM &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name));
}
} // namespace

TEST(ScreenFlow, MainWindowMenu)
{
    frmTitM main;
    main.showMaximized();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Эвримо"));
    const auto actions = main.menuBar()->actions();
    // The menu bar holds exactly three top-level entries, checked in order before any of them is
    // indexed.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Регистрация"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Анкетирование"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Выход"));
    // The first entry's object name is what the other tests use to open registration.
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("mnuFile"));
}

TEST(ScreenFlow, RegistrationIsSingleInstanceAndBackReturns)
{
    frmTitM main;
    main.showMaximized();
    menuAction(main, "mnuFile")->trigger();
    auto *reg = Screens::find<frmRegPerson>();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->windowTitle(), QStringLiteral("Укажите свои данные"));
    // A second trigger must bring back the same registration window rather than open another one.
    menuAction(main, "mnuFile")->trigger();
    EXPECT_EQ(Screens::find<frmRegPerson>(), reg);

    // Back closes the registration screen by scheduling its deletion.
    QTest::mouseClick(reg->findChild<QPushButton *>(QStringLiteral("cmdBack")), Qt::LeftButton);
    // Runs the pending deleteLater events so the window is really gone before Screens is asked
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Screens::find<frmRegPerson>(), nullptr);
}

TEST(ScreenFlow, ExitEndsTheProgram)
{
    // The end request is shared state, so it is cleared before the test and again after it,
    // keeping other tests unaffected.
    Screens::resetEndRequested();
    frmTitM main;
    main.showMaximized();
    menuAction(main, "mnuExit")->trigger();
    EXPECT_TRUE(Screens::endRequested());
    Screens::resetEndRequested();
}
