// Single-instance windows and the conversions the screen layout needs.
#include "Screens.h"

#include "mdlPsy.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <map>

namespace {

bool g_endRequested = false;

std::map<std::type_index, QPointer<QWidget>> &openScreens()
{
    static std::map<std::type_index, QPointer<QWidget>> screens;
    return screens;
}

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

} // namespace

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
}

void Screen::centre()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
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

QWidget *findOpen(std::type_index type)
{
    auto &screens = openScreens();
    auto it = screens.find(type);
    if (it == screens.end())
        return nullptr;
    if (it->second.isNull()) {
        screens.erase(it);
        return nullptr;
    }
    return it->second.data();
}

void remember(std::type_index type, QWidget *w)
{
    openScreens()[type] = w;
}

void clearConn()
{
    mdlPsy().Conn.reset();
}

void endProgram()
{
    g_endRequested = true;
    for (auto &[type, w] : openScreens())
        if (w)
            w->close();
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
