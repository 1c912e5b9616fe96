// What the keyboard reaches shows: the focused button of a screen has a focus mark however the focus came to it, the
// menu bar's item reached by Alt is highlighted, and «База данных…» opens the choice of the first start.
#include "GuiTestSupport.h"
#include "app/ScreenFlow.h"
#include "app/frmTitM.h"
#include "install/FirstStart.h"
#include "install/frmFirstStart.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "store/Store.h"
#include "ui/Screens.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class KeyboardMarks : public GuiTest {
protected:
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("database"));
        GuiTest::TearDown();
    }
};

QImage look(QWidget *w)
{
    QApplication::processEvents();
    return w->grab().toImage();
}

} // namespace

// A button focused by the screen itself (no Tab pressed) shows that it has the focus.
TEST_F(KeyboardMarks, FocusedButtonOfRegistrationIsMarked)
{
    ScopedWorkDir dir;
    store::Session session;
    ScreenFlow flow(screenContext(session));
    auto *reg = flow.show<frmRegPerson>();
    ASSERT_NE(reg, nullptr);
    reg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reg));
    for (const char *name : {"cmdAdd", "cmdFind", "cmdBack", "cmdExit"}) {
        SCOPED_TRACE(name);
        auto *button = child<QPushButton>(reg, QLatin1String(name));
        child<QPushButton>(reg, QStringLiteral("cmdNext"))->setFocus();
        const QImage unfocused = look(button);
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(look(button), unfocused) << "the focused button looks as it does without the focus";
    }
    reg->closeScreen();
    deleteClosedScreens();
}

// Alt alone reaches the menu bar, and the item it is on is highlighted as under the mouse.
TEST_F(KeyboardMarks, MenuBarReachedByTheKeyboardShowsWhereItIs)
{
    store::Session session;
    frmTitM main(screenContext(session));
    main.showMaximized();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QMenuBar *bar = main.menuBar();
    QAction *first = bar->actions().front();
    const QRect item = bar->actionGeometry(first);
    const QImage before = look(bar).copy(item);
    // Alt pressed (it is its own modifier then) and let go.
    QTest::keyPress(&main, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&main, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(bar->activeAction(), first) << "Alt did not reach the menu bar";
    EXPECT_NE(look(bar).copy(item), before) << "the item the keyboard is on looks as before";
    // Enter there acts as a click on it.
    bool chosen = false;
    QObject::connect(&main, &frmTitM::registrationRequested, [&chosen] { chosen = true; });
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_TRUE(chosen);
}

// «База данных…» opens the choice of the first start, saying which database is in use; a new database made there
// gets a free name beside it and is remembered with its whole path.
TEST_F(KeyboardMarks, DatabaseMenuOpensTheChoice)
{
    ScopedWorkDir dir;
    const QString current = dir.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(store::Connection::createFile(current).ok());
    store::Session session;
    firststart::remember(session, current);
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.show();

    QString said;
    QString offered;
    QString cancelText;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<frmFirstStart *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the choice is not shown";
        said = child<QLabel>(dialog, QStringLiteral("lblLookedFor"))->text();
        offered = child<QLabel>(dialog, QStringLiteral("lblCreate"))->text();
        cancelText = child<QPushButton>(dialog, QStringLiteral("cmdCancel"))->text();
        click(dialog, "cmdCreate");
    });
    child<QAction>(&main, QStringLiteral("mnuDatabase"))->trigger();

    const QString made = dir.file(QStringLiteral("BDPsy (2).mdb"));
    EXPECT_EQ(said, firststart::currentDatabaseText(current));
    EXPECT_TRUE(offered.contains(made)) << offered.toStdString();
    EXPECT_EQ(cancelText, QStringLiteral("Отмена"));
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(QSettings().value(QStringLiteral("database/location")).toString(), made);
    EXPECT_EQ(session.DbLocation, made);
}
