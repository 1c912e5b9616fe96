// The questionnaire screen driven by clicks, from the main window's menu to the return after the last item. The
// tests of AnkScreenOnBoth run on a file and on a database of the test run's PostgreSQL server.
#include "questionnaire/frmAnk.h"
#include "AnkFixture.h"
#include "GuiTestSupport.h"
#include "PgTestSupport.h"
#include "app/ScreenFlow.h"
#include "app/frmTitM.h"
#include "base/mdlPsy.h"
#include "store/Session.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>
#include <string>

namespace {

// Window titles for the two kinds of item, and the message shown when the table holds no item.
const QString kSingleCaption = QStringLiteral("Анкетирование: Укажите один из вариантов ответа");
const QString kMultipleCaption = QStringLiteral("Анкетирование: Укажите любые варианты ответов");
const QString kEmpty = QStringLiteral("В базе данных нет записей в таблице Ank");

// A main window wired to a ScreenFlow, with a session that opens the database for the
// questionnaire screen.
class AnkScreen : public GuiTest {
protected:
    // Resets the global screen register and app state so no screen or state of an earlier test
    // carries over. Then it builds the main window on this test's session and shows it maximized.
    void SetUp() override
    {
        GuiTest::SetUp();
        appScreens() = ScreenRegister();
        appState() = MdlPsy{};
        m_main = std::make_unique<frmTitM>(screenContext(m_session));
        m_flow.attach(*m_main);
        m_main->showMaximized();
    }

    // Closes any questionnaire screen still open and deletes closed screens while the main window
    // still exists. Then it drops the session's database, so no window or connection outlives the
    // test.
    void TearDown() override
    {
        if (auto *w = appScreens().find<frmAnk>())
            w->closeScreen();
        deleteClosedScreens();
        m_main.reset();
        m_session.drop();
        GuiTest::TearDown();
    }

    // "Анкетирование" in the main window's menu.
    frmAnk *open()
    {
        // Triggers the menu command. Deleting closed screens before the lookup means a screen that
        // closed itself at once, as on an empty table, is no longer found, and null comes back.
        child<QAction>(m_main.get(), QStringLiteral("mnuAnk"))->trigger();
        deleteClosedScreens();
        return appScreens().find<frmAnk>();
    }

    // A new database holding `rows` in table Ank: the file in the working folder, or a database on the server that
    // the session then names.
    store::ConnectionPtr makeDb(const QVector<AnkCells> &rows)
    {
        if (!m_server)
            return makeAnkDb(m_dir, rows);
        // On the server the database created is the one m_server's location names, which useServer
        // has already given to the session.
        return withAnkRows(store::Connection::createOnServer(m_server->location(), {}), rows);
    }

    // Runs the screens on a database of the test run's server instead of the file.
    void useServer()
    {
        // Points the session at the location's display form before loadDbSettings, so the settings
        // then loaded name the server database instead of the file.
        m_server.emplace(theServer());
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        m_session.overrideLocation(m_server->location().display());
        m_session.loadDbSettings();
    }

    // Widgets are found by object name with the position as suffix, e.g. OptA_3 for position 3;
    // opt, chk and lbl share positions 1..9.
    static QRadioButton *opt(frmAnk *w, int p) { return child<QRadioButton>(w, QStringLiteral("OptA_%1").arg(p)); }
    static QCheckBox *chk(frmAnk *w, int p) { return child<QCheckBox>(w, QStringLiteral("ChkA_%1").arg(p)); }
    static QLabel *lbl(frmAnk *w, int p) { return child<QLabel>(w, QStringLiteral("lblA_%1").arg(p)); }
    static void next(frmAnk *w) { click(child<QPushButton>(w, QStringLiteral("cmdNext"))); }

    ScopedWorkDir m_dir;
    std::optional<ScopedServerDatabase> m_server;
    store::Session m_session;
    // Declared after m_session, so the session already exists when screenContext takes it.
    ScreenFlow m_flow{screenContext(m_session)};
    std::unique_ptr<frmTitM> m_main;
};

enum class Backend { File, Server };

class AnkScreenOnBoth : public AnkScreen, public ::testing::WithParamInterface<Backend> {
protected:
    // The base setup runs first, so the main window exists; useServer then only redirects the
    // session.
    void SetUp() override
    {
        AnkScreen::SetUp();
        if (GetParam() == Backend::Server)
            useServer();
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, AnkScreenOnBoth, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &i) {
                             return std::string(i.param == Backend::File ? "File" : "Server");
                         });

} // namespace

