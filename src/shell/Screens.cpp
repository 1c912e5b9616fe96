// The screens' common behaviour, the register of open screens and the conversions the screen layout needs.
#include "Screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <map>

namespace {

// Set by endProgram and read by Screen::closeEvent, so closes during the end skip leave(). It is
// cleared only by resetEndRequested.
bool g_endRequested = false;

// One weak pointer per window type, held in a function-local static. A QPointer turns null when
// its widget is deleted, which is how findOpen detects stale entries.
std::map<std::type_index, QPointer<QWidget>> &openScreens()
{
    static std::map<std::type_index, QPointer<QWidget>> screens;
    return screens;
}

// Falls back to 96 dpi when there is no primary screen, so 1440 twips become 96 px.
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
    // Installed on the application, so it sees events before their receivers. Returning true
    // swallows the event; only key presses and double-clicks aimed at widgets inside a Screen are
    // considered.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto *w = qobject_cast<QWidget *>(receiver);
        if (!w || !qobject_cast<Screen *>(w->window()))
            return false;
        // A double-click on any button is swallowed, so it never acts as a second click.
        if (type == QEvent::MouseButtonDblClick)
            return qobject_cast<QAbstractButton *>(w) != nullptr; // its first press has clicked already
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // An auto-repeated Return or Enter is swallowed whatever widget has focus.
        if (key->isAutoRepeat())
            return true;
        auto *button = qobject_cast<QPushButton *>(w);
        // Only an enabled push button with no modifier other than the keypad one is clicked. The
        // keypad's Enter carries KeypadModifier, hence the mask. Other widgets receive Enter as
        // usual.
        if (!button || !button->isEnabled() ||
            (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
            return false;
        button->click();
        return true;
    }
};

void installOnePressOneAction()
{
    // The filter is installed at most once, with qApp as its owner. If that application is
    // destroyed the pointer turns null and a later application gets a new filter. Without a qApp
    // nothing is installed.
    static QPointer<QObject> filter;
    if (filter || !qApp)
        return;
    filter = new OnePressOneAction(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

Screen::Screen(const char *objectName, const QString &caption, int widthTwips, int heightTwips, bool noControlBox)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Window;
    if (noControlBox)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    setWindowFlags(flags);
    // The size is fixed from twips at the current dpi, e.g. 6000 twips at 96 dpi is 400 px.
    setFixedSize(Screens::twipsToPixelsX(widthTwips), Screens::twipsToPixelsY(heightTwips));
    centre();
    installOnePressOneAction();
}

void Screen::closeScreen()
{
    m_closing = true;
    close();
}

void Screen::closeEvent(QCloseEvent *event)
{
    // leave() runs only for the first close that comes from outside, and never during endProgram.
    // m_closing is set before leave() so that its closeScreen() does not start the way out again.
    // The event is accepted in every case.
    if (!m_closing && !Screens::endRequested()) {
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
    const QRect area = s->geometry();
    // Centres on the full geometry of the primary screen, not its available area; with no screen
    // the position is left as it is.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

namespace Screens {

int twipsToPixelsX(int twips)
{
    // 1440 twips make one inch, and the result is rounded to whole pixels.
    return qRound(twips * dpiX() / 1440.0);
}

int twipsToPixelsY(int twips)
{
    return qRound(twips * dpiY() / 1440.0);
}

QWidget *findOpen(std::type_index type)
{
    auto &screens = openScreens();
    auto it = screens.find(type);
    if (it == screens.end())
        return nullptr;
    // An entry whose widget has been deleted, for example by WA_DeleteOnClose, is dropped, so
    // Screens::show builds a new instance.
    if (it->second.isNull()) {
        screens.erase(it);
        return nullptr;
    }
    return it->second.data();
}

void remember(std::type_index type, QWidget *w)
{
    // Replaces any earlier entry for the same type.
    openScreens()[type] = w;
}

void endProgram()
{
    // Set before closing anything, so each screen's closeEvent skips leave().
    g_endRequested = true;
    for (auto &[type, w] : openScreens())
        if (w)
            w->close();
    // The map is emptied after the closes. closeAllWindows then reaches windows not in the map,
    // and quit ends the event loop.
    openScreens().clear();
    QApplication::closeAllWindows();
    QApplication::quit();
}

bool endRequested()
{
    return g_endRequested;
}

void resetEndRequested()
{
    g_endRequested = false;
}

} // namespace Screens
