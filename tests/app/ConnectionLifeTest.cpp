// The screen flow decides where each window leads and lets the session's connection go as a screen is left; a window
// on its own only says what happened.
#include "testing/EvrimoDb.h"

#include "questionnaire/frmAnk.h"
#include "testing/frmInstr.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>

namespace {

void click(QWidget *screen, const char *button)
{
    auto *b = screen ? screen->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The stored subject chosen on the registration screen: test selection is open.
frmVybTst *toSelection(EvrimoDb &db)
{
    db.addTest(13, QStringLiteral("Опрос"), 2, 3);
    db.addSubject(QStringLiteral("Связев"));
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    click(reg, "cmdNext");
    return appScreens().find<frmVybTst>();
}

} // namespace

TEST(ConnectionLife, EveryScreenLeftLetsTheConnectionGo)
{
    struct Case {
        const char *what;
        std::function<QWidget *(EvrimoDb &)> open; // the screen the step starts from
        const char *button;
        std::function<QWidget *()> next; // the screen the flow opens; empty when none follows
        bool ends;                       // the program ends
    };
    const auto registration = [](EvrimoDb &db) -> QWidget * { return db.flow.show<frmRegPerson>(); };
    const auto selection = [](EvrimoDb &db) -> QWidget * { return toSelection(db); };
    const auto testScreen = [](EvrimoDb &db) -> QWidget * {
        click(toSelection(db), "cmdNext");
        return appScreens().find<frmPsy>();
    };
    // The instruction of a test that has one, open after its choice.
    const auto instruction = [](EvrimoDb &db) -> QWidget * {
        auto *vyb = toSelection(db);
        db.exec(QStringLiteral("UPDATE PerPsyTst SET Instr = ? WHERE NumTst = 13"),
                {QStringLiteral("Демонстрационная инструкция.")});
        click(vyb, "cmdNext");
        return appScreens().find<frmInstr>();
    };
    const std::array<Case, 9> cases{{
        {"instruction: Начать", instruction, "cmdStart", [] { return appScreens().find<frmPsy>(); }, false},
        {"instruction: Назад", instruction, "cmdBack", [] { return appScreens().find<frmVybTst>(); }, false},
        {"selection: Дальше", selection, "cmdNext", [] { return appScreens().find<frmPsy>(); }, false},
        {"registration: Назад", registration, "cmdBack", {}, false},
        {"registration: Выход", registration, "cmdExit", {}, true},
        {"selection: Назад", selection, "cmdBack", [] { return appScreens().find<frmRegPerson>(); }, false},
        {"selection: Выход", selection, "cmdExit", {}, true},
        {"test screen: Выход", testScreen, "cmdExit", [] { return appScreens().find<frmVybTst>(); }, false},
        {"registration of a stored subject: Дальше",
         [](EvrimoDb &db) -> QWidget * {
             db.addSubject(QStringLiteral("Связев"));
             auto *reg = db.flow.show<frmRegPerson>();
             click(reg, "cmdFind");
             return reg;
         },
         "cmdNext", [] { return appScreens().find<frmVybTst>(); }, false},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EvrimoDb db;
        QPointer<QWidget> from = c.open(db);
        ASSERT_FALSE(from.isNull());
        ASSERT_TRUE(db.session.open(appState()).ok()); // whatever the screen left open, one is held now
        click(from, c.button);
        EXPECT_TRUE(from.isNull()) << "the screen left is gone";
        EXPECT_EQ(db.session.conn(), nullptr);
        if (c.next) {
            EXPECT_NE(c.next(), nullptr) << "the flow opened the next screen";
        }
        EXPECT_EQ(appScreens().endRequested(), c.ends);
        EXPECT_TRUE(appBoxes().shown().empty());
    }
}

// A screen whose load step refuses is never shown, and the connection it opened goes with it.
TEST(ConnectionLife, RefusedScreenIsNotShownAndLetsTheConnectionGo)
{
    EvrimoDb db; // an Ank table without rows
    QPointer<frmAnk> ank = db.flow.show<frmAnk>();
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text, QStringLiteral("В базе данных нет записей в таблице Ank"));
    ASSERT_FALSE(ank.isNull());
    EXPECT_FALSE(ank->isVisible());
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_EQ(db.session.conn(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ank.isNull());
}

// Without a flow a window goes nowhere: it says what happened and stays as it is.
TEST(ConnectionLife, WindowAloneOnlySaysWhatHappened)
{
    EvrimoDb db;
    db.addTest(13, QStringLiteral("Опрос"), 2, 3);
    frmVybTst vyb(screenContext(db.session));
    ASSERT_EQ(vyb.load(), Screen::LoadResult::Ready);
    QSignalSpy chosen(&vyb, &frmVybTst::testChosen);
    QSignalSpy back(&vyb, &frmVybTst::back);
    QSignalSpy exit(&vyb, &frmVybTst::exitRequested);
    vyb.cmdNext_Click();
    vyb.cmdBack_Click();
    vyb.cmdExit_Click();
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(back.size(), 1);
    EXPECT_EQ(exit.size(), 1);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);
    EXPECT_FALSE(appScreens().endRequested());
    EXPECT_NE(db.session.conn(), nullptr) << "only the flow lets the connection go";
}
