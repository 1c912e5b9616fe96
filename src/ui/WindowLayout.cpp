// Creates a window's controls from its table.
#include "WindowLayout.h"

#include "Screens.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace layout {

namespace {

// The pixel offset along one axis: a twips value of 0 or more counts from the left or top edge,
// and a negative one counts back from the right or bottom edge. In a window 600 pixels wide, with
// toPixels(1440) giving 96, a value of -1440 yields 600 - 96 = 504.
int along(int twips, int windowPixels, int (*toPixels)(int))
{
    return twips >= 0 ? toPixels(twips) : windowPixels - toPixels(-twips);
}

// The pixel size from `start`: a value of 0 or more is the size itself, and a negative one
// stretches to leave that much room before the far edge. From start 504 in 600 pixels, with
// toPixels(240) giving 16, -240 yields 600 - 16 - 504 = 80.
int extent(int twips, int start, int windowPixels, int (*toPixels)(int))
{
    return twips >= 0 ? toPixels(twips) : windowPixels - toPixels(-twips) - start;
}

// Only labels, buttons and entry fields take a row's text; any other kind keeps its own without a
// warning.
void setText(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
}

// The pixels of a place in twips on a window of the given size, as Control describes it.
QRect place(QSize window, int x, int y, int width, int height)
{
    const int left = along(x, window.width(), Screens::twipsToPixelsX);
    const int top = along(y, window.height(), Screens::twipsToPixelsY);
    return {left, top, extent(width, left, window.width(), Screens::twipsToPixelsX),
            extent(height, top, window.height(), Screens::twipsToPixelsY)};
}

} // namespace

void setLook(QWidget *w, const Look &look)
{
    if (!look.font.family.isEmpty()) {
        QFont f(look.font.family.toString());
        f.setPointSizeF(look.font.points);
        f.setBold(look.font.bold);
        f.setItalic(look.font.italic);
        w->setFont(f);
    }
    // Only the roles given a non-zero colour change; the others keep what the control already had.
    if (look.window || look.windowText || look.base || look.text) {
        QPalette pal = w->palette();
        for (const auto &[role, rgb] : {std::pair{QPalette::Window, look.window},
                                        {QPalette::WindowText, look.windowText},
                                        {QPalette::Base, look.base},
                                        {QPalette::Text, look.text}})
            if (rgb)
                pal.setColor(role, QColor::fromRgba(rgb));
        w->setPalette(pal);
        // Without filling, a child widget does not paint its Window colour behind itself, so the
        // background colour would not show.
        if (look.window)
            w->setAutoFillBackground(true);
    }
    auto *label = qobject_cast<QLabel *>(w);
    if (label && look.align)
        label->setAlignment(look.align);
    if (label && (look.flags & WordWrap))
        label->setWordWrap(true);
    if (look.flags & ReadOnly) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(true);
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->setReadOnly(true);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->setReadOnly(true);
    }
    // A text box is a QFrame, so the second branch takes its frame away. A label given both
    // NoFrame and Boxed ends up boxed, because the box is set afterwards.
    if (look.flags & NoFrame) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setFrame(false);
        else if (auto *f = qobject_cast<QFrame *>(w))
            f->setFrameStyle(QFrame::NoFrame);
    }
    if (auto *f = qobject_cast<QFrame *>(w); f && (look.flags & Boxed))
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
    if (auto *b = qobject_cast<QPushButton *>(w); b && (look.flags & Default))
        b->setDefault(true);
    if (look.flags & TabFocus)
        w->setFocusPolicy(Qt::TabFocus);
    if (look.flags & NoFocus)
        w->setFocusPolicy(Qt::NoFocus);
    if (!look.accessibleName.isEmpty())
        w->setAccessibleName(look.accessibleName.toString());
}

Controls apply(QWidget *window, std::span<const Control> table)
{
    Controls made;
    for (const Control &c : table) {
        // Each control gets the window as its parent. The place is worked out from window->size()
        // as it is now, so the window must have its final size first; places measured from the
        // right or bottom edge do not follow a later resize.
        QWidget *w = c.create(window);
        const QString name = QLatin1String(c.name);
        w->setObjectName(name);
        if (!c.text.isEmpty())
            setText(w, c.text.toString());
        w->setGeometry(place(window->size(), c.x, c.y, c.width, c.height));
        setLook(w, c.look);
        // If a name is used twice, the later control is the one found under it.
        made.m_byName.insert(name, w);
    }
    // Buddies are joined in a second pass, so a caption may name an entry field from a later row.
    // A buddy row that is not a QLabel, or a buddy name missing from the table, stops the program
    // in Controls::get.
    for (const Control &c : table)
        if (c.look.buddy)
            made.get<QLabel>(c.name)->setBuddy(made.get<QWidget>(c.look.buddy));
    return made;
}

// Each named control is put after the one before it; a single name changes nothing, and an unknown
// name stops the program.
void setTabOrder(const Controls &controls, std::initializer_list<const char *> names)
{
    QWidget *previous = nullptr;
    for (const char *name : names) {
        QWidget *w = controls.get<QWidget>(name);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace layout
