// The screens' common behaviour, the register of open screens and the conversions the screen layout needs.
#include "Screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

namespace {

double dpiX()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

// Sees key presses and double-clicks before the control they are meant for, on the screens alone (the main
// window, message boxes and the popups of lists keep their own ways).
class OnePressOneAction : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto *w = qobject_cast<QWidget *>(receiver);
        if (!w || !qobject_cast<Screen *>(w->window()))
            return false;
        if (type == QEvent::MouseButtonDblClick)
            return qobject_cast<QAbstractButton *>(w) != nullptr; // its first press has clicked already
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->isAutoRepeat())
            return true;
        auto *button = qobject_cast<QPushButton *>(w);
        if (!button || !button->isEnabled() ||
            (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
            return false;
        button->click();
        return true;
    }
};

// Tells a held key from a new press by the key's own state, on every window of the program, and marks each repeat
// as one (QKeyEvent::isAutoRepeat) before any control sees it. The window system's mark is not enough: X11 sends a
// held key as a release and a press with the same time, and when the program is busy between the two they arrive
// as a plain release and a plain new press. So a press is a repeat when its key is still down (no release since a
// press a moment ago), or when its key was released within a few milliseconds before it.
class HeldKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // Every key event of the window system comes to a window first; the controls get it from there.
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !receiver->isWindowType() || m_resending)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        KeyState &state = m_keys[key->nativeScanCode() != 0 ? quint64(key->nativeScanCode())
                                                            : (quint64(1) << 32) | quint32(key->key())];
        const quint32 time = quint32(key->timestamp()); // the window system's milliseconds, wrapping at 32 bits
        if (type == QEvent::KeyRelease) {
            if (!key->isAutoRepeat()) {
                state.down = false;
                state.released = true;
                state.releaseTime = time;
            }
            return false;
        }
        const bool repeat = key->isAutoRepeat() || isRepeat(state, time);
        state.down = true;
        state.released = false;
        state.pressTime = time;
        if (!repeat || key->isAutoRepeat())
            return false;
        // The same press, marked as the repeat it is, goes on its way in place of this one.
        QKeyEvent marked(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                         key->nativeModifiers(), key->text(), true, quint16(key->count()), key->device());
        marked.setTimestamp(key->timestamp());
        m_resending = true;
        QCoreApplication::sendEvent(receiver, &marked);
        m_resending = false;
        return true;
    }

private:
    struct KeyState {
        bool down = false;
        bool released = false;
        quint32 pressTime = 0;
        quint32 releaseTime = 0;
    };

    // The longest a key is taken as held without a repeat coming: longer than any keyboard's delay before it
    // repeats, so that a release the program never saw (the key let go over another program) is forgotten.
    static constexpr quint32 kHeldMs = 2000;
    // A release and a press of one key closer than this are the keyboard's repeat: no finger is that fast.
    static constexpr quint32 kRepeatGapMs = 5;

    static bool isRepeat(const KeyState &state, quint32 time)
    {
        // A time of 0 is no time at all (an event made by a program): only the key's state tells.
        const bool timed = time != 0;
        if (state.down)
            return !timed || state.pressTime == 0 || quint32(time - state.pressTime) <= kHeldMs;
        return timed && state.released && state.releaseTime != 0 && quint32(time - state.releaseTime) <= kRepeatGapMs;
    }

    std::map<quint64, KeyState> m_keys;
    bool m_resending = false;
};

