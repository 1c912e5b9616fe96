// Helpers shared by the tests of the windows: keys and clicks as the window system delivers them.
#include "GuiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

void holdKey(const std::function<QWidget *()> &target, Qt::Key key, const QString &text, int repeats)
{
    auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        if (QWidget *w = target())
            QApplication::sendEvent(w, &event);
        // Closed screens go away as they would between two key events of the running program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
}

void doubleClick(QWidget *w, QPoint at)
{
    if (at.isNull())
        at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}
