// The real portrait window, offscreen: its controls, its look, the filled texts and the behaviour pages.
#include "portrait/frmPsyP.h"
#include "base/mdlPsy.h"
#include "portrait/KeirseyContent.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <memory>
#include <span>

namespace {

// The group boxes that get a title when every test is taken and that share one background, text
// colour and bold italic Arial font at 11.25 points.
const std::array<const char *, 15> kFrames{"fraPsy", "Fra1",   "Fra2",   "Fra3",   "Fra4",
                                           "FraOP",  "fraMeh", "fraAIZ", "fraSPI", "fraHar",
                                           "fraPot", "FraEl",  "FraStr", "fraKet", "Frame1"};
// The read-only QPlainTextEdit boxes, wrapped at the widget's width; each must be filled when
// every test is taken.
const std::array<const char *, 11> kMultiLineBoxes{"txtTt",   "Txt1",   "Txt2",   "Txt3",   "Txt4",   "txtSrPr",
                                                   "txtChar", "txtLeo", "txtPot", "txtKet", "txtMMPI"};
// The read-only QLineEdit boxes, checked for the same text, colours and font as the multi-line
// ones.
const std::array<const char *, 5> kOneLineBoxes{"txtMeh", "txtAIZ", "txtSPI", "txtEl", "txtStr"};

// A subject who has taken all twelve tests: an ESFP, and every other value above 0.
ScoreSet allTestsTaken()
{
    // Gives each column a value from 0.15 to 0.85 by its id modulo 8: an id of 8 gives 0.15 + 0.1
    // * 0 = 0.15, an id of 15 gives 0.85. The ".15" expected in the frame titles below therefore
    // comes from a column whose id is a multiple of 8.
    ScoreSet s;
    for (const ScoreColumn &c : scoreColumns()) {
        const double v = 0.15 + 0.1 * (static_cast<int>(c.id) % 8);
        // The column's single flag chooses between a float score and a double score.
        s[c.id] = c.single ? Score::ofSingle(static_cast<float>(v)) : Score::ofDouble(v);
    }
    // With I, N, T and J set to 0, the opposite letters win, so the Keirsey code comes out as
    // ESFP.
    for (Sc losing : {Sc::KeI, Sc::KeN, Sc::KeT, Sc::KeJ})
        s[losing] = Score::whole(0);
    return s;
}

// Reads a box by object name whatever its kind; any other widget reads as an empty string.
QString boxText(const QWidget *w)
{
    if (auto *multi = qobject_cast<const QPlainTextEdit *>(w))
        return multi->toPlainText();
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return line->text();
    return {};
}

class PortraitWindow : public GuiTest {
protected:
    // The shared state is cleared before each test, so a Keirsey code or scores left by an earlier
    // test cannot leak in; a test may still set state afterwards, as
    // NewSubjectAfterAnotherShowsNoOldPages does.
    void SetUp() override
    {
        GuiTest::SetUp();
        appState() = MdlPsy{};
    }
    void TearDown() override
    {
        appState() = MdlPsy{};
        GuiTest::TearDown();
    }

    // The scores go into the shared state before the window is built and loaded. Assigning
    // m_window destroys any window from an earlier call.
    frmPsyP &open(const ScoreSet &scores)
    {
        appState().scores = scores;
        m_window = std::make_unique<frmPsyP>(screenContext());
        m_window->load();
        m_window->show();
        return *m_window;
    }
    // Both helpers look up a child of the current window by object name, so open must have been
    // called first.
    QString text(const char *name) const { return boxText(child<QWidget>(m_window.get(), QLatin1String(name))); }
    QGroupBox *frame(const char *name) const { return child<QGroupBox>(m_window.get(), QLatin1String(name)); }

    std::unique_ptr<frmPsyP> m_window;
};

} // namespace

