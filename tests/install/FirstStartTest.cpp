// The first start without a database: the dialog says what it looked for, and each of its three ways leads to a
// database that is remembered; nothing is created without the user asking.
#include "install/FirstStart.h"
#include "GuiTestSupport.h"
#include "app/Startup.h"
#include "content/BuildDb.h"
#include "install/frmFirstStart.h"
#include "store/Session.h"
#include "store/Store.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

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
    frmFirstStart dialog(session, appBoxes(), looked, kContent);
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
    frmFirstStart dialog(session, appBoxes(), looked, kContent);
    click(&dialog, "cmdCreate");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Remembered with its whole path, so that a start from another folder and the tools find this database.
    const QString whole = dir.file(QStringLiteral("BDPsy.mdb"));
    EXPECT_EQ(dialog.chosen(), whole);
    EXPECT_EQ(remembered(), whole);
    EXPECT_EQ(session.DbFile, whole);
    {
        ScopedWorkDir elsewhere;
        store::Session fromATerminal;
        fromATerminal.loadDbSettings();
        EXPECT_FALSE(firststart::missingDatabase(fromATerminal).has_value()) << "a start elsewhere asks again";
    }
    auto conn = store::Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb")));
    EXPECT_TRUE(conn.ok()) << (conn.ok() ? std::string() : conn.error().message.toStdString());
    EXPECT_FALSE(firststart::missingDatabase(session).has_value());
}

TEST_F(FirstStart, WithoutTheBundledContentNothingIsCreated)
{
    frmFirstStart dialog(session, appBoxes(), looked, dir.file(QStringLiteral("нет такой папки")));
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
    frmFirstStart dialog(session, appBoxes(), looked, kContent);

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
        frmFirstStart dialog(session, appBoxes(), looked, kContent);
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
    EXPECT_TRUE(askForDatabaseAtFirstStart(screenContext(start), kContent));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("BDPsy.mdb"))));
    EXPECT_EQ(start.DbLocation, dir.file(QStringLiteral("BDPsy.mdb")));

    // A file named on the command line and missing is created where it was named, and remembered so.
    QSettings().remove(QStringLiteral("database"));
    QTemporaryDir elsewhere;
    const QString named = elsewhere.filePath(QStringLiteral("Класс 5А.mdb"));
    QTimer::singleShot(0, [] { click(QApplication::activeModalWidget(), "cmdCreate"); });
    store::Session withOption;
    withOption.overrideLocation(named);
    EXPECT_TRUE(askForDatabaseAtFirstStart(screenContext(withOption), kContent));
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_EQ(remembered(), named);
    QSettings().remove(QStringLiteral("database"));

    // Now the file is there, and a server is never looked for as a file: no dialog.
    store::Session again;
    EXPECT_FALSE(askForDatabaseAtFirstStart(screenContext(again), kContent));
    QSettings().setValue(QStringLiteral("database/location"), kSilentServer);
    store::Session server;
    EXPECT_FALSE(askForDatabaseAtFirstStart(screenContext(server), kContent));
}

// Enter on a focused button of the dialog presses it, as Space does; Enter in a field presses nothing, so that it
// never creates a database.
TEST_F(FirstStart, EnterOnAFocusedButtonPressesIt)
{
    struct Case {
        const char *focus;
        Qt::Key key;
        int result;   // the dialog's result afterwards; -1: still open
        bool created; // the database was created
    };
    const std::array<Case, 4> cases{{
        {"cmdCreate", Qt::Key_Return, QDialog::Accepted, true},
        {"cmdCreate", Qt::Key_Enter, QDialog::Accepted, true},
        {"cmdCancel", Qt::Key_Return, QDialog::Rejected, false},
        {"txtFile", Qt::Key_Return, -1, false},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        QFile::remove(looked);
        QSettings().remove(QStringLiteral("database"));
        frmFirstStart dialog(session, appBoxes(), looked, kContent);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *focus = child<QWidget>(&dialog, QLatin1String(c.focus));
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        if (c.result < 0) {
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.result);
        }
        EXPECT_EQ(QFile::exists(looked), c.created);
    }
}

