// The export dialog driven as the user would: the options, the save dialog (answered by the test), the files.
#include "export/ExportDialog.h"
#include "GuiTestSupport.h"
#include "app/ScreenFlow.h"
#include "app/frmTitM.h"
#include "store/Session.h"
#include "store/Subjects.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace exporting;

namespace {

// Each test gets a work folder with a new database of three subjects. The tests rely on them
// taking codes 1, 2 and 3 in this order.
class ExportDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto c = store::Connection::createFile(database());
        ASSERT_TRUE(c.ok());
        // A surname starting with '=' would read as a formula in a spreadsheet. The CSV test
        // expects it written behind an apostrophe.
        for (const QString &famil : {QStringLiteral("Ёлкина"), QStringLiteral("=ФОРМУЛА()"), QStringLiteral("Жуков")})
            ASSERT_TRUE(store::addSubject(c.value(), {famil, QStringLiteral("Анна"), QStringLiteral("Юрьевна"),
                                                      QStringLiteral("Ж"), 1, 1, 1, QDate(2026, 1, 1)})
                            .ok());
    }
    void TearDown() override { GuiTest::TearDown(); }

    // Every Session in these tests is pointed here with overrideLocation.
    QString database() const { return dir.file(QStringLiteral("BDPsy.mdb")); }

    // Runs the whole export; `fill` sets the options once the dialog is up and presses its button.
    void runWith(const std::function<void(ExportDialog *)> &fill)
    {
        // The options dialog is modal, so runExportDialog waits in its own event loop. The zero
        // timer fires inside that loop, once the dialog is the active modal widget. A failed
        // ASSERT here returns only from the lambda.
        QTimer::singleShot(0, [fill]() {
            auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the options dialog is not shown";
            fill(dialog);
        });
        store::Session session;
        session.overrideLocation(database());
        session.loadDbSettings();
        // m_askFile stands in for the save dialog, and appBoxes records each message box, which
        // expectBox answers beforehand.
        runExportDialog(nullptr, session, appBoxes(), m_askFile);
    }

    // Static so that the captureless lambdas the tests hand to runWith can call it.
    static void press(ExportDialog *d, const char *name)
    {
        auto *button = d->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ScopedWorkDir dir;
    // How many times the save dialog was asked for a name.
    int asked = 0;
    exporting::SaveFileAsker m_askFile; // answers the save dialog in place of the user
};

TEST_F(ExportDialogTest, WritesTheChosenSubjectsAndTestsAsCsv)
{
    // The name has no extension. With the CSV filter the export writes "итоги-subjects.csv" and
    // "итоги-questionnaire.csv" from it.
    m_askFile = [this](QWidget *, QString *filter) {
        ++asked;
        *filter = kCsvFilter;
        return dir.file(QStringLiteral("итоги")); // the extension comes from the filter
    };
    expectBox(BoxText::startingWith(QStringLiteral("Экспорт завершён. Записано:\n")));
    runWith([](ExportDialog *d) {
        // Subjects chosen by code, 2 and 3, and of the twelve tests only test 5.
        d->findChild<QRadioButton *>(QStringLiteral("optCodes"))->setChecked(true);
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("txtCodes")), QStringLiteral("2, 3"));
        for (int t = 1; t <= 12; ++t)
            d->findChild<QCheckBox *>(QStringLiteral("chkTest%1").arg(t))->setChecked(t == 5);
        press(d, "cmdOK");
    });
    EXPECT_EQ(asked, 1);
    QFile subjects(dir.file(QStringLiteral("итоги-subjects.csv")));
    ASSERT_TRUE(subjects.open(QIODevice::ReadOnly));
    // Split on CRLF with empty parts skipped: one header line plus one line per chosen subject, 3
    // in all.
    const QStringList lines = QString::fromUtf8(subjects.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The header ends with the last column, written as its caption and its name in brackets.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[SPS];Личностная тревожность [SpL]"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2;'=ФОРМУЛА();"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("3;Жуков;"))) << lines[2].toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("итоги-questionnaire.csv"))));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(appBoxes().shown()[0].text.startsWith(QStringLiteral("Экспорт завершён. Записано:\n")));
}

