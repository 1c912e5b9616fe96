// Screen flow: one instance per window, shown on demand, centred, sized in twips.
#pragma once

#include <QPointer>
#include <QWidget>

#include <typeindex>

// Common base of the five screens shown over the main window.
class Screen : public QWidget {
    Q_OBJECT
public:
    // fixedFrame: no control box (the screen is left only through its buttons).
    Screen(const char *objectName, const QString &caption, int widthTwips, int heightTwips, bool noControlBox);

    // Runs the load step; called once, right before the screen is first shown.
    virtual void load() {}

protected:
    void centre();
};

namespace Screens {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// The open instance of a window type, or null.
QWidget *findOpen(std::type_index type);
void remember(std::type_index type, QWidget *w);

// Shows the single instance of W: created and loaded if it is not open, otherwise brought forward.
template <class W>
W *show()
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

template <class W>
W *find()
{
    return static_cast<W *>(findOpen(typeid(W)));
}

// Drops the shared connection handle; record sets that are still open keep theirs.
void clearConn();
// Ends the program at once: every window goes away.
void endProgram();
// True once endProgram has run (tests read it).
bool endRequested();
void resetEndRequested();

} // namespace Screens
