// The window «Класс»: opened from the main menu, it starts a class session on the program's database, shows its
// address and QR code, follows a pupil who joins from a browser, prints the slips and ends the session.
#include "testing/EvrimoDb.h"

#include "app/frmTitM.h"
#include "classroom/frmClass.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class ClassWindow : public GuiTest {};

struct Reply {
    int status = 0;
    QByteArray body;
};

// A request as the pupil's page sends it, over a plain socket to the loopback: the page's header, its origin, JSON.
Reply post(quint16 port, const char *path, const QByteArray &json)
{
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return reply;
    }
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    const QByteArray request =
        "POST " + QByteArray(path) + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
        "\r\nX-Evrimo: 1\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size()) +
        "\r\nConnection: close\r\n\r\n" + json;
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    QByteArray all;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        all.append(buf, n);
    ::close(fd);
    const qsizetype lineEnd = all.indexOf("\r\n");
    const QList<QByteArray> statusLine = all.left(lineEnd).split(' ');
    reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    const qsizetype bodyAt = all.indexOf("\r\n\r\n");
    reply.body = bodyAt < 0 ? QByteArray() : all.mid(bodyAt + 4);
    return reply;
}

QByteArray codeJson(const QString &code)
{
    return "{\"code\":\"" + code.toUtf8() + "\"}";
}

// A catalogue of one test the class takes and two stored pupils; the window open through the main menu.
struct ClassFixture {
    ClassFixture()
    {
        db.addTest(4, QStringLiteral("Тест Айзенка"), 57, 2);
        db.addSubject(QStringLiteral("Сёмина"), QStringLiteral("Ольга"), QStringLiteral("Игоревна"));
        db.addSubject(QStringLiteral("Ткачёв"), QStringLiteral("Денис"), QStringLiteral("Олегович"));
        main = std::make_unique<frmTitM>(screenContext(db.session));
        db.flow.attach(*main);
        child<QAction>(main.get(), QStringLiteral("mnuClass"))->trigger();
        window = appScreens().find<frmClass>();
        EXPECT_NE(window, nullptr) << "«Класс» opened no window";
    }

    // The window goes with its session, whatever the test left running.
    ~ClassFixture() { delete window.data(); }
    ClassFixture(const ClassFixture &) = delete;
    ClassFixture &operator=(const ClassFixture &) = delete;

    // The test and, for personal codes, the pupils `pupils` (rows of the list) checked; loopback, any free port.
    void setUp(bool personal, std::initializer_list<int> pupils)
    {
        child<QListWidget>(window, QStringLiteral("lstTests"))->item(0)->setCheckState(Qt::Checked);
        child<QLineEdit>(window, QStringLiteral("txtGroup"))->setText(QStringLiteral("7 «Б»"));
        click(child<QRadioButton>(window, personal ? QStringLiteral("optPersonal") : QStringLiteral("optSessionCode")));
        auto *list = child<QListView>(window, QStringLiteral("lstSubjects"));
        for (int row : pupils)
            list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        child<QLineEdit>(window, QStringLiteral("txtListen"))->setText(QStringLiteral("127.0.0.1"));
        child<QSpinBox>(window, QStringLiteral("spnPort"))->setValue(0);
    }

    QTableWidget *table() const { return child<QTableWidget>(window, QStringLiteral("tblPupils")); }
    QString cell(int row, int column) const
    {
        auto *item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    quint16 port() const { return window->classSession() ? window->classSession()->port() : 0; }

    EvrimoDb db;
    std::unique_ptr<frmTitM> main;
    QPointer<frmClass> window;
};

} // namespace

