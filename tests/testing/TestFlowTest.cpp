// Walks from a registered subject through test selection and the test screen to the stored result, with the real
// windows: answering by clicks and keys, the repeat question, leaving early, a run outliving its subject, a catalogue
// row that does not fit its test, and a result that cannot be saved at once.
#include "EvrimoDb.h"
#include "GuiTestSupport.h"

#include "app/frmTitM.h"
#include "testing/ClickLabel.h"

#include "ui/Waiting.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

class TestFlow : public GuiTest {};

// The tests whose body stores or reads results run on a file and on the test run's PostgreSQL server.
class TestFlowOnBoth : public GuiTest, public ::testing::WithParamInterface<Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, TestFlowOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

const QString kKeirsey = QStringLiteral("Тест Кейрси");
const QString kKeptOnThisComputer = QStringLiteral(
    "Результат теста сохранён на этом компьютере и будет записан в базу данных при следующем подключении к ней.");
const QString kRepeatKeirsey = QStringLiteral("Тест Кейрси Вами уже пройден! Повторить?");
const QString kRetry = QStringLiteral("Результат теста не сохранён. Повторить сохранение результата?");
const QString kBusy = QStringLiteral("База данных занята другой программой");
const QString kSavedToFile = QStringLiteral("Принтер не найден. Портрет сохранён в файл:\n");
const QString kStoredFromJournal =
    QStringLiteral("В базу данных записаны результаты тестов, сохранённые ранее на этом компьютере: 1.");

// Opens registration and types a new subject in; nothing is registered yet.
frmRegPerson *typeNewSubject(const QString &famil)
{
    auto *reg = EvrimoDb::current().flow.show<frmRegPerson>();
    click(child<QPushButton>(reg, QStringLiteral("cmdAdd")));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), famil);
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Анна"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Сергеевна"));
    return reg;
}

// Registers a new subject through the registration screen; test selection is then open.
qint32 registerSubject(const QString &famil)
{
    auto *reg = typeNewSubject(famil);
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr) << "test selection did not open";
    return appState().KoD;
}

// Chooses a stored subject through the registration screen.
void chooseSubject(const QString &line)
{
    auto *reg = EvrimoDb::current().flow.show<frmRegPerson>();
    click(child<QPushButton>(reg, QStringLiteral("cmdFind")));
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    cbo->setCurrentIndex(cbo->findText(line));
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
}

frmPsy *chooseTest(int listRow)
{
    auto *vyb = appScreens().find<frmVybTst>();
    EXPECT_NE(vyb, nullptr);
    if (!vyb)
        return nullptr;
    child<QListWidget>(vyb, QStringLiteral("List1"))->setCurrentRow(listRow);
    click(child<QPushButton>(vyb, QStringLiteral("cmdNext")));
    return appScreens().find<frmPsy>();
}

QString counter(frmPsy *psy)
{
    return child<QLineEdit>(psy, QStringLiteral("txtTName"))->text();
}

QString result(frmPsy *psy)
{
    return child<QTextEdit>(psy, QStringLiteral("txtSent"))->toPlainText();
}

ClickLabel *label(frmPsy *psy, int k)
{
    return child<ClickLabel>(psy, QStringLiteral("lblotv_%1").arg(k));
}

void answerByClick(frmPsy *psy, int k)
{
    click(label(psy, k));
}

void answerByKey(frmPsy *psy, int k)
{
    pressKey(psy, static_cast<char>('0' + k));
}

// Answers for the Keirsey example: pole counts E 7, I 3, S 8, N 12, T 10, F 10, J 13, P 7.
int keirseyAnswer(int item)
{
    constexpr std::array<int, 7> kOnesPerColumn{7, 4, 4, 5, 5, 7, 6};
    const int column = (item - 1) % 7;
    const int occurrence = (item - 1) / 7;
    return occurrence < kOnesPerColumn[static_cast<size_t>(column)] ? 1 : 2;
}

const QString kKeirseyFormula = QStringLiteral("Ваша пси-формула:   E =  .4  N =  .2  T =  0  J =  .3");

void expectKeirseyExample(const ScoreSet &s)
{
    const std::array<std::pair<Sc, double>, 8> expected{{{Sc::KeE, 0.4},
                                                         {Sc::KeI, 0},
                                                         {Sc::KeS, 0},
                                                         {Sc::KeN, 0.2},
                                                         {Sc::KeT, 0},
                                                         {Sc::KeF, 0},
                                                         {Sc::KeJ, 0.3},
                                                         {Sc::KeP, 0}}};
    for (const auto &[id, v] : expected)
        EXPECT_DOUBLE_EQ(s.d(id), v) << scoreColumn(id).name;
}

// Answers questions of the Keirsey example, up to `byClick` by mouse and the rest by digit keys.
void answerKeirsey(frmPsy *psy, int from, int to, int byClick)
{
    for (int i = from; i <= to; ++i) {
        if (i <= byClick)
            answerByClick(psy, keirseyAnswer(i));
        else if (i % 5 == 0) // now and then from the numeric keypad
            pressKey(psy, static_cast<Qt::Key>(Qt::Key_0 + keirseyAnswer(i)), Qt::KeypadModifier);
        else
            answerByKey(psy, keirseyAnswer(i));
    }
}

// A catalogue with the Keirsey test first and a survey that no scoring knows.
void standardCatalogue(EvrimoDb &db)
{
    db.addTest(1, kKeirsey, 70, 2);
    db.addTest(13, QStringLiteral("Опрос"), 2, 3);
}

// A pupil on a server of the test's own (which the test may stop), with the standard catalogue and the main window:
// registered as `famil` and at the last question of the Keirsey test. `psy` is null when a step failed.
struct AtTheLastKeirseyAnswer {
    explicit AtTheLastKeirseyAnswer(const QString &famil) : db(Backend::Server, own.server())
    {
        EXPECT_TRUE(own.server()) << own.error().toStdString();
        standardCatalogue(db);
        main = std::make_unique<frmTitM>(screenContext(db.session));
        kod = registerSubject(famil);
        psy = chooseTest(0);
        if (psy)
            answerKeirsey(psy, 1, 69, 0);
    }
    OwnPgServer own{false};
    EvrimoDb db;
    std::unique_ptr<frmTitM> main;
    qint32 kod = 0;
    frmPsy *psy = nullptr;
};

// How a wait for the stopped server ends: by the user's «Отмена», or by the server running again.
enum class WaitEnd { Cancel, Resume };

// What was seen while the server was stopped.
struct StoppedServerWait {
    bool dialogSeen = false; // the progress dialog was up 2.5 s into the wait
    bool painted = false;    // `watched` painted 1.5 s into the wait
    qint64 ms = 0;           // how long the action took
};

