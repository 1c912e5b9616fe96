// The common base of the screens, the register of the open windows (one instance per window type), twips.
#pragma once

#include <QPointer>
#include <QWidget>

class QStyle;

#include <map>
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

    // What the load step found. Ready: the screen is shown (a failure it has told the user of may leave it empty).
    // Refused: it has nothing to show; the user has been told, and the screen is not shown. Skipped: it has nothing
    // to show this time and nothing went wrong (a test without an instruction); it is not shown, and the way goes on
    // past it.
    enum class LoadResult { Ready, Refused, Skipped };
    // Runs the load step; the screen flow calls it once, right before the screen is first shown.
    virtual LoadResult load() { return LoadResult::Ready; }

    // Closes the screen as a step of the program: the screen flow moving on, or the end of the program. A close
    // request from outside (close(), as the window manager's close box sends it) takes the screen's way out instead.
    void closeScreen();

    // Before it is first shown, a screen larger than the screen's free area (a large scale factor on a small
    // display) is made scrollable within that area: every control stays where it is on its page and can be reached,
    // none is cut off. Its buttons get the program's focus mark then too.
    void setVisible(bool visible) override;

protected:
    void centre();
    // The screen's own way out, taken on a close request from outside: it says so as its button does, and the screen
    // flow closes it. A screen without one just closes.
    virtual void leave() {}
    // Whether a close request from outside may take the way out now; false keeps the screen open (a screen that
    // would throw work away asks the user first).
    virtual bool mayLeave() { return true; }
    void closeEvent(QCloseEvent *event) override;

private:
    // Fits the screen into `area` (see setVisible), once.
    void fitInto(const QRect &area);

    bool m_closing = false;
    bool m_prepared = false;
};

namespace Screens {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// Installs the program's rules for keys on the application, once: a held key is told from a new press by the key's
// own state (every repeat is marked as one, whatever the window system says), and on the screens one press is one
// action (see Screen). Every screen installs them; the main window too, so that a key held from there is known.
void installKeyRules();

// The program's style over the platform's: the focused button shows a focus mark however the focus came to it, and
// the menu bar's item reached by the keyboard is highlighted, as under the mouse. Set on each control that needs it.
QStyle *keyboardMarks();

} // namespace Screens

// The register of the open windows, one instance per window type: the screen flow remembers each it opens. The
// application context holds one.
class ScreenRegister {
public:
    // The open instance of a window type, or null.
    QWidget *findOpen(std::type_index type);
    void remember(std::type_index type, QWidget *w);
    template <class W> W *find() { return static_cast<W *>(findOpen(typeid(W))); }

    // Ends the program at once: every window goes away, no screen taking its way out.
    void endProgram();
    // True once endProgram has run.
    bool endRequested() const { return m_endRequested; }

private:
    std::map<std::type_index, QPointer<QWidget>> m_open;
    bool m_endRequested = false;
};