// Personal codes: the window lists the chosen pupils, a join from the loopback shows in the table, and once the
// session is ended the codes no longer work.
TEST_F(ClassWindow, StartsShowsAJoinAndEndingStopsTheCodes)
{
    ClassFixture f;
    ASSERT_NE(f.window, nullptr);
    // The second menu click brings the same window forward.
    child<QAction>(f.main.get(), QStringLiteral("mnuClass"))->trigger();
    EXPECT_EQ(appScreens().find<frmClass>(), f.window);
    EXPECT_EQ(child<QListWidget>(f.window, QStringLiteral("lstTests"))->item(0)->text(),
              QStringLiteral("Тест Айзенка"));
    EXPECT_EQ(child<QListView>(f.window, QStringLiteral("lstSubjects"))->model()->rowCount(), 2);

    f.setUp(true, {1});
    click(f.window, "cmdStart");
    ASSERT_TRUE(f.window->running()) << (appBoxes().shown().empty() ? ""
                                                                    : appBoxes().shown().back().text.toStdString());
    const QString address = child<QLineEdit>(f.window, QStringLiteral("txtAddress"))->text();
    EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:%1/").arg(f.port()));
    auto *qr = child<QLabel>(f.window, QStringLiteral("lblQr"));
    EXPECT_FALSE(qr->pixmap().isNull()) << "no QR code shown";
    EXPECT_EQ(qr->accessibleDescription(), address);
    EXPECT_FALSE(child<QWidget>(f.window, QStringLiteral("fraSetup"))->isEnabled());

    ASSERT_EQ(f.table()->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("Ткачёв Денис Олегович"));
    EXPECT_EQ(f.cell(0, 4), QStringLiteral("Не подключился"));
    const QString code = f.cell(0, 1);
    EXPECT_FALSE(code.isEmpty());

    const Reply joined = post(f.port(), "/api/join", codeJson(code));
    EXPECT_EQ(joined.status, 200) << joined.body.toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(f.cell(0, 4), QStringLiteral("Подключился"), 10000);
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("Тест Айзенка"));
    EXPECT_EQ(f.cell(0, 3), QStringLiteral("0 из 57"));

    const Reply wrong = post(f.port(), "/api/join", codeJson(QStringLiteral("1111-2222-3333-4444-5555")));
    EXPECT_EQ(wrong.status, 403);

    expectBox(BoxText::startingWith(QStringLiteral("Завершить сеанс?")), QMessageBox::Ok);
    click(f.window, "cmdEnd");
    EXPECT_FALSE(f.window->running());
    EXPECT_EQ(child<QLabel>(f.window, QStringLiteral("lblEndsAt"))->text(),
              QStringLiteral("Сеанс завершён: коды больше не действуют."));
    EXPECT_TRUE(child<QWidget>(f.window, QStringLiteral("fraSetup"))->isEnabled()) << "no way to a new session";
    const Reply after = post(f.port(), "/api/join", codeJson(code));
    EXPECT_NE(after.status, 200) << "the code still works after the end: " << after.body.toStdString();
}

// One session code: it is shown in the window, a pupil who types it is asked to register; «Продлить» moves the end.
TEST_F(ClassWindow, OneSessionCodeIsShownAndExtendMovesTheEnd)
{
    ClassFixture f;
    ASSERT_NE(f.window, nullptr);
    f.setUp(false, {});
    click(f.window, "cmdStart");
    ASSERT_TRUE(f.window->running());
    const QString shown = child<QLabel>(f.window, QStringLiteral("lblCode"))->text();
    ASSERT_TRUE(shown.startsWith(QStringLiteral("Код сеанса: "))) << shown.toStdString();
    const QString code = shown.mid(QStringLiteral("Код сеанса: ").size());
    EXPECT_EQ(code, f.window->classSession()->sessionCode());
    EXPECT_FALSE(child<QPushButton>(f.window, QStringLiteral("cmdPrint"))->isEnabled());

    const Reply joined = post(f.port(), "/api/join", codeJson(code));
    EXPECT_EQ(joined.status, 200);
    EXPECT_TRUE(joined.body.contains("\"register\":true")) << joined.body.toStdString();

    const QDateTime before = f.window->classSession()->endsAt();
    click(f.window, "cmdExtend");
    EXPECT_EQ(before.secsTo(f.window->classSession()->endsAt()), frmClass::kExtendMinutes * 60);

    // Closing the window asks first; the answer Cancel keeps the session, OK ends it with the window.
    const quint16 port = f.port();
    expectBox(BoxText::startingWith(QStringLiteral("Идёт классный сеанс.")), QMessageBox::Cancel);
    click(f.window, "cmdClose");
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_TRUE(f.window->running());
    expectBox(BoxText::startingWith(QStringLiteral("Идёт классный сеанс.")), QMessageBox::Ok);
    click(f.window, "cmdClose");
    EXPECT_TRUE(f.window.isNull() || !f.window->isVisible());
    const Reply after = post(port, "/api/join", codeJson(code));
    EXPECT_NE(after.status, 200) << "the code still works after the window closed: " << after.body.toStdString();
}