// Stops the server (SIGSTOP: it neither answers nor refuses) unless `alreadyStopping` (the action stops it itself),
// runs `action`, and 2.5 s into it cancels the progress dialog or lets the server run again. Without a wait on a
// thread of its own nothing runs until the server does, which happens after 30 s. The server runs again afterwards.
StoppedServerWait whileTheServerIsStopped(OwnPgServer &own, QWidget *watched, WaitEnd end,
                                          const std::function<void()> &action, bool alreadyStopping = false)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return QObject::eventFilter(o, e);
        }
    } counter;
    watched->installEventFilter(&counter);
    const QPointer<QWidget> alive(watched);
    StoppedServerWait seen;
    int paintsBefore = -1;
    QObject timers; // the steps below never run once this call has returned
    QTimer::singleShot(1500, &timers, [&] {
        paintsBefore = counter.paints;
        if (alive)
            alive->update();
    });
    QTimer::singleShot(2500, &timers, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == waiting::kDialogName && w->isVisible())
                seen.dialogSeen = true;
        if (end == WaitEnd::Resume) {
            own.signalAll(SIGCONT);
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == waiting::kDialogName && w->isVisible())
                if (auto *cancel = w->findChild<QPushButton *>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
    });
    std::atomic<bool> ended{false};
    std::thread watchdog([&own, &ended] {
        for (int i = 0; i < 300 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        own.signalAll(SIGCONT);
    });
    if (!alreadyStopping) {
        EXPECT_TRUE(own.signalAll(SIGSTOP));
    }
    QElapsedTimer waited;
    waited.start();
    action();
    seen.ms = waited.elapsed();
    ended = true;
    watchdog.join();
    if (alive) // a screen left by the action is gone
        alive->removeEventFilter(&counter);
    seen.painted = paintsBefore >= 0 && counter.paints > paintsBefore;
    EXPECT_TRUE(own.signalAll(SIGCONT));
    return seen;
}
} // namespace

TEST_P(TestFlowOnBoth, NewSubjectAnswersKeirseyByClicksAndKeys)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Смирнова"));
    ASSERT_GT(kod, 0);

    auto *vyb = appScreens().find<frmVybTst>();
    auto *list = child<QListWidget>(vyb, QStringLiteral("List1"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(" 1  Тест Кейрси"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral(" 13  Опрос"));
    EXPECT_EQ(list->currentRow(), 0);

    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    EXPECT_TRUE(appBoxes().shown().empty()) << "a new subject is never asked to repeat";
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   1/ 70"));
    EXPECT_EQ(result(psy), QStringLiteral("Вопрос 1 теста 1"));
    EXPECT_EQ(label(psy, 1)->text(), QStringLiteral("Ответ 1 на вопрос 1"));
    EXPECT_TRUE(label(psy, 2)->isVisible());
    for (int k = 3; k <= 7; ++k)
        EXPECT_FALSE(label(psy, k)->isVisible()) << k;

    answerKeirsey(psy, 1, 35, 35);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   36/ 70"));
    EXPECT_EQ(result(psy), QStringLiteral("Вопрос 36 теста 1"));
    EXPECT_EQ(child<QProgressBar>(psy, QStringLiteral("prgAnswered"))->value(), 35);

    // Keys of hidden labels and stray keys neither answer nor end the test.
    for (int key : {int(Qt::Key_3), int(Qt::Key_7), int(Qt::Key_Escape), int(Qt::Key_Space), int(Qt::Key_Return),
                    int(Qt::Key_Enter), int(Qt::Key_Q)})
        pressKey(psy, static_cast<Qt::Key>(key));
    EXPECT_EQ(appScreens().find<frmPsy>(), psy);
    EXPECT_TRUE(psy->inProgress());
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   36/ 70"));

    answerKeirsey(psy, 36, 70, 0);
    EXPECT_FALSE(psy->inProgress());
    EXPECT_EQ(result(psy), kKeirseyFormula);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   70/ 70"));
    for (int k = 1; k <= 7; ++k)
        EXPECT_FALSE(label(psy, k)->isVisible()) << k;
    EXPECT_TRUE(child<QPushButton>(psy, QStringLiteral("cmdExit"))->isVisible());

    expectKeirseyExample(db.stored(kod));
    expectKeirseyExample(appState().scores);
    EXPECT_TRUE(appBoxes().shown().empty());

    // A further key after the result changes nothing.
    answerByKey(psy, 1);
    EXPECT_EQ(result(psy), kKeirseyFormula);

    // The same subject chosen again has the eight values back.
    click(child<QPushButton>(psy, QStringLiteral("cmdExit")));
    closeAllScreens();
    appState() = MdlPsy{};
    db.session.loadDbSettings();
    chooseSubject(QStringLiteral("Смирнова Анна Сергеевна"));
    EXPECT_EQ(appState().KoD, kod);
    EXPECT_EQ(appState().scores, db.stored(kod));
    expectKeirseyExample(appState().scores);
}

TEST_P(TestFlowOnBoth, RepeatQuestionCancelChangesNothingAndOkRunsAfresh)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = db.addSubject(QStringLiteral("Орлов"));
    ASSERT_TRUE(
        store::saveTestScores(db.conn, kod, {{Sc::KeE, Score::ofDouble(0.6)}, {Sc::KeN, Score::ofDouble(0.1)}}).ok());
    chooseSubject(QStringLiteral("Орлов Иван Петрович"));
    const ScoreSet before = appState().scores;

    expectBox(kRepeatKeirsey, QMessageBox::Cancel);
    EXPECT_EQ(chooseTest(0), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    const Msg::Shown &asked = appBoxes().shown().front();
    EXPECT_EQ(asked.text, kRepeatKeirsey);
    EXPECT_EQ(asked.title, QStringLiteral("Психологическое тестирование"));
    EXPECT_EQ(asked.icon, QMessageBox::NoIcon);
    EXPECT_EQ(asked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appState().scores, before);
    EXPECT_EQ(db.stored(kod), before);

    // OK, then leaving before the last answer: nothing is stored and memory holds the stored result again.
    appBoxes().clearShown();
    expectBox(kRepeatKeirsey, QMessageBox::Ok);
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_FALSE(appState().scores.isTaken(Tst::Keirsey));
    answerKeirsey(psy, 1, 5, 5);
    expectBox(QStringLiteral("Прервать тест? Ответы не будут сохранены."), QMessageBox::Yes);
    click(child<QPushButton>(psy, QStringLiteral("cmdExit")));
    EXPECT_EQ(db.stored(kod), before);
    EXPECT_EQ(appState().scores, before);

    appBoxes().clearShown();
    expectBox(kRepeatKeirsey, QMessageBox::Ok);
    psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_FALSE(appState().scores.isTaken(Tst::Keirsey));
    EXPECT_DOUBLE_EQ(db.stored(kod).d(Sc::KeE), 0.6) << "nothing is stored before the run ends";

    answerKeirsey(psy, 1, 70, 10);
    EXPECT_EQ(result(psy), kKeirseyFormula);
    expectKeirseyExample(db.stored(kod));
    expectKeirseyExample(appState().scores);
}

TEST_F(TestFlow, DoubleClickAndEnterInTheListChooseTheTest)
{
    EvrimoDb db;
    standardCatalogue(db);
    registerSubject(QStringLiteral("Котов"));
    auto *list = child<QListWidget>(appScreens().find<frmVybTst>(), QStringLiteral("List1"));
    const QPoint line = list->visualItemRect(list->item(1)).center();
    click(list->viewport(), line); // a double-click begins with a press
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
    deleteClosedScreens();
    auto *psy = appScreens().find<frmPsy>();
    ASSERT_NE(psy, nullptr);
    EXPECT_EQ(counter(psy), QStringLiteral("Опрос   1/ 2"));
    click(child<QPushButton>(psy, QStringLiteral("cmdExit")));

    list = child<QListWidget>(appScreens().find<frmVybTst>(), QStringLiteral("List1"));
    list->setCurrentRow(0);
    pressKey(list, Qt::Key_Return);
    psy = appScreens().find<frmPsy>();
    ASSERT_NE(psy, nullptr);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   1/ 70"));
}

TEST_P(TestFlowOnBoth, LeavingInTheMiddleStoresNothing)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Белов"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    answerKeirsey(psy, 1, 69, 69);
    expectBox(QStringLiteral("Прервать тест? Ответы не будут сохранены."), QMessageBox::Yes);
    click(child<QPushButton>(psy, QStringLiteral("cmdExit")));
    deleteClosedScreens();
    appBoxes().clearShown();

    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
    auto *vyb = appScreens().find<frmVybTst>();
    ASSERT_NE(vyb, nullptr);
    EXPECT_EQ(child<QListWidget>(vyb, QStringLiteral("List1"))->count(), 2) << "the catalogue is loaded afresh";
    EXPECT_EQ(db.stored(kod), db.asStored(ScoreSet{}));
    EXPECT_EQ(db.asStored(appState().scores), db.asStored(ScoreSet{}));
    EXPECT_TRUE(appBoxes().shown().empty());
}

