// Helpers shared by the tests of the windows.
#include "GuiTestSupport.h"

#include "portrait/LinkedChartsAndPrinting.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>
#include <utility>

namespace gui_test_detail {

// Names the window by its objectName, or by its class when it has none, or as not open when
// `window` is null. It then throws, so the test ends at the first missing control.
void missingControl(const QObject *window, const QString &name, const char *type)
{
    const std::string where = window ? (window->objectName().isEmpty() ? std::string(window->metaObject()->className())
                                                                       : window->objectName().toStdString())
                                     : std::string("a window that is not open");
    // GoogleTest reports the exception as the test's failure, with this text.
    throw std::runtime_error("no control \"" + name.toStdString() + "\" (" + type + ") in " + where);
}

} // namespace gui_test_detail

void deleteClosedScreens()
{
    // Runs the deletions posted by deleteLater now, so a window closed by the last input is gone
    // before the test looks for what is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void click(QWidget *control, QPoint at)
{
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
    deleteClosedScreens();
}

void click(const QObject *window, const char *name)
{
    click(child<QWidget>(window, QLatin1String(name)));
}

void pressKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    deleteClosedScreens();
}

void pressKey(QWidget *target, char key, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    deleteClosedScreens();
}

void typeText(QWidget *target, const QString &text)
{
    ASSERT_NE(target, nullptr);
    // Each character goes as a key click of its own, with no key code and the character as the
    // event's text. Unlike pressKey, no closed windows are deleted afterwards.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Sends a held key the way Qt marks it. After the first press, each repeat is a release and a
// press marked auto-repeat, and a plain release ends it. With repeats 2 that makes six events.
void holdKey(const std::function<QWidget *()> &target, Qt::Key key, const QString &text, int repeats)
{
    auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        // The target is asked for anew for each event, so the key follows whatever window has come
        // up in between. With no target the event is dropped, but closed windows are still
        // deleted.
        if (QWidget *w = target())
            QApplication::sendEvent(w, &event);
        deleteClosedScreens();
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
}

namespace {

// The window system's clock: each hold starts well after the last, as separate presses of a finger do.
ulong g_windowSystemTime = 100000;

void sendToWindow(const std::function<QWidget *()> &target, QEvent::Type type, Qt::Key key, const QString &text)
{
    QWidget *w = target();
    // The event goes to the QWindow of the target's top-level window, not to the widget. If there
    // is no widget or no native window, nothing is sent.
    QWindow *window = w ? w->window()->windowHandle() : nullptr;
    if (!window)
        return;
    // Every event here has autoRepeat false and count 1, so a repeat can be told only from the
    // order and timestamps of the events.
    QKeyEvent event(type, key, Qt::NoModifier, quint32(8 + (key & 0xff)), 0, 0, text, false, 1);
    event.setTimestamp(g_windowSystemTime);
    QApplication::sendEvent(window, &event);
    deleteClosedScreens();
}

} // namespace

// The same hold, with no event marked as a repeat. With repeats 3, from the clock t after the gap:
// press at t; release and press together at t+660, t+700 and t+740; the last release at t+780.
void holdKeyUnpaired(const std::function<QWidget *()> &target, Qt::Key key, const QString &text, int repeats)
{
    g_windowSystemTime += 10000;
    sendToWindow(target, QEvent::KeyPress, key, text);
    g_windowSystemTime += 660; // the keyboard's delay before it repeats
    for (int i = 0; i < repeats; ++i) {
        sendToWindow(target, QEvent::KeyRelease, key, text);
        sendToWindow(target, QEvent::KeyPress, key, text);
        g_windowSystemTime += 40;
    }
    sendToWindow(target, QEvent::KeyRelease, key, text);
}

// Two separate presses, each released 80 after it: press at t, release at t+80, press at t+230,
// release at t+310.
void pressKeyTwiceQuickly(const std::function<QWidget *()> &target, Qt::Key key, const QString &text)
{
    g_windowSystemTime += 10000;
    for (int i = 0; i < 2; ++i) {
        sendToWindow(target, QEvent::KeyPress, key, text);
        g_windowSystemTime += 80;
        sendToWindow(target, QEvent::KeyRelease, key, text);
        g_windowSystemTime += 150;
    }
}

void doubleClick(QWidget *w, QPoint at)
{
    // QPoint(0, 0) is the null point, so the top-left corner cannot be asked for; passing it means
    // the centre.
    if (at.isNull())
        at = w->rect().center();
    // Press, release, double-click, release is the order in which a real double-click arrives, so
    // the widget sees a first click and then the double-click.
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

BoxText::BoxText(const QString &exact)
    : BoxText([exact](const QString &text) { return text == exact; }, QLatin1Char('"') + exact + QLatin1Char('"'))
{
}

BoxText::BoxText(std::function<bool(const QString &)> matches, QString description)
    : m_matches(std::move(matches)), m_description(std::move(description))
{
}

BoxText BoxText::startingWith(const QString &prefix)
{
    return {[prefix](const QString &text) { return text.startsWith(prefix); },
            QStringLiteral("a text starting with \"") + prefix + QLatin1Char('"')};
}

BoxText BoxText::containing(const QString &part)
{
    return {[part](const QString &text) { return text.contains(part); },
            QStringLiteral("a text containing \"") + part + QLatin1Char('"')};
}

namespace {

struct Expected {
    BoxText text;
    std::optional<QMessageBox::StandardButton> answer;
};

// True only between GuiTest::SetUp and TearDown. Outside that span, the answering callback returns
// nothing and announcing a box is a failure.
bool g_active = false;
std::deque<Expected> g_expected;

std::optional<QMessageBox::StandardButton> answerBox(const Msg::Shown &box)
{
    if (g_expected.empty()) {
        ADD_FAILURE() << "unexpected message box: \"" << box.text.toStdString() << "\"";
        return std::nullopt;
    }
    // A mismatch leaves the announcement at the front of the queue, so every later box is compared
    // with that same announcement.
    if (!g_expected.front().text.matches(box.text)) {
        ADD_FAILURE() << "unexpected message box: \"" << box.text.toStdString() << "\"; the next one announced is "
                      << g_expected.front().text.description().toStdString();
        return std::nullopt;
    }
    const auto answer = g_expected.front().answer;
    g_expected.pop_front();
    return answer;
}

} // namespace

void expectBox(const BoxText &text, std::optional<QMessageBox::StandardButton> answer)
{
    if (!g_active) {
        ADD_FAILURE() << "a message box is announced outside a GuiTest: " << text.description().toStdString();
        return;
    }
    g_expected.push_back({text, answer});
}

// Each announcement still waiting fails the test once. The queue is then emptied, so the next test
// starts with none.
void expectAnnouncedBoxesShown()
{
    for (const Expected &e : g_expected)
        ADD_FAILURE() << "an announced message box never appeared: " << e.text.description().toStdString();
    g_expected.clear();
}

void GuiTest::SetUp()
{
    g_expected.clear();
    g_active = true;
    appBoxes().clearShown();
}

void GuiTest::TearDown()
{
    expectAnnouncedBoxesShown();
    g_active = false;
    appBoxes().clearShown();
}

namespace {

LinkedChartsAndPrinting g_charts; // the tests link the profile charts and printing in
std::unique_ptr<AppContext> g_context;

// Each test gets a context of its own before its fixture is made; after the fixture is gone, the windows the test left
// open go, then the context.
class FreshContextPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_context = std::make_unique<AppContext>(journal::Journal::standardDirectory(), &g_charts);
        // While a GuiTest runs, every box this context shows is matched against the announcements
        // in answerBox.
        g_context->boxes.answerInstead([](const Msg::Shown &box) -> std::optional<QMessageBox::StandardButton> {
            if (!g_active)
                return std::nullopt;
            return answerBox(box);
        });
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Pending deletions run first, so no window is deleted here and then again by its posted
        // event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Any Screen, main window or dialog still open at top level is deleted; the context is
        // reset only after them.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<Screen *>(w) || qobject_cast<QMainWindow *>(w) || qobject_cast<QDialog *>(w))
                delete w;
        g_context.reset();
    }
};

} // namespace

void installFreshContextPerTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
}

AppContext &app()
{
    // Before the first test starts, or between one test's end and the next one's start, there is
    // no context, and asking for it throws.
    if (!g_context)
        throw std::logic_error("the application context is asked for outside a test");
    return *g_context;
}

MdlPsy &appState()
{
    return app().state;
}

Msg::Boxes &appBoxes()
{
    return app().boxes;
}

ScreenRegister &appScreens()
{
    return app().screens;
}

ScreenContext screenContext(store::Session &session)
{
    return app().screenContext(&session);
}

ScreenContext screenContext()
{
    return app().screenContext();
}