// The size is given in twips and converted per axis: 11610 × 7815. Selectors carry no text. The
// label beside each holds it and is its buddy, and the selector's accessible name repeats the
// variant text, e.g. "Вариант 1.3" for position 3.
TEST_F(AnkScreen, LooksAsDesigned)
{
    makeAnkDb(m_dir, surveyRows(10));
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmAnk"));
    EXPECT_EQ(w->size(), QSize(Screens::twipsToPixelsX(11610), Screens::twipsToPixelsY(7815)));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(128, 255, 255));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    auto *tit = child<QLabel>(w, QStringLiteral("lblTit"));
    EXPECT_EQ(tit->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(tit->font().bold() && tit->font().italic());
    EXPECT_EQ(child<QPushButton>(w, QStringLiteral("cmdNext"))->text(), QStringLiteral("Далее"));
    for (int p = 1; p <= 9; ++p) {
        EXPECT_EQ(opt(w, p)->text(), QString()) << "selectors carry no text of their own";
        EXPECT_EQ(lbl(w, p)->buddy(), opt(w, p)) << "the variant text names its selector";
        EXPECT_EQ(opt(w, p)->accessibleName(), QStringLiteral("Вариант 1.%1").arg(p));
    }
}

// Ten rows make one single-choice item, so only the radio buttons show, and the variant text is
// trimmed ("  Часто  " → "Часто"). Choosing 3 and pressing Далее on the last item saves, closes
// the screen without a message, releases the session's connection and raises index 3.
TEST_P(AnkScreenOnBoth, TenRowsOneSingleChoiceItemCountedAndScreenReturnsToMain)
{
    QVector<AnkCells> rows = surveyRows(10);
    rows[1].resp = QStringLiteral("  Часто  ");
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), kSingleCaption);
    EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblTit"))->text(), QStringLiteral("Вопрос 1"));
    EXPECT_EQ(lbl(w, 1)->text(), QStringLiteral("Часто"));
    for (int p = 1; p <= 9; ++p) {
        EXPECT_TRUE(opt(w, p)->isVisible()) << p;
        EXPECT_FALSE(chk(w, p)->isVisible()) << p;
        EXPECT_TRUE(lbl(w, p)->isVisible()) << p;
    }

    click(opt(w, 3));
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_EQ(m_session.conn(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {3}));
}

// Далее with nothing chosen on a single-choice item shows this critical box and stays on item 1,
// with nothing written.
TEST_P(AnkScreenOnBoth, WarningThenTheAnswerCountedOnce)
{
    const QVector<AnkCells> rows = surveyRows(10);
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);

    expectBox(QStringLiteral("Укажите один из вариантов ответов!"));
    next(w);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text, QStringLiteral("Укажите один из вариантов ответов!"));
    EXPECT_EQ(appBoxes().shown()[0].title, QStringLiteral("Требуется ответ"));
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(appBoxes().shown()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(appScreens().find<frmAnk>(), w);
    EXPECT_EQ(w->currentItem(), 1);
    EXPECT_ANK_TABLE(db, rows);

    // Radio buttons are exclusive, so choosing 6 after 2 leaves only 6. The save raises index 6,
    // and no second box appears.
    click(opt(w, 2));
    click(opt(w, 6));
    EXPECT_FALSE(opt(w, 2)->isChecked()) << "one option at a time";
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {6}));
}

