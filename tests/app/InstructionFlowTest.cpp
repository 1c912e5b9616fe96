// The instruction of a test stands between its choice and its first question: "Начать" goes on, "Назад" and Esc go
// back to the choice, and a test without an instruction starts at once.
#include "testing/EvrimoDb.h"

#include "testing/frmInstr.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <array>
#include <functional>

namespace {

class InstructionFlow : public GuiTest {};

const QString kKeirsey = QStringLiteral("Тест Кейрси");
const QString kInstruction =
    QStringLiteral("Демонстрационная инструкция для проверки.\n\nВторой абзац: отвечайте на вопросы по порядку.");

// Test 1 (with an instruction) and test 13 (without), and a stored subject chosen: test selection is open.
qint32 toSelection(EvrimoDb &db)
{
    db.addTest(1, kKeirsey, 70, 2);
    db.addTest(13, QStringLiteral("Опрос"), 2, 3);
    db.exec(QStringLiteral("UPDATE PerPsyTst SET Instr = ? WHERE NumTst = 1"), {kInstruction});
    const qint32 kod = db.addSubject(QStringLiteral("Связев"));
    auto *reg = db.flow.show<frmRegPerson>();
    click(reg, "cmdFind");
    click(reg, "cmdNext");
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    return kod;
}

const QString kRepeat = QStringLiteral("Тест Кейрси Вами уже пройден! Повторить?");

// As toSelection, for a subject with a stored Keirsey result, chosen after it was stored: memory holds that result.
qint32 toSelectionWithKeirseyTaken(EvrimoDb &db)
{
    const qint32 kod = toSelection(db);
    EXPECT_TRUE(
        store::saveTestScores(db.conn, kod, {{Sc::KeE, Score::ofDouble(0.6)}, {Sc::KeN, Score::ofDouble(0.1)}}).ok());
    click(appScreens().find<frmVybTst>(), "cmdBack");
    click(appScreens().find<frmRegPerson>(), "cmdFind");
    click(appScreens().find<frmRegPerson>(), "cmdNext");
    return kod;
}

// Chooses line `row` of the catalogue with "Дальше".
void choose(int row)
{
    auto *vyb = appScreens().find<frmVybTst>();
    ASSERT_NE(vyb, nullptr);
    child<QListWidget>(vyb, QStringLiteral("List1"))->setCurrentRow(row);
    click(vyb, "cmdNext");
}

QString question(frmPsy *psy)
{
    return psy ? child<QTextEdit>(psy, QStringLiteral("txtSent"))->toPlainText() : QString();
}

} // namespace

TEST_F(InstructionFlow, SelectionThenInstructionThenTheFirstQuestion)
{
    EvrimoDb db;
    toSelection(db);
    choose(0);
    auto *instr = appScreens().find<frmInstr>();
    ASSERT_NE(instr, nullptr) << "the instruction did not open";
    EXPECT_TRUE(instr->isVisible());
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr) << "test selection stayed open";
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr) << "the first question came before the instruction";
    EXPECT_EQ(instr->windowTitle(), QStringLiteral("Прочитайте инструкцию"));
    EXPECT_EQ(child<QLineEdit>(instr, QStringLiteral("txtTName"))->text(), kKeirsey);
    auto *text = child<QTextEdit>(instr, QStringLiteral("txtInstr"));
    EXPECT_EQ(text->toPlainText(), kInstruction);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(instr->focusWidget(), text) << "the instruction is where the keys and a screen reader start";
    EXPECT_EQ(child<QPushButton>(instr, QStringLiteral("cmdStart"))->text(), QStringLiteral("Начать"));
    EXPECT_EQ(child<QPushButton>(instr, QStringLiteral("cmdBack"))->text(), QStringLiteral("Назад"));

    // A screen reader finds the instruction by its name and reads its text.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Инструкция"));
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), kInstruction);

    // Tab goes from the instruction to "Начать", then to "Назад", and back to the instruction.
    QStringList tabs;
    for (QWidget *w = text; tabs.size() < 4; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible())
            tabs << w->objectName();
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("txtInstr"), QStringLiteral("cmdStart"), QStringLiteral("cmdBack"),
                                 QStringLiteral("txtInstr")}));

    click(instr, "cmdStart");
    auto *psy = appScreens().find<frmPsy>();
    ASSERT_NE(psy, nullptr);
    EXPECT_EQ(appScreens().find<frmInstr>(), nullptr);
    EXPECT_EQ(question(psy), QStringLiteral("Вопрос 1 теста 1"));
    EXPECT_TRUE(psy->inProgress());
    EXPECT_TRUE(appBoxes().shown().empty());
}

