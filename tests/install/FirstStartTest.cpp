// The first start without a database: the dialog says what it looked for, and each of its three ways leads to a
// database that is remembered; nothing is created without the user asking.
#include "install/FirstStart.h"
#include "GuiTestSupport.h"
#include "content/BuildDb.h"
#include "install/frmFirstStart.h"
#include "shell/Startup.h"
#include "store/Session.h"
#include "store/Store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kContent = QStringLiteral(EVRIMO_SOURCE_DIR "/content");
// A server address where nothing answers: the port is refused at once.
const QString kSilentServer = QStringLiteral("postgresql://psy@127.0.0.1:1/evrimo");

class FirstStart : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        QSettings().remove(QStringLiteral("database"));
        session.loadDbSettings();
        const auto missing = firststart::missingDatabase(session);
        ASSERT_TRUE(missing.has_value());
        looked = *missing;
    }
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("database"));
        GuiTest::TearDown();
    }

    // The location the setting holds, as the next start reads it.
    static QString remembered()
    {
        store::Session next;
        next.loadDbSettings();
        return QSettings().contains(QStringLiteral("database/location")) ? next.DbLocation : QString();
    }

    ScopedWorkDir dir;
    store::Session session;
    QString looked;
};

} // namespace

TEST_F(FirstStart, SaysWhatItLookedFor)
{
    EXPECT_EQ(looked, QDir::toNativeSeparators(dir.file(QStringLiteral("BDPsy.mdb"))));
    frmFirstStart dialog(session, looked, kContent);
    EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("lblLookedFor"))->text(),
              QStringLiteral("Программа искала базу данных в файле\n") + looked +
                  QStringLiteral("\nи не нашла её. Выберите, с какой базой данных работать. Выбор будет запомнен."));
    // Each field is announced with its caption.
    for (const auto &[label, field] : {std::pair{"lblFile", "txtFile"}, std::pair{"lblServer", "txtServer"},
                                       std::pair{"lblPassword", "txtPassword"}})
        EXPECT_EQ(child<QLabel>(&dialog, QLatin1String(label))->buddy(),
                  child<QLineEdit>(&dialog, QLatin1String(field)));
}

TEST_F(FirstStart, CreatesANewDatabaseFromTheBundledContent)
{
    frmFirstStart dialog(session, looked, kContent);
    click(&dialog, "cmdCreate");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Remembered as it was looked for: BDPsy.mdb in the working folder, wherever the program is started.
    EXPECT_EQ(dialog.chosen(), QStringLiteral("BDPsy.mdb"));
    EXPECT_EQ(remembered(), QStringLiteral("BDPsy.mdb"));
    EXPECT_EQ(session.DbFile, QStringLiteral("BDPsy.mdb"));
    auto conn = store::Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb")));
    EXPECT_TRUE(conn.ok()) << (conn.ok() ? std::string() : conn.error().message.toStdString());
    EXPECT_FALSE(firststart::missingDatabase(session).has_value());
}

TEST_F(FirstStart, WithoutTheBundledContentNothingIsCreated)
{
    frmFirstStart dialog(session, looked, dir.file(QStringLiteral("нет такой папки")));
    expectBox(QStringLiteral("Не найдена папка с содержимым базы данных, поставляемая с программой."));
    click(&dialog, "cmdCreate");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(looked));
    EXPECT_TRUE(remembered().isEmpty());
}