// A text longer than a workbook's cell does not stop the export: the cell is cut and the user is told which one.
TEST_F(ExportDialogTest, ACutCellIsNamedAndTheWorkbookWritten)
{
    {
        // The block ends this connection before the export opens the same file.
        auto c = store::Connection::openFile(database());
        ASSERT_TRUE(c.ok());
        // 40000 characters is over the 32767 a workbook cell holds. This fourth subject has code 4
        // and sits on row 5 of the sheet, after the header, as the warning names it.
        ASSERT_TRUE(store::addSubject(c.value(), {QString(40000, u'Щ'), QStringLiteral("Ия"), QStringLiteral("Ли"),
                                                  QStringLiteral("Ж"), 1, 1, 1, QDate(2026, 1, 1)})
                        .ok());
    }
    m_askFile = [this](QWidget *, QString *filter) {
        *filter = kXlsxFilter;
        return dir.file(QStringLiteral("итоги.xlsx"));
    };
    // Boxes are expected in order: the warning on cut texts, then the finished message. Seeing
    // both shows the export went on after the cut.
    expectBox(BoxText::startingWith(QStringLiteral("Тексты длиннее 32767 знаков")));
    expectBox(BoxText::startingWith(QStringLiteral("Экспорт завершён. Записано:\n")));
    runWith([](ExportDialog *d) { press(d, "cmdOK"); });
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(appBoxes().shown()[0].text.contains(QStringLiteral("Испытуемые, строка 5 (4 ЩЩЩ")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_TRUE(appBoxes().shown()[0].text.contains(QStringLiteral("столбец «Фамилия [Famil]», было 40000 знаков")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("итоги.xlsx"))));
}

TEST_F(ExportDialogTest, AWrongListOfCodesIsSaidAndNothingIsAsked)
{
    // A call here would mean the export got past the bad list, and asked would no longer be 0.
    m_askFile = [this](QWidget *, QString *) {
        ++asked;
        return QString();
    };
    expectBox(QStringLiteral("Укажите коды испытуемых через запятую, например: 1, 2, 5"));
    runWith([](ExportDialog *d) {
        d->findChild<QRadioButton *>(QStringLiteral("optCodes"))->setChecked(true);
        // "x" is not a code, so the list is refused before any save dialog.
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("txtCodes")), QStringLiteral("1, x"));
        press(d, "cmdOK");
        EXPECT_TRUE(d->isVisible()); // the dialog stays for the mend
        // Cancel closes the dialog, so runWith can return.
        press(d, "cmdCancel");
    });
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text, QStringLiteral("Укажите коды испытуемых через запятую, например: 1, 2, 5"));
}

TEST_F(ExportDialogTest, ATakenNameIsReplacedOnlyWhenTheUserSaysSo)
{
    // A three-byte file "old" holds the name before the export runs.
    const QString target = dir.file(QStringLiteral("итоги.xlsx"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    m_askFile = [&target](QWidget *, QString *filter) {
        *filter = kXlsxFilter;
        // A copy of the test's own path, which the test reads afterwards: nothing to move.
        return target; // NOLINT(performance-no-automatic-move)
    };
    const auto accept = [](ExportDialog *d) { press(d, "cmdOK"); };

    const QString replace = QStringLiteral("Файл уже существует:\n") + target + QStringLiteral("\nЗаменить?");
    // Cancel on the replace question keeps the old bytes, and no finished message follows.
    expectBox(replace, QMessageBox::Cancel);
    runWith(accept);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text,
              QStringLiteral("Файл уже существует:\n") + target + QStringLiteral("\nЗаменить?"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();

    // Cleared so the second run's boxes are counted from zero.
    appBoxes().clearShown();
    expectBox(replace, QMessageBox::Ok);
    expectBox(QString(QStringLiteral("Экспорт завершён. Записано:\n") + target));
    runWith(accept);
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    EXPECT_EQ(appBoxes().shown()[1].text, QStringLiteral("Экспорт завершён. Записано:\n") + target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, and those begin with "PK".
    EXPECT_EQ(old.read(2), QByteArray("PK")); // a workbook now
}

// "Экспорт" in the main window's menu opens the export; cancelled there, it asks nothing and writes nothing.
TEST_F(ExportDialogTest, TheMainWindowsMenuOpensTheExport)
{
    store::Session session;
    session.overrideLocation(database());
    // The main window is attached to a ScreenFlow, so its menu action reaches the export.
    ScreenFlow flow(screenContext(session));
    frmTitM main(screenContext(session));
    flow.attach(main);
    main.showMaximized();
    bool shown = false;
    // This timer too fires inside the modal loop that the menu action starts. Cancel ends that
    // loop, and the trigger call returns.
    QTimer::singleShot(0, [&shown]() {
        auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the options dialog is not shown";
        shown = true;
        press(dialog, "cmdCancel");
    });
    child<QAction>(&main, QStringLiteral("mnuExport"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(appBoxes().shown().empty());
    // Only the database is left in the folder, so the cancelled export wrote no file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("BDPsy.mdb")});
}

} // namespace