// Only two items exist in 25 rows; rows 20 to 24, header included, make no item and keep their
// counts. Item 1's position 9 → index 9. Item 2 shows cleared check boxes, and checking 1, 4 and 9
// while toggling 7 on and off gives indices 11, 14 and 19.
TEST_P(AnkScreenOnBoth, TwentyFiveRowsTwoItemsAndTheTrailingRowsUntouched)
{
    const QVector<AnkCells> rows = surveyRows(25, {0, 1, 1});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(opt(w, 9));
    next(w);

    EXPECT_EQ(w->currentItem(), 2);
    EXPECT_EQ(w->windowTitle(), kMultipleCaption);
    EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblTit"))->text(), QStringLiteral("Вопрос 2"));
    for (int p = 1; p <= 9; ++p) {
        EXPECT_FALSE(opt(w, p)->isVisible()) << p;
        EXPECT_FALSE(opt(w, p)->isChecked()) << "cleared for the next item";
        EXPECT_TRUE(chk(w, p)->isVisible()) << p;
        EXPECT_EQ(lbl(w, p)->text(), QStringLiteral("Вариант 2.%1").arg(p));
    }
    click(chk(w, 1));
    click(chk(w, 4));
    click(chk(w, 9));
    click(chk(w, 7));
    click(chk(w, 7));
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    // Header kinds, texts and Num stay, and rows 20 to 24 keep their counts.
    EXPECT_ANK_TABLE(db, raised(rows, {9, 11, 14, 19}));
}

// Both multiple-choice items accept Далее with nothing checked. The third item, single choice with
// nine rows, shows eight positions, and its position 8 → index 28.
TEST_P(AnkScreenOnBoth, TwentyNineRowsTheShortThirdItemOffersEightVariants)
{
    const QVector<AnkCells> rows = surveyRows(29, {1, 1, 0});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    next(w);
    next(w);
    EXPECT_TRUE(appBoxes().shown().empty()) << "nothing checked is an answer on a multiple-choice item";
    ASSERT_EQ(w->currentItem(), 3);
    EXPECT_EQ(w->windowTitle(), kSingleCaption);
    for (int p = 1; p <= 8; ++p)
        EXPECT_TRUE(opt(w, p)->isVisible() && lbl(w, p)->isVisible()) << p;
    EXPECT_FALSE(opt(w, 9)->isVisible());
    EXPECT_FALSE(lbl(w, 9)->isVisible());
    click(opt(w, 8));
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {28}));
}

// In both items position 2 is "-" and position 3 a dash among spaces, both hidden with their
// labels, while "--" at position 4 is shown. Round 0 uses radio buttons and round 1 check boxes,
// so the two answers raise indices 4 and 14.
TEST_P(AnkScreenOnBoth, DashWithBlanksHidesAPositionTwoDashesDoNot)
{
    QVector<AnkCells> rows = surveyRows(20, {0, 1});
    for (int h : {0, 10}) {
        rows[h + 2].resp = QStringLiteral("-");
        rows[h + 3].resp = QStringLiteral("  -   ");
        rows[h + 4].resp = QStringLiteral("--");
    }
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    for (int round = 0; round < 2; ++round) {
        auto selector = [&](int p) -> QWidget * { return round == 0 ? static_cast<QWidget *>(opt(w, p)) : chk(w, p); };
        EXPECT_FALSE(selector(2)->isVisible() || lbl(w, 2)->isVisible()) << round;
        EXPECT_FALSE(selector(3)->isVisible() || lbl(w, 3)->isVisible()) << round;
        EXPECT_TRUE(selector(4)->isVisible() && lbl(w, 4)->isVisible()) << round;
        EXPECT_EQ(lbl(w, 4)->text(), QStringLiteral("--"));
        click(selector(4));
        next(w);
    }
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {4, 14}));
}

// Header kinds 2 and null both give multiple choice. Position 5 of each item raises indices 5 and
// 15.
TEST_P(AnkScreenOnBoth, HeaderOfAnotherKindIsAMultipleChoiceItemAndCounted)
{
    const QVector<AnkCells> rows = surveyRows(20, {2, QVariant()});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    for (int item = 1; item <= 2; ++item) {
        EXPECT_EQ(w->windowTitle(), kMultipleCaption) << item;
        EXPECT_TRUE(chk(w, 5)->isVisible()) << item;
        click(chk(w, 5));
        next(w);
    }
    deleteClosedScreens();
    EXPECT_ANK_TABLE(db, raised(rows, {5, 15}));
}