// No box may show "не пройден" (not taken), and the behaviour frame starts on page 1 of the SP
// texts.
TEST_F(PortraitWindow, SubjectWithAllTestsHasEveryBoxFilled)
{
    frmPsyP &w = open(allTestsTaken());
    for (const char *name : kMultiLineBoxes) {
        auto *box = child<QPlainTextEdit>(&w, QLatin1String(name));
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth) << name;
        EXPECT_FALSE(box->toPlainText().isEmpty()) << name;
        EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("не пройден"))) << name;
    }
    for (const char *name : kOneLineBoxes) {
        auto *box = child<QLineEdit>(&w, QLatin1String(name));
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_FALSE(box->text().isEmpty()) << name;
        EXPECT_FALSE(box->text().contains(QStringLiteral("не пройден"))) << name;
    }
    for (const char *name : kFrames) {
        EXPECT_FALSE(frame(name)->title().isEmpty()) << name;
    }
    // The temperament name and code head the portrait, and values are written as " .15", with no
    // leading zero.
    EXPECT_EQ(frame("fraPsy")->title(), QStringLiteral("Психологический портрет : Тамада (ESFP)"));
    EXPECT_EQ(frame("Fra1")->title(), QStringLiteral("Экстраверсия =  .15"));
    EXPECT_EQ(frame("fraMeh")->title(), QStringLiteral("Мотивация =  .15"));
    EXPECT_EQ(text("txtSrPr"), QStringLiteral("Выгдядит для окружающих:"));
    EXPECT_EQ(text("txtChar"), behaviourText(QStringLiteral("SP"), 1));
    EXPECT_EQ(appState().KeType, QStringLiteral("ESFP"));
    // The Keirsey code is rebuilt into the shared state, and paging starts at 1.
    EXPECT_EQ(w.KePage(), 1);
}

TEST_F(PortraitWindow, WindowControlsAndLook)
{
    frmPsyP &w = open(allTestsTaken());
    EXPECT_EQ(w.objectName(), QStringLiteral("frmPsyP"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Психологический портрет"));
    // The window opens maximized and can be neither maximized nor minimized from its title bar.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);

    auto *tabs = child<QTabWidget>(&w, QStringLiteral("SSTab1"));
    // The three tabs of the portrait come first, the history right after them, the profile charts last.
    ASSERT_EQ(tabs->count(), 5);
    const int history = tabs->indexOf(child<QWidget>(&w, QStringLiteral("tabHistory")));
    EXPECT_EQ(history, 3);
    EXPECT_EQ(tabs->tabText(history), QStringLiteral("История"));
    EXPECT_EQ(tabs->indexOf(child<QWidget>(&w, QStringLiteral("tabProf"))), 4);
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Профили"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Кейрси, Мехрабин, Айзенк, Спилбергер"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Леонгард, Потемкина, Элерс (МУ, ИН), Стреляу"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Кеттел, MMPI"));
    // Each frame sits on its tab.
    EXPECT_TRUE(tabs->widget(0)->isAncestorOf(frame("FraOP")));
    EXPECT_TRUE(tabs->widget(1)->isAncestorOf(frame("FraStr")));
    EXPECT_TRUE(tabs->widget(2)->isAncestorOf(frame("Frame1")));

    auto *exit = child<QPushButton>(&w, QStringLiteral("cmdExit"));
    EXPECT_EQ(exit->text(), QStringLiteral("Выход"));

    for (const char *name : kFrames) {
        const QGroupBox *f = frame(name);
        // Every frame has a light cyan background and a dark red title.
        EXPECT_EQ(f->palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xFF)) << name;
        EXPECT_EQ(f->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00)) << name;
        EXPECT_EQ(f->font().family(), QStringLiteral("Arial")) << name;
        EXPECT_DOUBLE_EQ(f->font().pointSizeF(), 11.25) << name;
        EXPECT_TRUE(f->font().bold() && f->font().italic()) << name;
    }
    using Names = std::span<const char *const>;
    for (const Names names : {Names(kMultiLineBoxes), Names(kOneLineBoxes)})
        for (const char *name : names) {
            const auto *box = child<QWidget>(&w, QLatin1String(name));
            // txtSrPr, the heading of the current behaviour page, is purple; every other box is
            // dark blue.
            const QColor expected =
                QLatin1String(name) == QLatin1String("txtSrPr") ? QColor(0x80, 0x00, 0x80) : QColor(0x00, 0x00, 0xC0);
            EXPECT_EQ(box->palette().color(QPalette::Text), expected) << name;
            EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xFF)) << name;
            EXPECT_EQ(box->font().family(), QStringLiteral("Arial")) << name;
            EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 12) << name;
            EXPECT_TRUE(box->font().bold() && box->font().italic()) << name;
        }
    // The pointing hand marks FraOP as clickable, since a click there turns the page.
    EXPECT_EQ(frame("FraOP")->cursor().shape(), Qt::PointingHandCursor);
}