TEST_F(FirstStart, OpensAnExistingFile)
{
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("Класс 5А.mdb"));
    ASSERT_TRUE(content::buildDatabase(kContent, file).isEmpty());
    frmFirstStart dialog(session, looked, kContent);

    // A file that is not there, then one that is not a database of the program: refused, nothing remembered.
    const QString notThere = elsewhere.filePath(QStringLiteral("нет.mdb"));
    const QString notOurs = elsewhere.filePath(QStringLiteral("письмо.txt"));
    QFile letter(notOurs);
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.write("Здравствуйте!\n");
    letter.close();
    for (const QString &wrong : {notThere, notOurs}) {
        child<QLineEdit>(&dialog, QStringLiteral("txtFile"))->clear();
        typeText(child<QLineEdit>(&dialog, QStringLiteral("txtFile")), wrong);
        expectBox(wrong == notThere ? BoxText(QStringLiteral("Файл базы данных «%1» не найден.").arg(notThere))
                                    : BoxText::startingWith(
                                          QStringLiteral("Файл базы данных повреждён или не является базой данных")));
        click(&dialog, "cmdOpen");
        expectAnnouncedBoxesShown();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << wrong.toStdString();
        EXPECT_TRUE(remembered().isEmpty()) << wrong.toStdString();
    }

    child<QLineEdit>(&dialog, QStringLiteral("txtFile"))->clear();
    typeText(child<QLineEdit>(&dialog, QStringLiteral("txtFile")), file);
    click(&dialog, "cmdOpen");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(remembered(), file);
    EXPECT_EQ(session.DbLocation, file);
    EXPECT_FALSE(QFile::exists(looked)) << "opening a file creates none in the working folder";
}

TEST_F(FirstStart, ConnectsToAServer)
{
    struct Case {
        QString address;
        BoxText box;
        QMessageBox::StandardButton answer;
        QString remembered; // empty: nothing remembered, the dialog stays
    } const cases[] = {
        {QStringLiteral("server/evrimo"),
         QStringLiteral("Адрес сервера пишется так: postgresql://пользователь@сервер/база"),
         QMessageBox::Ok,
         {}},
        // A server that does not answer now: the user decides whether to keep the address.
        {kSilentServer,
         BoxText::containing(QStringLiteral("\n\nЗапомнить этот адрес и работать с сервером?")),
         QMessageBox::Cancel,
         {}},
        {kSilentServer, BoxText::containing(QStringLiteral("\n\nЗапомнить этот адрес и работать с сервером?")),
         QMessageBox::Ok, kSilentServer},
    };
    for (const Case &c : cases) {
        const std::string what = c.address.toStdString() + (c.answer == QMessageBox::Ok ? " OK" : " Cancel");
        frmFirstStart dialog(session, looked, kContent);
        typeText(child<QLineEdit>(&dialog, QStringLiteral("txtServer")), c.address);
        typeText(child<QLineEdit>(&dialog, QStringLiteral("txtPassword")), QStringLiteral("секрет"));
        expectBox(c.box, c.answer);
        click(&dialog, "cmdServer");
        expectAnnouncedBoxesShown();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, !c.remembered.isEmpty()) << what;
        EXPECT_EQ(remembered(), c.remembered) << what;
        if (!c.remembered.isEmpty()) {
            EXPECT_TRUE(session.isServer()) << what;
            EXPECT_EQ(QSettings().value(QStringLiteral("database/password")).toString(), QStringLiteral("секрет"));
        }
    }
}

// Start-up asks only when the file is missing, and goes on with the database chosen.
TEST_F(FirstStart, StartUpAsksOnlyWhenTheFileIsMissing)
{
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmFirstStart"));
        click(dialog, "cmdCreate");
    });
    store::Session start;
    EXPECT_TRUE(askForDatabaseAtFirstStart(start, kContent));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("BDPsy.mdb"))));
    EXPECT_EQ(start.DbLocation, QStringLiteral("BDPsy.mdb"));

    // A file named on the command line and missing is created where it was named, and remembered so.
    QSettings().remove(QStringLiteral("database"));
    QTemporaryDir elsewhere;
    const QString named = elsewhere.filePath(QStringLiteral("Класс 5А.mdb"));
    QTimer::singleShot(0, [] { click(QApplication::activeModalWidget(), "cmdCreate"); });
    store::Session withOption;
    withOption.overrideLocation(named);
    EXPECT_TRUE(askForDatabaseAtFirstStart(withOption, kContent));
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_EQ(remembered(), named);
    QSettings().remove(QStringLiteral("database"));

    // Now the file is there, and a server is never looked for as a file: no dialog.
    store::Session again;
    EXPECT_FALSE(askForDatabaseAtFirstStart(again, kContent));
    QSettings().setValue(QStringLiteral("database/location"), kSilentServer);
    store::Session server;
    EXPECT_FALSE(askForDatabaseAtFirstStart(server, kContent));
}