// Zero, one, two or eight rows hold no nine-row item, so the screen never opens: a critical box
// titled with the application's title reports an empty table, and nothing is written. Each round
// gets its own work folder and an emptied box list.
TEST_F(AnkScreen, TooFewRowsForAnItemIsReportedAsEmpty)
{
    for (int n : {0, 1, 2, 8}) {
        SCOPED_TRACE(n);
        ScopedWorkDir dir;
        const QVector<AnkCells> rows = surveyRows(n);
        auto db = makeAnkDb(dir, rows);
        appBoxes().clearShown();
        expectBox(kEmpty);
        EXPECT_EQ(open(), nullptr);
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        EXPECT_EQ(appBoxes().shown()[0].text, kEmpty);
        EXPECT_EQ(appBoxes().shown()[0].title, Msg::kAppTitle);
        EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
        EXPECT_ANK_TABLE(db, rows);
    }
}

TEST_P(AnkScreenOnBoth, EmptyTableNeverShowsTheScreen)
{
    makeDb({});
    expectBox(kEmpty);
    // Showing through the flow directly returns the screen object, which the empty table keeps
    // hidden until it is deleted with the closed screens.
    auto *w = m_flow.show<frmAnk>();
    EXPECT_FALSE(w->isVisible());
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
}

TEST_F(AnkScreen, MissingDatabaseGivesTheStoreMessage)
{
    // With no database at all, the store's missing-file message for BDPsy.mdb in the current
    // folder is shown, and no screen opens.
    expectBox(store::missingDatabaseMessage(QDir::current().absoluteFilePath(QStringLiteral("BDPsy.mdb"))));
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text,
              store::missingDatabaseMessage(QDir::current().absoluteFilePath(QStringLiteral("BDPsy.mdb"))));
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
}

TEST_F(AnkScreen, FailedWriteStoresNothingAndNextTriesAgain)
{
    // Item 1's position 2 → index 2, and item 2's position 3 → index 13 (RowNo 14), which the
    // trigger refuses. The box carries the trigger's text followed by the retry hint. The screen
    // stays on item 2 with its choice, and index 2 is not stored either, because the raises are
    // written together after the last item.
    const QVector<AnkCells> rows = surveyRows(20, {0, 0});
    auto db = makeAnkDb(m_dir, rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(opt(w, 2));
    next(w);
    click(opt(w, 3));
    ASSERT_TRUE(store::exec(db, QStringLiteral("CREATE TRIGGER AnkFails BEFORE UPDATE ON Ank WHEN OLD.RowNo = 14 "
                                               "BEGIN SELECT RAISE(ABORT, 'row refused'); END"))
                    .ok());
    expectBox(BoxText::containing(QStringLiteral("row refused")));
    next(w);
    deleteClosedScreens();
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown()[0].text.contains(QStringLiteral("row refused")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_TRUE(appBoxes().shown()[0].text.endsWith(
        QStringLiteral("Ответы анкеты не записаны. Нажмите «Далее», чтобы повторить попытку.")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
    ASSERT_EQ(appScreens().find<frmAnk>(), w) << "the last item stays with its answer";
    EXPECT_EQ(w->currentItem(), 2);
    EXPECT_TRUE(opt(w, 3)->isChecked());
    EXPECT_ANK_TABLE(db, rows) << "the first item's count was not stored alone";

    // With the trigger dropped, Далее retries the save: no new box, the screen closes, and indices
    // 2 and 13 are raised.
    ASSERT_TRUE(store::exec(db, QStringLiteral("DROP TRIGGER AnkFails")).ok());
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {2, 13}));
}

// Clicking a variant's text acts on its selector: a radio button gets checked and a check box
// toggles, so label 8 clicked twice ends unchecked. Return and keypad Enter both act as Далее; the
// raises land on index 4 and on index 16 (item 2, position 6).
TEST_P(AnkScreenOnBoth, VariantTextAndEnterWorkWithoutTheNarrowSelectors)
{
    const QVector<AnkCells> rows = surveyRows(20, {0, 1});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(lbl(w, 4));
    EXPECT_TRUE(opt(w, 4)->isChecked());
    pressKey(w, Qt::Key_Return);
    ASSERT_EQ(w->currentItem(), 2);
    click(lbl(w, 6));
    click(lbl(w, 8));
    click(lbl(w, 8));
    EXPECT_TRUE(chk(w, 6)->isChecked());
    EXPECT_FALSE(chk(w, 8)->isChecked());
    pressKey(w, Qt::Key_Enter);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {4, 16}));
}

