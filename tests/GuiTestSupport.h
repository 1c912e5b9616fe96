// Helpers shared by the tests of the windows: controls found by name, clicks, keys and typed text as the window
// system delivers them, and the message boxes a test announces before they appear.
#pragma once

#include "TestSupport.h"
#include "app/AppContext.h"

#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class QWidget;

namespace gui_test_detail {
[[noreturn]] void missingControl(const QObject *window, const QString &name, const char *type);
} // namespace gui_test_detail

// The control `name` (its objectName) of `window`. A missing control ends the test with a failure naming the
// control and the window.
template <class T = QWidget> T *child(const QObject *window, const QString &name)
{
    T *c = window ? window->findChild<T *>(name) : nullptr;
    if (!c)
        gui_test_detail::missingControl(window, name, T::staticMetaObject.className());
    return c;
}

// Closed screens go away as they would between two events of the running program.
void deleteClosedScreens();

// A left click on `control` (at its centre unless `at` is given), then closed screens go away.
void click(QWidget *control, QPoint at = {});
// A left click on the control `name` of `window`.
void click(const QObject *window, const char *name);
// A key pressed and released on `target`, then closed screens go away.
void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A digit or letter key, as typed.
void pressKey(QWidget *target, char key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types a text key by key, Cyrillic included (QTest::keyClicks knows Latin-1 only).
void typeText(QWidget *target, const QString &text);

// A key held down: one press, `repeats` auto-repeated presses as the keyboard sends them, then the release. Each event
// goes to where the keys go at that moment, `target()`, since the first press may have opened another screen.
void holdKey(const std::function<QWidget *()> &target, Qt::Key key, const QString &text = {}, int repeats = 15);

// A key held down as X11 delivers it to a busy program: the first press, then each repeat as a plain release and a
// plain press with the same time (the program was too busy to pair them, so neither is marked as a repeat), then the
// release. The events go, with the key's scan code and the window system's times, to the window of `target()`, as
// the window system's own do.
void holdKeyUnpaired(const std::function<QWidget *()> &target, Qt::Key key, const QString &text = {}, int repeats = 15);
// The same key pressed twice by a quick finger (150 ms from release to press), through the window as above.
void pressKeyTwiceQuickly(const std::function<QWidget *()> &target, Qt::Key key, const QString &text = {});

// A double-click as the window system delivers it: press, release, the second press as a double-click, release.
// (QTest::mouseDClick of this Qt sends the double-click event alone.)
void doubleClick(QWidget *w, QPoint at = {}); // at: the centre when null

// What an announced message box says: its whole text, or a test on it with a description for failure messages.
class BoxText {
public:
    BoxText(const QString &exact); // NOLINT(google-explicit-constructor): a plain text is the usual announcement
    static BoxText startingWith(const QString &prefix);
    static BoxText containing(const QString &part);

    bool matches(const QString &text) const { return m_matches(text); }
    const QString &description() const { return m_description; }

private:
    BoxText(std::function<bool(const QString &)> matches, QString description);
    std::function<bool(const QString &)> m_matches;
    QString m_description;
};

// Announces the next message box: the boxes come in the order announced, each must match its announcement and is
// answered with `answer` (without one, with the box's own default: Cancel where there is one, else OK). A box that
// comes unannounced or unlike its announcement fails the test at once, naming its text, and gets its default answer.
void expectBox(const BoxText &text, std::optional<QMessageBox::StandardButton> answer = std::nullopt);
// Fails the test for each announced box that has not appeared, and forgets them (GuiTest does it at the end).
void expectAnnouncedBoxesShown();

// The application context of the running test, made fresh for each test and gone after it (with every window of the
// program still open then). Its message boxes are never shown: they are recorded (appBoxes().shown()) and answered as
// a GuiTest announced them, else with their own default.
AppContext &app();
MdlPsy &appState();
Msg::Boxes &appBoxes();
ScreenRegister &appScreens();
// What the windows are handed: the test's context, with `session` in place of the context's own when one is given.
ScreenContext screenContext(store::Session &session);
ScreenContext screenContext();
// Installs the making and ending of each test's context (the shared main does it once).
void installFreshContextPerTest();

// The base of the tests that drive windows: no message box passes unannounced, and an announced box that never
// appears fails the test at its end. The record of shown boxes (appBoxes().shown()) starts empty.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