// The slips of the personal codes: on this computer without a printer they are saved as a PDF, which holds each
// pupil's name and code.
TEST_F(ClassWindow, SlipsHoldEachPupilsNameAndCode)
{
    ClassFixture f;
    ASSERT_NE(f.window, nullptr);
    f.setUp(true, {0, 1});
    click(f.window, "cmdStart");
    ASSERT_TRUE(f.window->running());
    ASSERT_EQ(f.table()->rowCount(), 2);
    expectBox(BoxText::startingWith(QStringLiteral("Принтер не найден. Карточки с кодами сохранены в файл:\n")));
    click(f.window, "cmdPrint");
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    const QString file = appBoxes().shown()[0].text.section(QLatin1Char('\n'), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(printed.contains(f.cell(row, 0))) << f.cell(row, 0).toStdString() << " not in\n"
                                                      << printed.toStdString();
        EXPECT_TRUE(printed.contains(f.cell(row, 1))) << f.cell(row, 1).toStdString();
    }
    EXPECT_TRUE(printed.contains(QStringLiteral("7 «Б»")));
    EXPECT_TRUE(printed.contains(f.window->classSession()->address()));
    QFile::remove(file);
}

// A session without a test, or with personal codes for nobody, does not start, and says why.
TEST_F(ClassWindow, AnIncompleteChoiceDoesNotStart)
{
    const struct {
        const char *what;
        bool test;
        bool personal;
        const char *message;
    } cases[] = {
        {"no test", false, false, "Отметьте в списке хотя бы один тест."},
        {"no pupil", true, true, "Отметьте учеников, которым нужны личные коды, или выберите один код сеанса."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClassFixture f;
        ASSERT_NE(f.window, nullptr);
        f.setUp(c.personal, {});
        if (!c.test)
            child<QListWidget>(f.window, QStringLiteral("lstTests"))->item(0)->setCheckState(Qt::Unchecked);
        expectBox(QString::fromUtf8(c.message));
        click(f.window, "cmdStart");
        EXPECT_FALSE(f.window->running());
        EXPECT_EQ(f.window->classSession(), nullptr);
        f.window->close();
    }
}

// A screen reader names every field by its caption, and the caption's underlined letter takes the keyboard to it.
TEST_F(ClassWindow, EveryFieldHasItsCaption)
{
    ClassFixture f;
    ASSERT_NE(f.window, nullptr);
    const struct {
        const char *field;
        const char *caption;
    } cases[] = {
        {"lstTests", "&Тесты (отмеченные, по порядку):"},
        {"txtGroup", "&Класс или группа:"},
        {"txtFind", "Найти у&ченика:"},
        {"lstSubjects", "Ученики для &личных кодов:"},
        {"txtListen", "&Адрес сервера:"},
        {"spnPort", "&Порт:"},
        {"txtAddress", "Адрес страницы для учеников:"},
        {"tblPupils", "&Ученики в сеансе:"},
    };
    const auto labels = f.window->findChildren<QLabel *>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        QWidget *field = child<QWidget>(f.window, QLatin1String(c.field));
        QString found;
        for (QLabel *l : labels)
            if (l->buddy() == field)
                found = l->text();
        EXPECT_EQ(found, QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(child<QLabel>(f.window, QStringLiteral("lblQr"))->accessibleName(), QStringLiteral("QR-код адреса"));
}