TEST_F(AnkScreen, DatabaseGoneAtTheEndIsReportedAndTheAnswersWait)
{
    const QVector<AnkCells> rows = surveyRows(10);
    auto db = makeAnkDb(m_dir, rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(opt(w, 7));
    // The file is renamed away just before the final save. The box starts with the store's
    // missing-database message, and the screen stays with its answer; once the file is back, Далее
    // saves index 7.
    const QString file = m_dir.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    expectBox(BoxText::startingWith(store::missingDatabaseMessage(file)));
    next(w);
    deleteClosedScreens();
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown()[0].text.startsWith(store::missingDatabaseMessage(file)))
        << appBoxes().shown()[0].text.toStdString();
    ASSERT_EQ(appScreens().find<frmAnk>(), w);

    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    next(w);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_ANK_TABLE(db, raised(rows, {7}));
}

// A double-click on a variant's text or on "Далее" is one press: one toggle, one item answered.
TEST_P(AnkScreenOnBoth, DoubleClickActsOnce)
{
    // Three multiple-choice items, so leaving item 1 writes nothing. A double-click must leave the
    // check box checked and stop on item 2.
    const QVector<AnkCells> rows = surveyRows(30, {1, 1, 1});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    doubleClick(lbl(w, 3));
    EXPECT_TRUE(chk(w, 3)->isChecked()) << "the check box was toggled twice";
    doubleClick(child<QPushButton>(w, QStringLiteral("cmdNext")));
    EXPECT_EQ(w->currentItem(), 2) << "the next item was answered unseen";
    EXPECT_ANK_TABLE(db, rows);
}

// A held Enter answers the item shown and stops there: the unseen items are neither answered nor written.
TEST_P(AnkScreenOnBoth, HeldEnterAnswersOneItem)
{
    // Each hold, first with the window as target and then check box 2, must advance exactly one
    // item. Two holds end on item 3 with nothing written, since not all three items are answered.
    const QVector<AnkCells> rows = surveyRows(30, {1, 1, 1});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(chk(w, 2));
    for (QWidget *focus : {static_cast<QWidget *>(w), static_cast<QWidget *>(chk(w, 2))}) {
        holdKey([focus] { return focus; }, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_EQ(appScreens().find<frmAnk>(), w);
    }
    EXPECT_EQ(w->currentItem(), 3);
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_ANK_TABLE(db, rows);
}

// The same on X11 under load, where the repeats come as plain releases and presses: one item answered.
TEST_P(AnkScreenOnBoth, HeldEnterOnABusyWindowSystemAnswersOneItem)
{
    const QVector<AnkCells> rows = surveyRows(30, {1, 1, 1});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(chk(w, 2));
    const QPointer<frmAnk> screen(w); // the screen closes if the held Enter runs through to the end
    holdKeyUnpaired([screen] { return screen.data(); }, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(appScreens().find<frmAnk>(), w);
    // Only item 1 is answered and item 2 is shown; with three items, nothing reaches the table.
    EXPECT_EQ(w->currentItem(), 2);
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_ANK_TABLE(db, rows);
}

// Closed by the window manager, the questionnaire stores nothing of the run and gives the database back.
TEST_P(AnkScreenOnBoth, CloseRequestStoresNothing)
{
    // After item 1 is answered the session still holds the connection. Closing the window drops
    // it, keeps the main window shown without asking the application to end, shows no box and
    // writes nothing of item 1.
    const QVector<AnkCells> rows = surveyRows(20, {0, 0});
    auto db = makeDb(rows);
    frmAnk *w = open();
    ASSERT_NE(w, nullptr);
    click(opt(w, 2));
    next(w);
    EXPECT_NE(m_session.conn(), nullptr);
    w->close();
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmAnk>(), nullptr);
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_FALSE(appScreens().endRequested());
    EXPECT_EQ(m_session.conn(), nullptr);
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_ANK_TABLE(db, rows);
}
