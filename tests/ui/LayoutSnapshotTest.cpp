// Every window, as constructed and shown, against a recorded description of its controls: names, classes, geometry,
// texts, fonts, colours, the attributes the window sets and the tab order. A control that moves by one pixel, changes
// its font or colour, or leaves its place in the tab order fails the test.
//
// The recorded descriptions live in tests/data/layouts/<window>.txt. After a deliberate change of a window's look,
// run the test with EVRIMO_UPDATE_LAYOUTS=1 to write them anew, and review the difference before committing it.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "app/frmTitM.h"
#include "base/mdlPsy.h"
#include "portrait/frmPsyP.h"
#include "questionnaire/frmAnk.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "testing/frmInstr.h"
#include "testing/frmPsy.h"
#include "testing/frmVybTst.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The colour in #AARRGGBB form, so a change of transparency alone also shows: opaque red is
// written "#ffff0000".
QString colour(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// The backslash is escaped first, so the backslashes added for newlines and quotes are not doubled
// again. Escaping newlines keeps each control on one line of the record, which differences()
// compares line by line. For example a"b followed by a newline and c becomes "a\"b\nc".
QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Bold and italic add an empty argument when absent, so every placeholder is still filled: a
// 10-point bold Arial gives font="Arial"/10/bold.
QString fontText(const QFont &f)
{
    return QStringLiteral("font=%1/%2%3%4")
        .arg(quoted(f.family()))
        .arg(f.pointSizeF())
        .arg(f.bold() ? QStringLiteral("/bold") : QString())
        .arg(f.italic() ? QStringLiteral("/italic") : QString());
}

// The text a control shows, where it has one.
std::optional<QString> shownText(const QObject *o)
{
    // Returns nullopt rather than an empty string for controls without text. describeWidget then
    // leaves out "text=" altogether, while an empty label still records text="".
    if (auto *a = qobject_cast<const QAction *>(o))
        return a->text();
    if (auto *l = qobject_cast<const QLabel *>(o))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(o))
        return b->text();
    if (auto *e = qobject_cast<const QLineEdit *>(o))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(o))
        return c->currentText();
    if (auto *g = qobject_cast<const QGroupBox *>(o))
        return g->title();
    if (auto *t = qobject_cast<const QTextEdit *>(o))
        return t->toPlainText();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(o))
        return t->toPlainText();
    return std::nullopt;
}

// The attributes particular to a kind of control that the windows set.
QStringList kindAttributes(const QWidget *w)
{
    // The checks do not exclude one another: a QLabel is also a QFrame, and so are both text
    // edits, so these get their own entries followed by frame=.
    QStringList a;
    if (auto *b = qobject_cast<const QPushButton *>(w))
        a << QStringLiteral("default=%1 autoDefault=%2").arg(b->isDefault()).arg(b->autoDefault());
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        // Alignment is written in hex: AlignLeft|AlignVCenter is 0x1|0x80, written "align=0x81".
        a << QStringLiteral("align=0x%1 wrap=%2").arg(int(l->alignment()), 0, 16).arg(l->wordWrap());
        // The buddy is recorded by its object name, so a rename of the buddy also changes this
        // line.
        if (l->buddy())
            a << QStringLiteral("buddy=") + l->buddy()->objectName();
    }
    if (auto *f = qobject_cast<const QFrame *>(w))
        a << QStringLiteral("frame=0x%1").arg(f->frameStyle(), 0, 16);
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        a << QStringLiteral("readOnly=%1 hasFrame=%2").arg(e->isReadOnly()).arg(e->hasFrame());
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        a << QStringLiteral("readOnly=%1").arg(t->isReadOnly());
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        a << QStringLiteral("readOnly=%1 maxHeight=%2").arg(t->isReadOnly()).arg(t->maximumHeight());
    if (auto *c = qobject_cast<const QComboBox *>(w))
        a << QStringLiteral("editable=%1 insert=%2 adjust=%3")
                 .arg(c->isEditable())
                 .arg(int(c->insertPolicy()))
                 .arg(int(c->sizeAdjustPolicy()));
    if (auto *p = qobject_cast<const QProgressBar *>(w))
        a << QStringLiteral("format=") + quoted(p->format());
    return a;
}

QString describeWidget(const QWidget *w)
{
    // For a child this is its place in its parent's coordinates. The fields follow in a fixed
    // order, so the first field that differs is easy to spot in the diff.
    const QRect g = w->geometry();
    const QPalette &p = w->palette();
    QStringList line{w->objectName(), QLatin1String(w->metaObject()->className()),
                     QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                     QStringLiteral("visible=%1 enabled=%2").arg(w->isVisible()).arg(w->isEnabled())};
    if (const auto text = shownText(w))
        line << QStringLiteral("text=") + quoted(*text);
    line << fontText(w->font());
    // Four palette roles plus the flag that decides whether the Window colour is painted at all.
    line << QStringLiteral("window=%1 windowText=%2 base=%3 text=%4 autoFill=%5")
                .arg(colour(p.color(QPalette::Window)), colour(p.color(QPalette::WindowText)),
                     colour(p.color(QPalette::Base)), colour(p.color(QPalette::Text)))
                .arg(w->autoFillBackground());
    // The policy as a number: Qt::StrongFocus is TabFocus 1 | ClickFocus 2 | 8, written
    // "focus=11".
    line << QStringLiteral("focus=%1").arg(int(w->focusPolicy()));
    // Only a cursor set on the widget itself, so cursors inherited from a parent do not repeat on
    // every child.
    if (w->testAttribute(Qt::WA_SetCursor))
        line << QStringLiteral("cursor=%1").arg(int(w->cursor().shape()));
    // Accessible name, description and tooltip appear only when set, so adding one adds a field to
    // the line.
    if (!w->accessibleName().isEmpty())
        line << QStringLiteral("accName=") + quoted(w->accessibleName());
    if (!w->accessibleDescription().isEmpty())
        line << QStringLiteral("accDesc=") + quoted(w->accessibleDescription());
    if (!w->toolTip().isEmpty())
        line << QStringLiteral("tip=") + quoted(w->toolTip());
    line << kindAttributes(w);
    return line.join(QLatin1Char(' '));
}

