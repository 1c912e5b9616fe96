// A window's controls as a table: one row per control, its kind, text and place in twips, and the few attributes the
// screens set. One routine creates the controls of a table on a window.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <initializer_list>
#include <span>
#include <type_traits>

namespace layout {

// Makes a control of a kind on the window; a window with a kind of its own passes a function of its own.
using Create = QWidget *(*)(QWidget *parent);

template <class W> QWidget *create(QWidget *parent)
{
    if constexpr (std::is_constructible_v<W, QWidget *>)
        return new W(parent);
    else
        return new W(QString(), parent);
}

// Set when family is given: the family at the size in points (fractions included), bold and italic as given.
struct Font {
    QStringView family;
    double points = 0;
    bool bold = false;
    bool italic = false;
};

enum Flag : unsigned {
    WordWrap = 1U << 0, // a label breaks its text into lines
    ReadOnly = 1U << 1, // an entry field or text box shows text only
    NoFrame = 1U << 2,  // no frame around an entry field or text box
    Boxed = 1U << 3,    // a thin plain box around a label
    Default = 1U << 4,  // the default button of the screen
    TabFocus = 1U << 5, // reached by Tab only, never by a click
    NoFocus = 1U << 6,  // never takes the focus
};

// What a row sets beyond kind, text and place. A colour of 0 keeps the inherited one (no screen uses a fully
// transparent colour).
struct Look {
    Font font{};
    QRgb window = 0; // also makes the control fill its background
    QRgb windowText = 0;
    QRgb base = 0;
    QRgb text = 0;
    Qt::Alignment align{};
    unsigned flags = 0;
    QStringView accessibleName{};
    const char *buddy = nullptr; // a caption's entry field, by name
};

// One control. The place is in twips from the window's left and top edges; a negative x or y is measured back from
// the right or bottom edge, and a negative width or height leaves that much room to the right or bottom edge.
struct Control {
    const char *name;
    Create create;
    QStringView text;
    int x;
    int y;
    int width;
    int height;
    Look look{};
};

// The controls a table made, by name.
class Controls {
public:
    template <class W> W *get(const QString &name) const
    {
        auto *w = qobject_cast<W *>(m_byName.value(name));
        if (!w) // a name missing from the table is a fault of the window's code, found the first time it opens
            qFatal("No control %s of kind %s in the window's table", qPrintable(name), W::staticMetaObject.className());
        return w;
    }
    template <class W> W *get(const char *name) const { return get<W>(QLatin1String(name)); }

private:
    friend Controls apply(QWidget *window, std::span<const Control> table);
    QHash<QString, QWidget *> m_byName;
};

// Sets a look on a control, or on the window itself.
void setLook(QWidget *w, const Look &look);

// Creates the controls of a table on the window, in the table's order (the order in which overlapping controls are
// drawn and the first tab order), with their objectNames, texts, places and looks.
Controls apply(QWidget *window, std::span<const Control> table);

// Sets the tab order of the named controls, one after the other.
void setTabOrder(const Controls &controls, std::initializer_list<const char *> names);

} // namespace layout