TEST_P(TestFlowOnBoth, RunInterruptedByAnotherSubjectStoresIntoItsOwnRow)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 first = registerSubject(QStringLiteral("Первова"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    answerKeirsey(psy, 1, 69, 0);

    // Meanwhile the main menu leads to registration and another subject is established.
    const qint32 second = registerSubject(QStringLiteral("Вторых"));
    ASSERT_NE(first, second);
    EXPECT_EQ(appScreens().find<frmPsy>(), psy);

    // Test selection does not throw the open run away.
    expectBox(QStringLiteral("Тест уже идёт. Ответьте на все вопросы или выйдите из него кнопкой «Выход»."));
    EXPECT_EQ(chooseTest(0), psy);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(psy->inProgress());

    answerByKey(psy, keirseyAnswer(70));
    EXPECT_EQ(result(psy), kKeirseyFormula);
    expectKeirseyExample(db.stored(first));
    EXPECT_EQ(db.stored(second), db.asStored(ScoreSet{})) << "the second subject's row stays as it was";
    EXPECT_EQ(appState().KoD, second);
    EXPECT_EQ(appState().scores, ScoreSet{}) << "the shared scores belong to the second subject";
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 2);
}

TEST_P(TestFlowOnBoth, TestOutsideTheTwelveRunsWithoutResult)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Данилов"));
    ASSERT_TRUE(store::saveTestScores(db.conn, kod, {{Sc::KeE, Score::ofDouble(0.5)}}).ok());
    const ScoreSet before = db.stored(kod);
    frmPsy *psy = chooseTest(1);
    ASSERT_NE(psy, nullptr);
    EXPECT_TRUE(appBoxes().shown().empty());
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(label(psy, k)->isVisible()) << k;
    EXPECT_FALSE(label(psy, 4)->isVisible());
    answerByClick(psy, 3);
    answerByKey(psy, 2);
    EXPECT_FALSE(psy->inProgress());
    EXPECT_EQ(result(psy), QString());
    EXPECT_EQ(counter(psy), QStringLiteral("Опрос   2/ 2"));
    EXPECT_EQ(db.stored(kod), before);
}