class KeyboardMarks : public QProxyStyle {
public:
    explicit KeyboardMarks(const QString &base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_PushButton && (option->state & State_HasFocus)) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                // The platform style marks the focus only after a Tab; a button focused by the screen is marked too,
                // and with a dotted frame of the button's text colour that shows on every background.
                QStyleOptionButton marked(*button);
                marked.state |= State_KeyboardFocusChange;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                painter->save();
                painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(option->rect.adjusted(4, 4, -5, -5));
                painter->restore();
                return;
            }
        }
        if (element == CE_MenuBarItem && (option->state & State_Selected)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                // The item the keyboard is on is drawn as the one under the mouse with its menu open.
                QStyleOptionMenuItem marked(*item);
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Alt alone reaches the menu bar, whatever the platform's habit.
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace Screens {

// The program's application-wide objects are children of the application, found by name: each is made once per
// application and goes with it.
template <class T, class... Args> T *applicationChild(const QString &name, Args &&...args)
{
    if (!qApp)
        return nullptr;
    // Only this function makes a child of the application with such a name, and always of the same type.
    if (auto *existing = qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return static_cast<T *>(existing);
    auto *made = new T(std::forward<Args>(args)...);
    made->setObjectName(name);
    made->setParent(qApp);
    return made;
}

QStyle *keyboardMarks()
{
    return applicationChild<KeyboardMarks>(QStringLiteral("evrimoKeyboardMarks"), QApplication::style()->name());
}

void installKeyRules()
{
    if (!qApp || qApp->findChild<QObject *>(QStringLiteral("evrimoOnePress"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(applicationChild<OnePressOneAction>(QStringLiteral("evrimoOnePress")));
    qApp->installEventFilter(applicationChild<HeldKeys>(QStringLiteral("evrimoHeldKeys")));
}

} // namespace Screens

Screen::Screen(const char *objectName, const QString &caption, int widthTwips, int heightTwips, bool noControlBox)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Window;
    if (noControlBox)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    setWindowFlags(flags);
    setFixedSize(Screens::twipsToPixelsX(widthTwips), Screens::twipsToPixelsY(heightTwips));
    centre();
    Screens::installKeyRules();
}

void Screen::setVisible(bool visible)
{
    if (visible && !m_prepared) {
        m_prepared = true;
        for (QPushButton *button : findChildren<QPushButton *>())
            button->setStyle(Screens::keyboardMarks());
        if (const QScreen *s = QGuiApplication::primaryScreen())
            fitInto(s->availableGeometry());
    }
    QWidget::setVisible(visible);
}

void Screen::fitInto(const QRect &area)
{
    // Room left for the window manager's frame and title bar.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    const QSize room(area.width() - kFrameWidth, area.height() - kFrameHeight);
    // A screen of fixed size needs that size; one that can be resized (the portrait, maximised) what its layout needs.
    const bool fixed = minimumSize() == maximumSize();
    const QSize whole = fixed || !layout() ? size() : layout()->totalMinimumSize();
    if (whole.width() <= room.width() && whole.height() <= room.height())
        return;
    // The controls move onto a page of the screen's own size (or at least what it needs), in a scroll area of the
    // size there is room for.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    if (fixed)
        page->setFixedSize(whole);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    page->setPalette(palette());
    page->setFont(font());
    // A screen laid out by a box layout keeps it, on the page.
    if (auto *own = qobject_cast<QBoxLayout *>(layout())) {
        auto *moved = new QBoxLayout(own->direction(), page);
        moved->setContentsMargins(own->contentsMargins());
        moved->setSpacing(own->spacing());
        for (int stretch = own->stretch(0); QLayoutItem *item = own->takeAt(0); stretch = own->stretch(0)) {
            if (QWidget *w = item->widget()) {
                moved->addWidget(w, stretch, item->alignment());
            } else if (QLayout *inner = item->layout()) {
                inner->setParent(nullptr);
                moved->addLayout(inner, stretch);
                continue; // the item is the layout itself
            } else if (QSpacerItem *spacer = item->spacerItem()) {
                moved->addSpacerItem(new QSpacerItem(spacer->sizeHint().width(), spacer->sizeHint().height(),
                                                     spacer->sizePolicy().horizontalPolicy(),
                                                     spacer->sizePolicy().verticalPolicy()));
            }
            delete item;
        }
        delete own;
    }
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        const bool hidden = control->isHidden();
        control->setParent(page);
        control->setVisible(!hidden);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrScreen"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(!fixed);
    scroll->setWidget(page);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    if (fixed) {
        setFixedSize(whole.boundedTo(room));
        centre();
    } else {
        setMinimumSize(0, 0);
        if (!isMaximized())
            resize(size().boundedTo(room));
    }
}

void Screen::closeScreen()
{
    m_closing = true;
    close();
}

void Screen::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        if (!mayLeave()) {
            event->ignore();
            return;
        }
        // Whatever the way out does, the screen closes once: its own closeScreen() inside this close is no new one.
        m_closing = true;
        leave();
    }
    event->accept();
}

void Screen::centre()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    move(area.x() + std::max(0, (area.width() - width()) / 2), area.y() + std::max(0, (area.height() - height()) / 2));
}

namespace Screens {

int twipsToPixelsX(int twips)
{
    return qRound(twips * dpiX() / 1440.0);
}

int twipsToPixelsY(int twips)
{
    return qRound(twips * dpiY() / 1440.0);
}

} // namespace Screens

QWidget *ScreenRegister::findOpen(std::type_index type)
{
    auto it = m_open.find(type);
    if (it == m_open.end())
        return nullptr;
    if (it->second.isNull()) {
        m_open.erase(it);
        return nullptr;
    }
    return it->second.data();
}

void ScreenRegister::remember(std::type_index type, QWidget *w)
{
    m_open[type] = w;
}

void ScreenRegister::endProgram()
{
    m_endRequested = true;
    // Every screen closes as a step of the program, not by a close request that would take its way out.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *screen = qobject_cast<Screen *>(w); screen && screen->isVisible())
            screen->closeScreen();
    for (auto &[type, w] : m_open)
        if (w)
            w->close();
    m_open.clear();
    QApplication::closeAllWindows();
    QApplication::quit();
}