// The window itself, then every named control in the order of the widget tree (which is also the order in which
// overlapping controls are drawn), then the tab order through the named controls.
QString describe(const QWidget &window)
{
    QStringList lines;
    lines << QStringLiteral("window title=%1 flags=0x%2")
                 .arg(quoted(window.windowTitle()))
                 .arg(int(window.windowFlags()), 0, 16);
    lines << describeWidget(&window);
    // findChildren searches the whole subtree, so nested controls and actions are included as well
    // as direct children.
    const QList<QObject *> all = window.findChildren<QObject *>();
    for (const QObject *o : all) {
        const QString name = o->objectName();
        // Unnamed objects and those named with the qt_ prefix are skipped, so only controls the
        // windows name themselves are recorded.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // Widgets are described in full. Other objects get a line only when shownText has text for
        // them, which among these classes means actions; layouts and the like are left out.
        if (auto *w = qobject_cast<const QWidget *>(o))
            lines << describeWidget(w);
        else if (const auto text = shownText(o))
            lines << name + QLatin1Char(' ') + QLatin1String(o->metaObject()->className()) + QStringLiteral(" text=") +
                         quoted(*text);
    }
    QStringList tabOrder;
    // Follows the focus chain from the window until it comes back round. The null check stops the
    // walk on an open chain. Only widgets whose policy has the TabFocus bit are listed, so a
    // ClickFocus-only control is absent.
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
            (w->focusPolicy() & Qt::TabFocus))
            tabOrder << w->objectName();
    lines << QStringLiteral("tab order: ") + tabOrder.join(QLatin1Char(' '));
    // Ends with a newline, so a recorded file ends with one, and the split in differences gives a
    // final empty element on both sides.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The lines that differ, as readable text.
std::string differences(const QString &recorded, const QString &actual)
{
    // Lines are paired by position, so one inserted line makes every later line differ. A side
    // that has run out shows "(none)". Numbers are one-based to match an editor.
    const QStringList want = recorded.split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    std::string out;
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = want.value(i, QStringLiteral("(none)"));
        const QString g = got.value(i, QStringLiteral("(none)"));
        if (w != g)
            out += "line " + std::to_string(i + 1) + "\n  recorded: " + w.toStdString() +
                   "\n  now:      " + g.toStdString() + '\n';
    }
    return out;
}

// name is both the record's file name and the test's name, so it must be unique and a valid gtest
// name.
struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
};

template <class W> std::unique_ptr<W> made()
{
    // The test's context, whose session is never opened: building a window reads no database.
    return std::make_unique<W>(screenContext());
}

// frmTitM is maximized, the others open at their own size; since geometry is recorded, the way of
// showing is part of the snapshot.
template <class W> std::unique_ptr<QWidget> shown()
{
    auto w = made<W>();
    if constexpr (std::is_same_v<W, frmTitM>)
        w->showMaximized();
    else
        w->show();
    return w;
}

const WindowCase kWindows[] = {
    {"frmTitM", shown<frmTitM>},   {"frmRegPerson", shown<frmRegPerson>}, {"frmVybTst", shown<frmVybTst>},
    {"frmPsy", shown<frmPsy>},     {"frmPsyP", shown<frmPsyP>},           {"frmAnk", shown<frmAnk>},
    {"frmInstr", shown<frmInstr>},
};

class LayoutSnapshot : public ::testing::TestWithParam<WindowCase> {
protected:
    // State and shown message boxes are reset before and after each window, so no window's look
    // depends on an earlier test.
    void SetUp() override
    {
        appState() = MdlPsy{};
        appBoxes().clearShown();
    }
    void TearDown() override
    {
        appBoxes().clearShown();
        appState() = MdlPsy{};
    }
};

TEST_P(LayoutSnapshot, MatchesRecordedLayout)
{
    ScopedWorkDir dir; // the main window reads its settings from the working folder
    // The window is deleted when the test ends, before the next parameter builds its own.
    const std::unique_ptr<QWidget> window = GetParam().make();
    QCoreApplication::processEvents(); // lays out the windows that use layouts
    const QString actual = describe(*window);

    const QString path = QStringLiteral(EVRIMO_SOURCE_DIR "/tests/data/layouts/") + QLatin1String(GetParam().name) +
                         QStringLiteral(".txt");
    QFile file(path);
    // Update mode writes the record and returns without comparing, so such a run passes whatever
    // the window looks like.
    if (qEnvironmentVariableIsSet("EVRIMO_UPDATE_LAYOUTS")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no recorded layout at " << path.toStdString();
    const QString recorded = QString::fromUtf8(file.readAll());
    // A plain bool check keeps gtest from printing both whole texts; only the differing lines are
    // shown.
    EXPECT_TRUE(actual == recorded) << "the layout differs:\n"
                                    << differences(recorded, actual) << "(recorded in " << path.toStdString() << ")";
}

// Each instance is named after its window, for example MatchesRecordedLayout/frmPsy.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutSnapshot, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

} // namespace