// The keys alone: Enter on the instruction starts, Esc goes back to the choice; a held key does no more than one
// press, so Enter held from the catalogue stops at the instruction.
TEST_F(InstructionFlow, KeysStartAndGoBackOnePressAtATime)
{
    struct Case {
        const char *what;
        Qt::Key key;
        bool held;
        std::function<QWidget *()> next; // the screen open afterwards
    };
    const std::array<Case, 4> cases{{
        {"Enter", Qt::Key_Return, false, [] { return appScreens().find<frmPsy>(); }},
        {"Enter of the keypad", Qt::Key_Enter, false, [] { return appScreens().find<frmPsy>(); }},
        {"Enter held", Qt::Key_Return, true, [] { return appScreens().find<frmPsy>(); }},
        {"Esc", Qt::Key_Escape, false, [] { return appScreens().find<frmVybTst>(); }},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EvrimoDb db;
        toSelection(db);
        choose(0);
        QPointer<frmInstr> instr = appScreens().find<frmInstr>();
        ASSERT_FALSE(instr.isNull());
        if (c.held)
            holdKey(keyboardFocus, c.key, QStringLiteral("\r"));
        else
            pressKey(child<QTextEdit>(instr, QStringLiteral("txtInstr")), c.key);
        deleteClosedScreens();
        EXPECT_TRUE(instr.isNull()) << "the instruction stayed";
        EXPECT_NE(c.next(), nullptr);
        if (auto *psy = appScreens().find<frmPsy>()) {
            ASSERT_NE(psy->run(), nullptr);
            EXPECT_EQ(psy->run()->answered(), 0) << "the key went on to answer";
        }
        EXPECT_TRUE(appBoxes().shown().empty());
    }

    // Enter held in the catalogue: the choice is made once, and its repeats do not press "Начать".
    EvrimoDb db;
    toSelection(db);
    auto *list = child<QListWidget>(appScreens().find<frmVybTst>(), QStringLiteral("List1"));
    list->setCurrentRow(0);
    list->setFocus();
    holdKey(keyboardFocus, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_NE(appScreens().find<frmInstr>(), nullptr);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr) << "a held Enter ran on past the instruction";
}

// A test without an instruction (here, or in a database from before instructions were kept) starts at its first
// question, as it always did.
TEST_F(InstructionFlow, ATestWithoutAnInstructionStartsAtOnce)
{
    EvrimoDb db;
    toSelection(db);
    choose(1);
    EXPECT_EQ(appScreens().find<frmInstr>(), nullptr);
    EXPECT_EQ(question(appScreens().find<frmPsy>()), QStringLiteral("Вопрос 1 теста 13"));
    EXPECT_TRUE(appBoxes().shown().empty());
}

// A repeat confirmed and then not started ("Назад" at the instruction) keeps nothing of it: memory has the stored
// result again, and the next choice asks again before repeating.
TEST_F(InstructionFlow, BackFromTheInstructionOfARepeatKeepsTheResultThatStands)
{
    EvrimoDb db;
    const qint32 kod = toSelectionWithKeirseyTaken(db);
    const ScoreSet before = appState().scores;
    ASSERT_EQ(before, db.stored(kod));

    expectBox(kRepeat, QMessageBox::Ok);
    choose(0);
    ASSERT_NE(appScreens().find<frmInstr>(), nullptr);
    EXPECT_NE(appState().scores, before) << "the confirmed repeat set the values to 0";
    click(appScreens().find<frmInstr>(), "cmdBack");
    EXPECT_EQ(appScreens().find<frmInstr>(), nullptr);
    ASSERT_NE(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(appState().scores, before) << "memory kept the zeros of a repeat that never ran";

    expectBox(kRepeat, QMessageBox::Cancel);
    choose(0);
    EXPECT_EQ(appScreens().find<frmInstr>(), nullptr);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr);
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    EXPECT_EQ(appBoxes().shown()[1].text, kRepeat);
}

// The instruction cannot be read (another program holds the file, taken while the repeat question is open): the
// user is told, the selection stays, and the confirmed repeat is undone, so the next choice asks again.
TEST_F(InstructionFlow, AnInstructionThatCannotBeReadIsToldAndTheChoiceUndone)
{
    EvrimoDb db;
    toSelectionWithKeirseyTaken(db);
    const ScoreSet before = appState().scores;

    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->text() == kRepeat)
            db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start();
    appBoxes().setAnswering(false);
    choose(0);
    appBoxes().setAnswering(true);
    answerer.stop();
    db.exec(QStringLiteral("ROLLBACK"));

    EXPECT_EQ(appScreens().find<frmInstr>(), nullptr);
    EXPECT_EQ(appScreens().find<frmPsy>(), nullptr);
    EXPECT_NE(appScreens().find<frmVybTst>(), nullptr) << "the selection did not stay for another choice";
    ASSERT_EQ(appBoxes().shown().size(), 2u);
    EXPECT_TRUE(appBoxes().shown()[1].text.startsWith(QStringLiteral("База данных занята другой программой")))
        << appBoxes().shown()[1].text.toStdString();
    EXPECT_EQ(appState().scores, before) << "memory kept the zeros of the repeat";

    appBoxes().clearShown();
    expectBox(kRepeat, QMessageBox::Cancel);
    choose(0);
    ASSERT_EQ(appBoxes().shown().size(), 1u);
    EXPECT_EQ(appBoxes().shown()[0].text, kRepeat);
}
