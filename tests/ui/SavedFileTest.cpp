// Files the user saves go where the user looks, with a scratch home: a portrait without a printer goes to the
// documents folder, an export's folder is remembered, and the message offers «Открыть» and «Показать в папке».
#include "ui/SavedFile.h"
#include "GuiTestSupport.h"
#include "base/OutputFolder.h"
#include "export/ExportDialog.h"
#include "portrait/PortraitPrinter.h"
#include "store/Session.h"
#include "store/Store.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>

namespace {

// Takes what the desktop would be asked to open.
class Opened : public QObject {
    Q_OBJECT
public:
    // Registers the slot named "open" as the handler for file URLs, so anything QDesktopServices
    // would hand to the desktop is collected here instead. The name lookup needs Q_OBJECT and the
    // moc include at the end of the file.
    Opened() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unregisters on destruction, so the handler lasts only as long as this object.
    ~Opened() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // URLs in the order they were asked for; empty when nothing was opened.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// A home of its own, with no folder chosen for what is saved.
class SavedFile : public GuiTest {
protected:
    // HOME is pointed at the scratch folder and XDG_CONFIG_HOME is unset, so folders derived from
    // the home fall inside the temporary folder.
    void SetUp() override
    {
        GuiTest::SetUp();
        m_home = qgetenv("HOME");
        qputenv("HOME", m_scratch.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        // The remembered output folder is removed both before and after, so no test sees a folder
        // left by another.
        QSettings().remove(QStringLiteral("output/folder"));
    }
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("output/folder"));
        qputenv("HOME", m_home);
        GuiTest::TearDown();
    }
    // The folder the saves are expected in; it matches only while HOME points at the scratch
    // folder.
    QString documents() const { return m_scratch.path() + QStringLiteral("/Documents/Эвримо"); }

    QTemporaryDir m_scratch;
    QByteArray m_home;
};

} // namespace

TEST_F(SavedFile, TheMessageOpensTheFileOrItsFolder)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Иванов.pdf"));
    struct Case {
        QMessageBox::StandardButton answer;
        QList<QUrl> opened;
    };
    // Each answer maps to what must be opened: Open gives the file, Apply gives its folder, Ok
    // gives nothing.
    const std::array<Case, 3> cases{{
        {QMessageBox::Open, {QUrl::fromLocalFile(file)}},
        {QMessageBox::Apply, {QUrl::fromLocalFile(folder.path())}},
        {QMessageBox::Ok, {}},
    }};
    for (const Case &c : cases) {
        // Built inside the loop, so each case starts with an empty list and its own handler.
        Opened opened;
        expectBox(QStringLiteral("Сохранено."), c.answer);
        tellSaved(appBoxes(), nullptr, QStringLiteral("Сохранено."), file);
        EXPECT_EQ(opened.urls, c.opened);
        // back() is the box this case just showed; its icon, buttons and default must be the same
        // whatever is answered.
        const Msg::Shown &box = appBoxes().shown().back();
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.buttons, QMessageBox::Open | QMessageBox::Apply | QMessageBox::Ok);
        EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
    }
}

// The buttons of the real box read «Открыть» and «Показать в папке».
TEST_F(SavedFile, TheButtonsSayWhatTheyDo)
{
    appBoxes().setAnswering(false);
    QStringList texts;
    // Polls every 10 ms from the event loop that runs while the box is modal. Once a box is up it
    // stops, reads the button texts and closes the box, so tellSaved can return.
    QTimer look; // until the box is up
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&texts, &look] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        look.stop();
        for (auto *b : box->findChildren<QPushButton *>())
            texts << b->text();
        box->close();
    });
    look.start();
    tellSaved(appBoxes(), nullptr, QStringLiteral("Сохранено."), QStringLiteral("/tmp/x.pdf"));
    // Answering is switched back and the shown list cleared, so the teardown and later tests see
    // the usual state.
    appBoxes().setAnswering(true);
    appBoxes().clearShown();
    EXPECT_TRUE(texts.contains(QStringLiteral("Открыть"))) << texts.join(u',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Показать в папке"))) << texts.join(u',').toStdString();
}

TEST_F(SavedFile, APortraitWithoutAPrinterGoesToTheDocumentsFolder)
{
    ScopedWorkDir work; // where the program was started: not where the portrait goes
    QSettings().remove(QStringLiteral("output/folder"));
    expectBox(BoxText::startingWith(QStringLiteral("Принтер не найден. Портрет сохранён в файл:\n")));
    const PrintOutcome outcome = deliverPortrait(appBoxes(), {QStringLiteral("строка портрета")}, nullptr,
                                                 QStringLiteral("Портрет Иванов И. И. 2026-12-13.pdf"));
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::SavedPdf);
    EXPECT_EQ(outcome.filePath, documents() + QStringLiteral("/Портрет Иванов И. И. 2026-12-13.pdf"));
    EXPECT_TRUE(QFileInfo(outcome.filePath).isFile());
    // The working folder must hold no PDF: the file goes to the documents folder, not to where the
    // program started.
    EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_EQ(appBoxes().shown().back().text,
              QStringLiteral("Принтер не найден. Портрет сохранён в файл:\n") + outcome.filePath);
}

TEST_F(SavedFile, TheFolderOfAnExportIsRemembered)
{
    ScopedWorkDir work;
    QSettings().remove(QStringLiteral("output/folder"));
    const QString database = work.file(QStringLiteral("BDPsy.mdb"));
    ASSERT_TRUE(store::Connection::createFile(database).ok());
    QTemporaryDir chosen;
    // Returns a name without extension and sets the filter to xlsx, so the .xlsx checked below
    // must come from the filter.
    const exporting::SaveFileAsker askFile = [&chosen](QWidget *, QString *filter) {
        *filter = exporting::kXlsxFilter;
        return chosen.filePath(QStringLiteral("итоги"));
    };
    // Runs once the export dialog's own loop has started, and presses its OK.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        click(dialog, "cmdOK");
    });
    expectBox(BoxText::startingWith(QStringLiteral("Экспорт завершён. Записано:\n")));
    store::Session session;
    session.overrideLocation(database);
    session.loadDbSettings();
    exporting::runExportDialog(nullptr, session, appBoxes(), askFile);
    EXPECT_TRUE(QFileInfo(chosen.filePath(QStringLiteral("итоги.xlsx"))).isFile());
    // The folder of the chosen file is what gets remembered as the output folder.
    EXPECT_EQ(output::folder(), chosen.path());
    EXPECT_TRUE(QFileInfo(documents()).isDir()) << "the folder offered first is made for the save dialog";
}

#include "SavedFileTest.moc"