namespace {

// Makes `path` read-only for this program while it lives: by its permissions for an ordinary user, and for the
// administrator, whom permissions do not stop, by a read-only bind mount in a mount namespace of this thread.
class ReadOnly {
public:
    explicit ReadOnly(const QString &path) : m_path(QFile::encodeName(path))
    {
        if (geteuid() != 0) {
            m_permissions = QFile::permissions(path);
            m_set = QFile::setPermissions(path, QFileInfo(path).isDir() ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                                        : QFileDevice::ReadOwner);
            return;
        }
        static const bool ownNamespace =
            unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_mounted = ownNamespace && mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_set =
            m_mounted && mount(nullptr, m_path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnly()
    {
        if (m_mounted)
            umount2(m_path.constData(), MNT_DETACH);
        else if (m_set)
            QFile::setPermissions(QFile::decodeName(m_path), m_permissions);
    }
    bool set() const { return m_set; }

private:
    QByteArray m_path;
    QFileDevice::Permissions m_permissions;
    bool m_mounted = false;
    bool m_set = false;
};

} // namespace

// A database file that cannot be written is said at the choice, not at the first result that cannot be stored: the
// user opens it read-only or chooses another.
TEST_F(FirstStart, AFileThatCannotBeWrittenIsSaidAtTheChoice)
{
    struct Case {
        const char *what;
        bool folder; // the folder read-only, else the file
        QMessageBox::StandardButton answer;
    };
    const std::array<Case, 4> cases{{
        {"read-only file, choose another", false, QMessageBox::Cancel},
        {"read-only file, open read-only", false, QMessageBox::Open},
        {"read-only folder, choose another", true, QMessageBox::Cancel},
        {"read-only folder, open read-only", true, QMessageBox::Open},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QSettings().remove(QStringLiteral("database"));
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("Класс 5А.mdb"));
        ASSERT_TRUE(content::buildDatabase(kContent, file).isEmpty());
        ReadOnly readOnly(c.folder ? elsewhere.path() : file);
        ASSERT_TRUE(readOnly.set());
        frmFirstStart dialog(session, appBoxes(), looked, kContent);
        typeText(child<QLineEdit>(&dialog, QStringLiteral("txtFile")), file);
        expectBox(BoxText::containing(QStringLiteral("только для чтения")), c.answer);
        click(&dialog, "cmdOpen");
        expectAnnouncedBoxesShown();
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        const Msg::Shown &box = appBoxes().shown().back();
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QMessageBox::Open | QMessageBox::Cancel);
        EXPECT_EQ(box.defaultButton, QMessageBox::Cancel);
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("Результаты тестов и анкет в эту базу данных записать не удастся. "
                                                     "Открыть её только для чтения или выбрать другую?")))
            << box.text.toStdString();
        const bool opened = c.answer == QMessageBox::Open;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, opened);
        EXPECT_EQ(remembered(), opened ? file : QString());
        appBoxes().clearShown();
    }
    // A file that can be written is taken without a word.
    QTemporaryDir writable;
    const QString file = writable.filePath(QStringLiteral("Класс 5Б.mdb"));
    ASSERT_TRUE(content::buildDatabase(kContent, file).isEmpty());
    EXPECT_FALSE(firststart::unwritable(file).has_value());
}

// A database remembered without its folder, found where the desktop start works, is remembered with its whole path
// from then on; anything else stays as it is.
TEST_F(FirstStart, ADatabaseNamedWithoutItsFolderIsRememberedWhole)
{
    ASSERT_TRUE(content::buildDatabase(kContent, dir.file(QStringLiteral("BDPsy.mdb"))).isEmpty());
    struct Case {
        QString stored;
        QString after;
    };
    const std::array<Case, 4> cases{{
        {QStringLiteral("BDPsy.mdb"), dir.file(QStringLiteral("BDPsy.mdb"))},
        {QStringLiteral("нет такой.mdb"), QStringLiteral("нет такой.mdb")},
        {kSilentServer, kSilentServer},
        {dir.file(QStringLiteral("BDPsy.mdb")), dir.file(QStringLiteral("BDPsy.mdb"))},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QSettings().setValue(QStringLiteral("database/location"), c.stored);
        store::Session start;
        start.loadDbSettings();
        EXPECT_EQ(firststart::rememberWholePath(start), c.after != c.stored);
        EXPECT_EQ(remembered(), c.after);
        EXPECT_EQ(start.DbLocation, c.after);
    }
}