// Each way of pressing adds one page: a click on the frame or on a box inside it, Space, or the
// accessible press action. The trace runs 1 → 2 → 3 → 4 → 5, then the loops lead to 9 and 14, and
// one more click wraps to 1.
TEST_F(PortraitWindow, ClicksOnTheBehaviourFrameLeafThroughFourteenPages)
{
    frmPsyP &w = open(allTestsTaken());
    QGroupBox *fraOP = frame("FraOP");
    click(fraOP, QPoint(4, 4));
    EXPECT_EQ(w.KePage(), 2);
    EXPECT_EQ(text("txtSrPr"), QStringLiteral("Любимые занятия:"));
    EXPECT_EQ(text("txtChar"), behaviourText(QStringLiteral("SP"), 2));

    // The boxes inside the frame, the keyboard and accessibility tools turn the page too.
    auto *txtChar = child<QPlainTextEdit>(&w, QStringLiteral("txtChar"));
    click(txtChar->viewport());
    EXPECT_EQ(w.KePage(), 3);
    fraOP->setFocus();
    pressKey(fraOP, Qt::Key_Space);
    EXPECT_EQ(w.KePage(), 4);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(fraOP);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->actionInterface(), nullptr);
    EXPECT_EQ(access->role(), QAccessible::Button);
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.KePage(), 5);

    // Four clicks take page 5 to page 9, whose heading is checked.
    for (int page = 5; page < 9; ++page)
        click(fraOP, QPoint(4, 4));
    EXPECT_EQ(text("txtSrPr"), QStringLiteral("Отношение к преподавателю :"));
    // Five clicks take page 9 to the last page, 14.
    for (int page = 9; page < 14; ++page)
        click(fraOP, QPoint(4, 4));
    EXPECT_EQ(w.KePage(), 14);
    // A click past page 14 wraps to page 1 and its first heading.
    click(fraOP, QPoint(4, 4));
    EXPECT_EQ(w.KePage(), 1);
    EXPECT_EQ(text("txtSrPr"), QStringLiteral("Выгдядит для окружающих:"));
}

// A double-click or a held key turns one page, not two or a dozen.
TEST_F(PortraitWindow, OnePressTurnsOnePage)
{
    frmPsyP &w = open(allTestsTaken());
    QGroupBox *fraOP = frame("FraOP");
    // A double-click must count as one press, so the page goes from 1 to 2 only.
    doubleClick(fraOP, QPoint(4, 4));
    EXPECT_EQ(w.KePage(), 2);
    doubleClick(child<QPlainTextEdit>(&w, QStringLiteral("txtChar"))->viewport());
    EXPECT_EQ(w.KePage(), 3);
    fraOP->setFocus();
    // Holding Space sends repeated key events, yet the page goes from 3 to 4 only.
    holdKey([fraOP] { return fraOP; }, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(w.KePage(), 4);
    EXPECT_EQ(text("txtChar"), behaviourText(QStringLiteral("SP"), 4));
}

TEST_F(PortraitWindow, NewSubjectAfterAnotherShowsNoOldPages)
{
    // Set after SetUp, this stands for the code of a subject seen earlier.
    appState().KeType = QStringLiteral("INTJ"); // left by the subject seen before
    frmPsyP &w = open(ScoreSet());
    // With no scores, each single-test box says "Тест не пройден"; txtEl uses the plural because
    // it covers the two Ehlers tests.
    for (const char *name : {"txtTt", "txtMeh", "txtAIZ", "txtSPI", "txtLeo", "txtPot", "txtStr", "txtKet", "txtMMPI"})
        EXPECT_EQ(text(name), QStringLiteral("Тест не пройден")) << name;
    EXPECT_EQ(text("txtEl"), QStringLiteral("Тесты не пройдены"));
    for (const char *name : {"fraPsy", "FraOP", "Fra1", "Fra2", "Fra3", "Fra4", "fraMeh", "fraAIZ", "fraSPI"})
        EXPECT_TRUE(frame(name)->title().isEmpty()) << name;
    // fraKet keeps a fixed heading even with no Cattell result, while the other listed frames are
    // left untitled.
    EXPECT_EQ(frame("fraKet")->title(), QStringLiteral("Черты личности (по Кеттелу)"));

    // Without a Keirsey result, a click turns no page: the behaviour boxes stay empty, the page
    // stays 0, and the old code is not replaced.
    click(frame("FraOP"), QPoint(4, 4));
    EXPECT_TRUE(text("txtSrPr").isEmpty());
    EXPECT_TRUE(text("txtChar").isEmpty());
    // The code of a test not taken is not rebuilt.
    EXPECT_EQ(appState().KeType, QStringLiteral("INTJ"));
    EXPECT_EQ(w.KePage(), 0);
}

// Exit only has to hide the window; the test does not check whether it is destroyed.
TEST_F(PortraitWindow, ExitClosesTheWindow)
{
    frmPsyP &w = open(ScoreSet());
    ASSERT_TRUE(w.isVisible());
    click(child<QPushButton>(&w, QStringLiteral("cmdExit")));
    EXPECT_FALSE(w.isVisible());
}
