// Screen flow: one instance per window, shown on demand, centred, sized in twips.
#pragma once

#include <QPointer>
#include <QWidget>

#include <typeindex>

// Common base of the five screens shown over the main window.
//
// On every screen one press is one action: an auto-repeated Enter does nothing (a held Enter would otherwise run
// on through the screens that open), a focused button takes Enter as it takes Space, and a double-click on a
// button is one click.
class Screen : public QWidget {
    Q_OBJECT
public:
    // fixedFrame: no control box (the screen is left only through its buttons).
    Screen(const char *objectName, const QString &caption, int widthTwips, int heightTwips, bool noControlBox);

    // Runs the load step; called once, right before the screen is first shown.
    virtual void load() {}

    // Closes the screen as a step of the program: a handler that moves on, or the end of the program. A close
    // request from outside (close(), as the window manager's close box sends it) takes the screen's way out instead.
    void closeScreen();

protected:
    void centre();
    // The screen's own way out, taken on a close request from outside; it ends with closeScreen(). A screen without
    // one just closes.
    virtual void leave() {}
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
};

namespace Screens {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// The open instance of a window type, or null.
QWidget *findOpen(std::type_index type);
void remember(std::type_index type, QWidget *w);

// Shows the single instance of W: created and loaded if it is not open, otherwise brought forward.
template <class W> W *show()
{
    if (auto *open = findOpen(typeid(W))) {
        open->show();
        open->raise();
        open->activateWindow();
        return static_cast<W *>(open);
    }
    auto *w = new W();
    w->setAttribute(Qt::WA_DeleteOnClose);
    remember(typeid(W), w);
    if constexpr (std::is_base_of_v<Screen, W>)
        w->load();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

template <class W> W *find()
{
    return static_cast<W *>(findOpen(typeid(W)));
}

// Drops the shared connection handle; record sets that are still open keep theirs.
void clearConn();
// Ends the program at once: every window goes away, no screen taking its way out.
void endProgram();
// True once endProgram has run (tests read it).
bool endRequested();
void resetEndRequested();

} // namespace Screens