TEST_P(TestFlowOnBoth, CatalogueRowThatDoesNotFitIsRefused)
{
    EvrimoDb db(GetParam());
    db.addTest(1, kKeirsey, 60, 2);
    const qint32 kod = registerSubject(QStringLiteral("Громов"));
    expectBox(QStringLiteral("Тест «Тест Кейрси» (номер 1) не может быть начат: в каталоге указано вопросов 60, а "
                             "нужно 70.\nКаталог тестов в базе данных не соответствует программе."));
    EXPECT_EQ(chooseTest(0), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text,
              QStringLiteral("Тест «Тест Кейрси» (номер 1) не может быть начат: в каталоге указано вопросов 60, а "
                             "нужно 70.\nКаталог тестов в базе данных не соответствует программе."));
    EXPECT_EQ(appBoxes().shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(appBoxes().shown().front().title, QStringLiteral("Эвримо"));
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(db.stored(kod), db.asStored(ScoreSet{}));
}

// A row outside the twelve with more questions than any test has is refused before anything is sized by it.
TEST_P(TestFlowOnBoth, OversizedCatalogueRowIsRefusedBeforeAnythingIsSized)
{
    EvrimoDb db(GetParam());
    db.exec(QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES (20, 'Опрос', 5000, 2)"));
    registerSubject(QStringLiteral("Громов"));
    expectBox(QStringLiteral("Тест «Опрос» (номер 20) не может быть начат: в каталоге указано вопросов 5000, а можно "
                             "от 1 до 1000.\nКаталог тестов в базе данных не соответствует программе."));
    EXPECT_EQ(chooseTest(0), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown().front().text,
              QStringLiteral("Тест «Опрос» (номер 20) не может быть начат: в каталоге указано вопросов 5000, а можно "
                             "от 1 до 1000.\nКаталог тестов в базе данных не соответствует программе."));
    EXPECT_EQ(appState().arrays.questions(), 0);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
}

TEST_P(TestFlowOnBoth, EmptyCatalogueStartsNothing)
{
    EvrimoDb db(GetParam());
    registerSubject(QStringLiteral("Пустов"));
    auto *vyb = appScreens().find<frmVybTst>();
    ASSERT_NE(vyb, nullptr);
    EXPECT_EQ(child<QListWidget>(vyb, QStringLiteral("List1"))->count(), 0);
    click(child<QPushButton>(vyb, QStringLiteral("cmdNext")));
    pressKey(child<QListWidget>(vyb, QStringLiteral("List1")), Qt::Key_Return);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
    EXPECT_EQ(appScreens().find<frmVybTst>(), vyb);
    EXPECT_TRUE(appBoxes().shown().empty());
}

TEST_F(TestFlow, SelectionLabelsActAsButtons)
{
    EvrimoDb db;
    standardCatalogue(db);
    registerSubject(QStringLiteral("Линев"));
    auto *vyb = appScreens().find<frmVybTst>();
    struct Case {
        const char *name;
        const char *text;
        bool centred;
    };
    for (const Case &c : {Case{"Label1", " Печатать", true}, Case{"lblPsyPp", " Психологический портрет", false},
                          Case{"Label2", "Смотреть", true}}) {
        auto *l = child<ClickLabel>(vyb, QLatin1String(c.name));
        EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(l->frameShape(), QFrame::Box) << c.name;
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor) << c.name;
        EXPECT_EQ(bool(l->alignment() & Qt::AlignHCenter), c.centred) << c.name;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << c.name;
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Printing and the caption leave the screen as it is; without a printer the portrait becomes a PDF
    // file the user is told about.
    appBoxes().clearShown();
    const bool noPrinter = QPrinterInfo::defaultPrinter().isNull();
    if (noPrinter)
        expectBox(BoxText::startingWith(kSavedToFile));
    click(child<ClickLabel>(vyb, QStringLiteral("Label1")));
    click(child<ClickLabel>(vyb, QStringLiteral("lblPsyPp")));
    EXPECT_EQ(appScreens().find<frmVybTst>(), vyb);
    if (noPrinter) {
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        const QString text = appBoxes().shown().front().text;
        EXPECT_TRUE(text.startsWith(kSavedToFile)) << text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(text.section(QLatin1Char('\n'), 1)));
    }
    appBoxes().clearShown();

    // "Смотреть", pressed through the accessibility interface, leads to the portrait.
    QAccessible::queryAccessibleInterface(child<ClickLabel>(vyb, QStringLiteral("Label2")))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_NE(appScreens().find<frmPsyP>(), nullptr);
    deleteClosedScreens();
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
}

TEST_F(TestFlow, AnswerLabelsArePressableThroughAccessibility)
{
    EvrimoDb db;
    standardCatalogue(db);
    registerSubject(QStringLiteral("Зоркий"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label(psy, 2));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_EQ(psy->run()->arrays().answer(1), 2);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   2/ 70"));
}

// Declining to retry keeps the result on screen and in memory; nothing half-written reaches the database.
TEST_P(TestFlowOnBoth, UnsavedResultDeclined)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Сбоев"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    answerKeirsey(psy, 1, 69, 0);
    db.exec(QStringLiteral("DELETE FROM PsyP WHERE KoD = ?"), {kod});

    expectBox(BoxText::containing(QStringLiteral("нет строки результатов")), QMessageBox::Ok); // the error
    expectBox(kRetry, QMessageBox::Ok);
    expectBox(BoxText::containing(QStringLiteral("нет строки результатов")), QMessageBox::Ok); // the error again
    expectBox(kRetry, QMessageBox::Cancel);                                                    // give up
    expectBox(kKeptOnThisComputer);
    answerByKey(psy, keirseyAnswer(70));
    ASSERT_EQ(appBoxes().shown().size(), 5u);
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(appBoxes().shown()[0].text.contains(QStringLiteral("нет строки результатов")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_EQ(appBoxes().shown()[1].text,
              QStringLiteral("Результат теста не сохранён. Повторить сохранение результата?"));
    EXPECT_EQ(appBoxes().shown()[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(result(psy), kKeirseyFormula);
    expectKeirseyExample(appState().scores);
    EXPECT_EQ(appBoxes().shown()[4].text, kKeptOnThisComputer);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 0);
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_FALSE(psy->run()->saved());
    EXPECT_EQ(EvrimoDb::journalFiles().size(), 1);
}

// A real message box: the row comes back while the question is open, and the retry stores the result.
TEST_P(TestFlowOnBoth, UnsavedResultStoredOnRetry)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Повторов"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    answerKeirsey(psy, 1, 69, 0);
    db.exec(QStringLiteral("DELETE FROM PsyP WHERE KoD = ?"), {kod});

    // Answers each box as it comes up: OK to the error, and OK to the retry once the row is back.
    int boxes = 0;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxes;
        if (box->text().startsWith(QStringLiteral("Результат теста не сохранён"))) {
            EXPECT_TRUE(store::ensureScoresRow(db.conn, kod).ok());
        }
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start();
    appBoxes().setAnswering(false);
    answerByKey(psy, keirseyAnswer(70));
    appBoxes().setAnswering(true);
    answerer.stop();

    EXPECT_EQ(boxes, 2);
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    expectKeirseyExample(db.stored(kod));
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_TRUE(psy->run()->saved());
}

// File only: the database file itself is removed.
TEST_F(TestFlow, MissingDatabaseLeavesAnEmptyCatalogue)
{
    EvrimoDb db;
    db.conn.reset();
    ASSERT_TRUE(QFile::remove(db.dir.file(QStringLiteral("BDPsy.mdb"))));
    expectBox(BoxText::startingWith(QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!")));
    auto *vyb = db.flow.show<frmVybTst>();
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown().front().text.startsWith(QStringLiteral("Проверьте наличие базы данных BDPsy.mdb!")));
    EXPECT_EQ(child<QListWidget>(vyb, QStringLiteral("List1"))->count(), 0);
    click(child<QPushButton>(vyb, QStringLiteral("cmdNext")));
    EXPECT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
    EXPECT_EQ(appScreens().find<frmVybTst>(), vyb);
}

// Another program holds the database: the store waits a while, then the one message says so.
// File only: the lock is SQLite's BEGIN EXCLUSIVE on the file.
TEST_F(TestFlow, LockedDatabaseKeepsTheResultOnScreen)
{
    EvrimoDb db;
    standardCatalogue(db);
    const qint32 kod = registerSubject(QStringLiteral("Занятов"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    answerKeirsey(psy, 1, 69, 0);
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    expectBox(BoxText::startingWith(kBusy), QMessageBox::Ok);
    expectBox(kRetry, QMessageBox::Cancel);
    expectBox(kKeptOnThisComputer);
    answerByKey(psy, keirseyAnswer(70));
    db.exec(QStringLiteral("ROLLBACK"));

    ASSERT_EQ(appBoxes().shown().size(), 3u);
    EXPECT_TRUE(appBoxes().shown()[0].text.startsWith(QStringLiteral("База данных занята другой программой")))
        << appBoxes().shown()[0].text.toStdString();
    EXPECT_EQ(appBoxes().shown()[2].text, kKeptOnThisComputer);
    EXPECT_EQ(result(psy), kKeirseyFormula);
    EXPECT_EQ(db.stored(kod), ScoreSet{});
    expectKeirseyExample(appState().scores);
}

// The database is locked at the last answer and the user declines to retry: the result is kept on this computer,
// and stored, with one message, when a screen next opens the database or the program starts again.
// File only: the lock is SQLite's BEGIN EXCLUSIVE on the file.
TEST_F(TestFlow, ResultDeclinedUnderALockIsStoredAtTheNextConnection)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "the program starts again" : "a screen opens");
        EvrimoDb db;
        standardCatalogue(db);
        auto main = std::make_unique<frmTitM>(screenContext(db.session));
        const qint32 kod = registerSubject(QStringLiteral("Замков"));
        frmPsy *psy = chooseTest(0);
        ASSERT_NE(psy, nullptr);
        answerKeirsey(psy, 1, 69, 0);
        db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        expectBox(BoxText::startingWith(kBusy), QMessageBox::Ok);
        expectBox(kRetry, QMessageBox::Cancel);
        expectBox(kKeptOnThisComputer);
        answerByKey(psy, keirseyAnswer(70));
        ASSERT_EQ(appBoxes().shown().size(), 3u);
        EXPECT_EQ(appBoxes().shown()[1].text,
                  QStringLiteral("Результат теста не сохранён. Повторить сохранение результата?"));
        EXPECT_EQ(appBoxes().shown()[2].text, kKeptOnThisComputer);
        EXPECT_EQ(appBoxes().shown()[2].icon, QMessageBox::Information);
        EXPECT_EQ(EvrimoDb::journalFiles().size(), 1);
        expectKeirseyExample(appState().scores); // the screens show the kept result meanwhile
        db.exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(db.stored(kod), ScoreSet{});

        appBoxes().clearShown();
        expectBox(kStoredFromJournal);
        if (restart) {
            closeAllScreens();
            main.reset();
            appState() = MdlPsy{};
            main = std::make_unique<frmTitM>(screenContext(db.session));
        } else {
            click(child<QPushButton>(psy, QStringLiteral("cmdExit"))); // test selection opens the database
            EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
        }
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        EXPECT_EQ(appBoxes().shown()[0].text, kStoredFromJournal);
        expectKeirseyExample(db.stored(kod));
        EXPECT_TRUE(EvrimoDb::journalFiles().isEmpty());

        // Stored once: the next screen has nothing to say.
        appBoxes().clearShown();
        db.flow.show<frmRegPerson>();
        EXPECT_TRUE(appBoxes().shown().empty());
        closeAllScreens();
    }
}

// A repeat is confirmed, and the test screen cannot load because another program holds the database: memory does not
// keep the zeros of the repeat, so the portrait and the next choice see the result that stands. (A write lock alone
// does not stop the screen: with the row of results there, loading only reads.)
// File only: the locks are SQLite's own on the file.
TEST_F(TestFlow, RepeatWhoseTestScreenCannotLoadPutsTheValuesBack)
{
    struct Case {
        const char *lock;
        const char *what;
    };
    const std::array<Case, 1> cases{{
        {"BEGIN EXCLUSIVE", "nothing can be read: the values from before the repeat"},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EvrimoDb db;
        standardCatalogue(db);
        // The test has an instruction, so that the lock can come after the choice and before the test screen loads.
        db.exec(QStringLiteral("UPDATE PerPsyTst SET Instr = ? WHERE NumTst = 1"), {QStringLiteral("Инструкция.")});
        const qint32 kod = db.addSubject(QStringLiteral("Орлов"));
        ASSERT_TRUE(
            store::saveTestScores(db.conn, kod, {{Sc::KeE, Score::ofDouble(0.6)}, {Sc::KeN, Score::ofDouble(0.1)}})
                .ok());
        chooseSubject(QStringLiteral("Орлов Иван Петрович"));
        const ScoreSet before = appState().scores;
        ASSERT_TRUE(before.isTaken(Tst::Keirsey));

        // The repeat is confirmed; the lock is taken while the instruction is read, before "Начать".
        expectBox(kRepeatKeirsey, QMessageBox::Ok);
        EXPECT_EQ(chooseTest(0), nullptr);
        auto *instr = appScreens().find<frmInstr>();
        ASSERT_NE(instr, nullptr);
        db.exec(QString::fromLatin1(c.lock));
        expectBox(BoxText::startingWith(kBusy));
        click(child<QPushButton>(instr, QStringLiteral("cmdStart")));
        frmPsy *psy = appScreens().find<frmPsy>();

        ASSERT_NE(psy, nullptr);
        EXPECT_EQ(psy->run(), nullptr) << "the test screen loaded in spite of the lock";
        ASSERT_EQ(appBoxes().shown().size(), 2u);
        EXPECT_TRUE(appBoxes().shown()[1].text.startsWith(QStringLiteral("База данных занята другой программой")))
            << appBoxes().shown()[1].text.toStdString();
        EXPECT_EQ(appState().scores, before) << "memory kept the zeros of the repeat";
        db.exec(QStringLiteral("ROLLBACK"));

        click(child<QPushButton>(psy, QStringLiteral("cmdExit")));
        EXPECT_EQ(appState().scores, db.stored(kod));
        EXPECT_EQ(appState().scores, before);

        // The next choice asks again before repeating.
        appBoxes().clearShown();
        expectBox(kRepeatKeirsey, QMessageBox::Cancel);
        EXPECT_EQ(chooseTest(0), nullptr);
        ASSERT_EQ(appBoxes().shown().size(), 1u);
        EXPECT_EQ(appBoxes().shown()[0].text, kRepeatKeirsey);
    }
}

// The journal can be neither read nor written: the user is told once at start and once when a result cannot be kept,
// and the result still goes to the database.
TEST_P(TestFlowOnBoth, JournalThatCannotBeWrittenIsToldAndTheResultStillStored)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    const QString folder = app().journal.journal.directory();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    {
        QFile blocker(folder); // a plain file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    expectBox(BoxText::startingWith(QStringLiteral("Не удаётся прочитать журнал результатов тестов")));
    frmTitM main(screenContext(db.session));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_TRUE(appBoxes().shown()[0].text.startsWith(QStringLiteral("Не удаётся прочитать журнал результатов тестов")))
        << appBoxes().shown()[0].text.toStdString();
    const qint32 kod = registerSubject(QStringLiteral("Файлов"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    expectBox(BoxText::startingWith(QStringLiteral("Не удаётся создать журнал результатов тестов")));
    answerKeirsey(psy, 1, 70, 0);
    ASSERT_EQ(appBoxes().shown().size(), 2u) << appBoxes().shown().back().text.toStdString();
    for (const Msg::Shown &shown : appBoxes().shown()) {
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_TRUE(shown.text.contains(folder)) << shown.text.toStdString();
    }
    EXPECT_TRUE(appBoxes().shown()[1].text.startsWith(QStringLiteral("Не удаётся создать журнал результатов тестов")))
        << appBoxes().shown()[1].text.toStdString();
    expectKeirseyExample(db.stored(kod));
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_TRUE(psy->run()->saved());
}

namespace {

int pdfFiles(const EvrimoDb &db)
{
    return int(QDir(db.dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
}

} // namespace

TEST_P(TestFlowOnBoth, DoubleClickActsOnce)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    registerSubject(QStringLiteral("Двойнов"));
    if (QPrinterInfo::defaultPrinter().isNull()) { // a printer would put two portraits on paper
        expectBox(BoxText::startingWith(kSavedToFile));
        doubleClick(child<ClickLabel>(appScreens().find<frmVybTst>(), QStringLiteral("Label1")));
        EXPECT_EQ(appBoxes().shown().size(), 1u) << "one portrait saved and reported";
        EXPECT_EQ(pdfFiles(db), 1);
        // Space held on the focused label prints once too.
        auto *print = child<ClickLabel>(appScreens().find<frmVybTst>(), QStringLiteral("Label1"));
        print->setFocus();
        expectBox(BoxText::startingWith(kSavedToFile));
        holdKey([print] { return print; }, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(appBoxes().shown().size(), 2u);
        EXPECT_EQ(pdfFiles(db), 2);
        appBoxes().clearShown();
    }

    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    doubleClick(label(psy, 2));
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_EQ(psy->run()->answered(), 1);
    EXPECT_EQ(psy->run()->arrays().answer(1), 2);
    EXPECT_EQ(psy->run()->arrays().answer(2), 0) << "the second question was answered unseen";
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   2/ 70"));
}

TEST_P(TestFlowOnBoth, HeldKeyAnswersOnce)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    registerSubject(QStringLiteral("Держин"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    holdKey([psy] { return psy; }, Qt::Key_2, QStringLiteral("2"));
    holdKey([psy] { return psy; }, Qt::Key_1, QStringLiteral("1"));
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_EQ(psy->run()->answered(), 2);
    EXPECT_EQ(psy->run()->arrays().answer(1), 2);
    EXPECT_EQ(psy->run()->arrays().answer(2), 1);
    EXPECT_EQ(counter(psy), QStringLiteral("Тест Кейрси   3/ 70"));
}

// Enter in the last field registers the subject; the same Enter held on does not go on into test selection.
TEST_P(TestFlowOnBoth, HeldEnterRegistersAndStops)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    auto *reg = typeNewSubject(QStringLiteral("Долгов"));
    child<QLineEdit>(reg, QStringLiteral("txtOtchest"))->setFocus();
    holdKey(keyboardFocus, Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 1);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr) << "the held Enter started a test";

    // A fresh Enter in the list starts the test, and holding it on answers nothing.
    holdKey(keyboardFocus, Qt::Key_Enter, QStringLiteral("\r"));
    auto *psy = appScreens().find<frmPsy>();
    ASSERT_NE(psy, nullptr);
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_EQ(psy->run()->answered(), 0);
}

// On X11 under load a held key's repeats come as plain releases and presses of the same time: they act no more than
// repeats marked as such. A key pressed twice by a quick finger still acts twice.
TEST_P(TestFlowOnBoth, HeldKeyOnABusyWindowSystemActsOnce)
{
    EvrimoDb db(GetParam());
    standardCatalogue(db);
    auto *reg = typeNewSubject(QStringLiteral("Занятов"));
    child<QPushButton>(reg, QStringLiteral("cmdNext"))->setFocus();

    // Enter held on "Дальше": the subject is registered and test selection stays.
    holdKeyUnpaired(keyboardFocus, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 1);
    ASSERT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr) << "the held Enter started a test";

    // Enter held in the list: the test starts and nothing is answered.
    holdKeyUnpaired(keyboardFocus, Qt::Key_Return, QStringLiteral("\r"));
    auto *psy = appScreens().find<frmPsy>();
    ASSERT_NE(psy, nullptr);
    ASSERT_NE(psy->run(), nullptr);
    EXPECT_EQ(psy->run()->answered(), 0);

    // A digit held: one answer.
    holdKeyUnpaired([psy] { return psy; }, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(psy->run()->answered(), 1);
    EXPECT_EQ(psy->run()->arrays().answer(1), 2);
    EXPECT_EQ(psy->run()->arrays().answer(2), 0) << "the second question was answered unseen";

    // The same digit twice in quick succession: two answers.
    pressKeyTwiceQuickly([psy] { return psy; }, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(psy->run()->answered(), 3);
    EXPECT_EQ(psy->run()->arrays().answer(2), 1);
    EXPECT_EQ(psy->run()->arrays().answer(3), 1);
}

// Leaving a test with an answer given asks first, «Нет» unless the user says otherwise; before any answer, and after
// the last, nothing is asked.
TEST_F(TestFlow, LeavingAStartedTestAsksFirst)
{
    const QString kAbort = QStringLiteral("Прервать тест? Ответы не будут сохранены.");
    struct Case {
        const char *what;
        int answered;                                      // questions answered before leaving
        bool byCloseBox;                                   // the window's close box, else "Выход"
        std::optional<QMessageBox::StandardButton> answer; // the answer to the question, when it is asked
        bool leaves;                                       // the test screen goes
    };
    const std::array<Case, 6> cases{{
        {"Выход before any answer", 0, false, std::nullopt, true},
        {"Выход after one answer, Нет", 1, false, QMessageBox::No, false},
        {"Выход after one answer, the default", 1, false, std::nullopt, false},
        {"Выход after one answer, Да", 1, false, QMessageBox::Yes, true},
        {"close box after answers, Нет", 3, true, QMessageBox::No, false},
        {"close box after answers, Да", 3, true, QMessageBox::Yes, true},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EvrimoDb db;
        standardCatalogue(db);
        const qint32 kod = registerSubject(QStringLiteral("Уходов"));
        frmPsy *psy = chooseTest(0);
        ASSERT_NE(psy, nullptr);
        answerKeirsey(psy, 1, c.answered, c.answered);
        appBoxes().clearShown();
        if (c.answered > 0)
            expectBox(kAbort, c.answer);
        if (c.byCloseBox)
            psy->close();
        else
            click(child<QPushButton>(psy, QStringLiteral("cmdExit")));
        deleteClosedScreens();
        if (c.answered > 0) {
            ASSERT_EQ(appBoxes().shown().size(), 1u);
            EXPECT_EQ(appBoxes().shown()[0].buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(appBoxes().shown()[0].defaultButton, QMessageBox::No);
        } else {
            EXPECT_TRUE(appBoxes().shown().empty());
        }
        if (c.leaves) {
            EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
            EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
        } else {
            ASSERT_EQ(appScreens().find<frmPsy>(), psy);
            EXPECT_TRUE(psy->isVisible());
            EXPECT_EQ(psy->run()->answered(), c.answered) << "the answers given stay";
        }
        EXPECT_EQ(db.stored(kod), db.asStored(ScoreSet{}));
    }
}

TEST_F(TestFlow, FocusedButtonTakesEnterAsSpace)
{
    struct Case {
        const char *what;
        Qt::Key key;
        bool onTestScreen; // "Выход" of the test screen, else "Назад" of test selection
    };
    const std::array<Case, 6> cases{{{"Space on Выход", Qt::Key_Space, true},
                                     {"Enter on Выход", Qt::Key_Enter, true},
                                     {"Return on Выход", Qt::Key_Return, true},
                                     {"Space on Назад", Qt::Key_Space, false},
                                     {"Enter on Назад", Qt::Key_Enter, false},
                                     {"Return on Назад", Qt::Key_Return, false}}};
    for (const Case &c : cases) {
        EvrimoDb db;
        standardCatalogue(db);
        registerSubject(QStringLiteral("Кнопкин"));
        QWidget *screen = c.onTestScreen ? static_cast<QWidget *>(chooseTest(0)) : appScreens().find<frmVybTst>();
        ASSERT_NE(screen, nullptr) << c.what;
        auto *button =
            child<QPushButton>(screen, c.onTestScreen ? QStringLiteral("cmdExit") : QStringLiteral("cmdBack"));
        button->setFocus();
        pressKey(button, c.key);
        deleteClosedScreens();
        if (c.onTestScreen) {
            EXPECT_EQ(appScreens().find<frmPsy>(), nullptr) << c.what;
            EXPECT_NE(appScreens().find<frmVybTst>(), nullptr) << c.what;
        } else {
            EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr) << c.what;
            EXPECT_NE(appScreens().find<frmRegPerson>(), nullptr) << c.what;
        }
    }
}

// A screen reader selects a line through the accessibility interface, by the line's own action or through the list;
// "Дальше" then starts that line's test.
TEST_F(TestFlow, LineSelectedByAScreenReaderIsTheOneThatStarts)
{
    const std::array<std::pair<const char *, std::function<void(QAccessibleInterface *)>>, 2> ways{{
        {"the line's toggle action",
         [](QAccessibleInterface *list) {
             QAccessibleInterface *line = list->child(1);
             ASSERT_NE(line, nullptr);
             ASSERT_NE(line->actionInterface(), nullptr);
             line->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
        {"the list's row selection",
         [](QAccessibleInterface *list) {
             ASSERT_NE(list->tableInterface(), nullptr);
             EXPECT_TRUE(list->tableInterface()->selectRow(1));
         }},
    }};
    for (const auto &[what, select] : ways) {
        EvrimoDb db;
        standardCatalogue(db);
        registerSubject(QStringLiteral("Слухов"));
        auto *list = child<QListWidget>(appScreens().find<frmVybTst>(), QStringLiteral("List1"));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(a, nullptr) << what;
        select(a);
        EXPECT_EQ(list->currentRow(), 1) << what;
        ASSERT_EQ(list->selectedItems().size(), 1) << what;
        EXPECT_EQ(list->selectedItems().front(), list->item(1)) << what;
        ASSERT_NE(a->child(1), nullptr);
        EXPECT_TRUE(a->child(1)->state().selected) << what;
        EXPECT_FALSE(a->child(0)->state().selected) << what;

        click(child<QPushButton>(appScreens().find<frmVybTst>(), QStringLiteral("cmdNext")));
        auto *psy = appScreens().find<frmPsy>();
        ASSERT_NE(psy, nullptr) << what;
        EXPECT_EQ(counter(psy), QStringLiteral("Опрос   1/ 2")) << what;
    }
}

// A close request from the window manager leaves each screen as its own way out does.
TEST_F(TestFlow, CloseRequestTakesTheScreensWayOut)
{
    struct Case {
        const char *what;
        std::function<QWidget *()> open;
        std::function<void()> expectAfter;
        size_t boxes = 0; // the questions asked on the way out
    };
    const std::array<Case, 3> cases{{
        {"registration: as Назад",
         [] {
             auto *reg = EvrimoDb::current().flow.show<frmRegPerson>();
             click(child<QPushButton>(reg, QStringLiteral("cmdFind")));
             EXPECT_NE(EvrimoDb::current().session.conn(), nullptr);
             return reg;
         },
         [] {
             EXPECT_EQ(appScreens().find<frmRegPerson>(), nullptr);
             EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
             EXPECT_EQ(EvrimoDb::current().session.conn(), nullptr);
         }},
        {"test selection: as Назад",
         [] {
             registerSubject(QStringLiteral("Закрытов"));
             return appScreens().find<frmVybTst>();
         },
         [] {
             EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
             EXPECT_NE(appScreens().find<frmRegPerson>(), nullptr);
         }},
        {"test screen: as Выход",
         [] {
             registerSubject(QStringLiteral("Закрытов"));
             frmPsy *psy = chooseTest(0);
             if (psy)
                 answerKeirsey(psy, 1, 5, 0);
             // Answers given: the user confirms leaving them.
             expectBox(QStringLiteral("Прервать тест? Ответы не будут сохранены."), QMessageBox::Yes);
             return psy;
         },
         [] {
             EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
             auto *vyb = appScreens().find<frmVybTst>();
             ASSERT_NE(vyb, nullptr);
             EXPECT_EQ(child<QListWidget>(vyb, QStringLiteral("List1"))->count(), 2);
             EXPECT_EQ(appState().scores, ScoreSet{});
         },
         1},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EvrimoDb db;
        standardCatalogue(db);
        appScreens() = ScreenRegister();
        QWidget *screen = c.open();
        ASSERT_NE(screen, nullptr);
        screen->close();
        deleteClosedScreens();
        c.expectAfter();
        EXPECT_FALSE(appScreens().endRequested());
        EXPECT_EQ(appBoxes().shown().size(), c.boxes);
    }
}

TEST_F(TestFlow, CounterBoxHasAName)
{
    EvrimoDb db;
    standardCatalogue(db);
    registerSubject(QStringLiteral("Счётов"));
    frmPsy *psy = chooseTest(0);
    ASSERT_NE(psy, nullptr);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(child<QLineEdit>(psy, QStringLiteral("txtTName")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Тест и номер вопроса"));
}

// The class's server stops while a pupil answers the last question: one message, the result stays on screen and in
// the journal, and once the server is back the next screen stores it, once.
TEST_F(TestFlow, ResultFinishedWhileTheServerIsDownIsKeptAndStoredOnceItIsBack)
{
    AtTheLastKeirseyAnswer at(QStringLiteral("Обрывов"));
    ASSERT_NE(at.psy, nullptr);
    OwnPgServer &own = at.own;
    EvrimoDb &db = at.db;
    frmPsy *psy = at.psy;
    const qint32 kod = at.kod;

    ASSERT_TRUE(own.stopFast());
    const QString stopped = store::serverShuttingDownMessage() + QLatin1Char('\n') + db.session.DbLocation;
    expectBox(stopped, QMessageBox::Ok);
    expectBox(kRetry, QMessageBox::Ok); // tried again on a new connection while the server is still down
    expectBox(QString(store::serverUnreachableMessage() + QLatin1Char('\n') + db.session.DbLocation), QMessageBox::Ok);
    expectBox(kRetry, QMessageBox::Cancel);
    expectBox(kKeptOnThisComputer);
    answerByKey(psy, keirseyAnswer(70));
    ASSERT_EQ(appBoxes().shown().size(), 5u);
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(appBoxes().shown()[2].icon, QMessageBox::Critical);
    EXPECT_EQ(result(psy), kKeirseyFormula);
    expectKeirseyExample(appState().scores);
    EXPECT_EQ(EvrimoDb::journalFiles().size(), 1);

    ASSERT_TRUE(own.start());
    appBoxes().clearShown();
    expectBox(kStoredFromJournal);
    click(child<QPushButton>(psy, QStringLiteral("cmdExit"))); // test selection opens the database
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    db.reconnect();
    expectKeirseyExample(db.stored(kod));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {kod}), 1);
    EXPECT_TRUE(EvrimoDb::journalFiles().isEmpty());

    appBoxes().clearShown();
    db.flow.show<frmRegPerson>();
    EXPECT_TRUE(appBoxes().shown().empty());
    expectKeirseyExample(db.stored(kod));
}

// The server restarts (pg_ctl restart -m immediate) while a pupil answers the last question: the save fails on the
// connection the server cut, and «Повторить» stores the result on a new connection, once.
TEST_F(TestFlow, ResultTriedAgainAfterTheServerRestartedIsStored)
{
    AtTheLastKeirseyAnswer at(QStringLiteral("Перезапусков"));
    ASSERT_NE(at.psy, nullptr);

    ASSERT_TRUE(at.own.restartImmediate());
    // Lost or still starting, as the moment falls: the message names the database either way.
    expectBox(BoxText::containing(QLatin1Char('\n') + at.db.session.DbLocation), QMessageBox::Ok);
    expectBox(kRetry, QMessageBox::Ok);
    answerByKey(at.psy, keirseyAnswer(70));
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    EXPECT_EQ(result(at.psy), kKeirseyFormula);
    EXPECT_TRUE(EvrimoDb::journalFiles().isEmpty()) << "stored, so no longer kept";
    at.db.reconnect();
    expectKeirseyExample(at.db.stored(at.kod));
    EXPECT_EQ(at.db.count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE KoD = ?"), {at.kod}), 1);
}

// The server is stopped (SIGSTOP: it neither answers nor refuses) while a pupil answers the last question: the
// window keeps painting, a progress dialog appears and its «Отмена» ends the wait; the run waits in the journal and
// is stored once the server runs again.
TEST_F(TestFlow, SaveWaitingForAStoppedServerPaintsAndCanBeCancelled)
{
    AtTheLastKeirseyAnswer at(QStringLiteral("Замороженный"));
    ASSERT_NE(at.psy, nullptr);

    expectBox(QStringLiteral("Ожидание базы данных прервано."), QMessageBox::Ok);
    expectBox(kRetry, QMessageBox::Cancel);
    expectBox(kKeptOnThisComputer);
    const StoppedServerWait wait =
        whileTheServerIsStopped(at.own, at.psy, WaitEnd::Cancel, [&at] { answerByKey(at.psy, keirseyAnswer(70)); });
    EXPECT_LT(wait.ms, 20000) << "the wait ended with the cancel, not with the server";
    EXPECT_TRUE(wait.dialogSeen) << "no progress dialog while the server was awaited";
    EXPECT_TRUE(wait.painted) << "the window did not paint while the server was awaited";
    EXPECT_EQ(result(at.psy), kKeirseyFormula);
    EXPECT_EQ(EvrimoDb::journalFiles().size(), 1);

    ASSERT_TRUE(at.own.signalAll(SIGCONT));
    appBoxes().clearShown();
    expectBox(kStoredFromJournal);
    click(child<QPushButton>(at.psy, QStringLiteral("cmdExit")));
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    at.db.reconnect();
    expectKeirseyExample(at.db.stored(at.kod));
    EXPECT_EQ(at.db.count(QStringLiteral("SELECT COUNT(*) FROM Runs WHERE KoD = ?"), {at.kod}), 1);
    EXPECT_TRUE(EvrimoDb::journalFiles().isEmpty());
}

// The server is stopped (SIGSTOP) while registration stores a new subject or reads the list of subjects, and while a
// screen opens: the windows keep painting, a progress dialog appears, and «Отмена» ends the wait with a message.
// Once the server runs again, the same steps go through, and nothing is stored twice.
TEST_F(TestFlow, RegistrationAndOpeningsWaitingForAStoppedServerPaintAndCanBeCancelled)
{
    OwnPgServer own(false);
    ASSERT_TRUE(own.server()) << own.error().toStdString();
    EvrimoDb db(Backend::Server, own.server());
    standardCatalogue(db);
    frmTitM main(screenContext(db.session));
    main.show();
    const auto persons = [&db](const QString &famil) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM Person WHERE Famil = ?"), {famil});
    };
    const auto expectWaitedAndCancelled = [](const StoppedServerWait &wait) {
        EXPECT_LT(wait.ms, 20000) << "the wait ended with the cancel, not with the server";
        EXPECT_TRUE(wait.dialogSeen) << "no progress dialog while the server was awaited";
        EXPECT_TRUE(wait.painted) << "the window did not paint while the server was awaited";
    };
    const QString cancelledRegistration =
        QStringLiteral("Ожидание базы данных прервано.\n\nНажмите «Дальше», чтобы повторить: испытуемый будет "
                       "записан один раз.");

    // A new subject cancelled, the server stopped before the connection is made or once it is made (while the subject
    // is being stored); then stored once.
    struct Stop {
        const char16_t *famil;
        bool afterConnecting;
    };
    for (const Stop stop : {Stop{u"Ожидающий", false}, Stop{u"Прерванный", true}}) {
        const QString famil = QString::fromUtf16(stop.famil);
        SCOPED_TRACE(famil.toStdString());
        auto *reg = typeNewSubject(famil);
        if (stop.afterConnecting)
            db.session.setOpenedStep([&own](const store::ConnectionPtr &, MdlPsy &) { own.signalAll(SIGSTOP); });
        expectBox(cancelledRegistration, QMessageBox::Ok);
        expectWaitedAndCancelled(whileTheServerIsStopped(
            own, reg, WaitEnd::Cancel, [reg] { click(child<QPushButton>(reg, QStringLiteral("cmdNext"))); },
            stop.afterConnecting));
        db.session.setOpenedStep({});
        EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
        EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
        EXPECT_EQ(appState().KoD, 0);
        appBoxes().clearShown();
        click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
        EXPECT_TRUE(appBoxes().shown().empty());
        EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
        EXPECT_EQ(persons(famil), 1);
        closeAllScreens();
        appState() = MdlPsy{};
    }

    // The server runs again during the wait: the subject is stored, once, and test selection opens.
    auto *reg = typeNewSubject(QStringLiteral("Дождавшийся"));
    const StoppedServerWait resumed = whileTheServerIsStopped(
        own, reg, WaitEnd::Resume, [reg] { click(child<QPushButton>(reg, QStringLiteral("cmdNext"))); });
    EXPECT_TRUE(resumed.dialogSeen);
    EXPECT_TRUE(resumed.painted);
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(persons(QStringLiteral("Дождавшийся")), 1);
    closeAllScreens();

    // "Найти в списке" cancelled: the list stays empty; once the server runs, it lists the stored subjects.
    reg = db.flow.show<frmRegPerson>();
    expectBox(QStringLiteral("Ожидание базы данных прервано."), QMessageBox::Ok);
    expectWaitedAndCancelled(whileTheServerIsStopped(
        own, reg, WaitEnd::Cancel, [reg] { click(child<QPushButton>(reg, QStringLiteral("cmdFind"))); }));
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    EXPECT_EQ(cbo->count(), 0);
    appBoxes().clearShown();
    click(child<QPushButton>(reg, QStringLiteral("cmdFind")));
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_EQ(cbo->count(), 3);
    closeAllScreens();

    // Test selection opening, cancelled: it shows an empty list and the message; opened again, it lists the tests.
    expectBox(QStringLiteral("Ожидание базы данных прервано."), QMessageBox::Ok);
    expectWaitedAndCancelled(
        whileTheServerIsStopped(own, &main, WaitEnd::Cancel, [&db] { db.flow.show<frmVybTst>(); }));
    ASSERT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(child<QListWidget>(appScreens().find<frmVybTst>(), QStringLiteral("List1"))->count(), 0);
    closeAllScreens();
    appBoxes().clearShown();
    EXPECT_EQ(child<QListWidget>(db.flow.show<frmVybTst>(), QStringLiteral("List1"))->count(), 2);
    EXPECT_TRUE(appBoxes().shown().empty());
    closeAllScreens();

    // The portrait opening, its history read cancelled: the portrait shows, and says the history was not read.
    expectWaitedAndCancelled(whileTheServerIsStopped(own, &main, WaitEnd::Cancel, [&db] { db.flow.show<frmPsyP>(); }));
    ASSERT_NE(appScreens().find<frmPsyP>(), nullptr);
    EXPECT_EQ(child<QPlainTextEdit>(appScreens().find<frmPsyP>(), QStringLiteral("txtCompare"))->toPlainText(),
              QStringLiteral("История прохождений не прочитана.\nОжидание базы данных прервано."));
    EXPECT_TRUE(appBoxes().shown().empty());
    closeAllScreens();
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 3);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 3);
}

// A new subject entered while the server is down is refused with a message, nothing of it is stored, and the screen
// registers the subject once the server is back.
TEST_F(TestFlow, SubjectRegisteredWhileTheServerIsDownIsRefused)
{
    OwnPgServer own(false);
    ASSERT_TRUE(own.server()) << own.error().toStdString();
    EvrimoDb db(Backend::Server, own.server());
    auto *reg = db.flow.show<frmRegPerson>();
    click(child<QPushButton>(reg, QStringLiteral("cmdAdd")));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral("Отказов"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Анна"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Сергеевна"));

    ASSERT_TRUE(own.stopFast());
    expectBox(QString(store::serverUnreachableMessage() + QLatin1Char('\n') + db.session.DbLocation), QMessageBox::Ok);
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(appScreens().find<frmRegPerson>(), reg);
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appState().KoD, 0);

    ASSERT_TRUE(own.start());
    db.reconnect();
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP")), 0);

    appBoxes().clearShown();
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    EXPECT_TRUE(appBoxes().shown().empty());
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_GT(appState().KoD, 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Person")), 1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {appState().KoD}), 1);
}
