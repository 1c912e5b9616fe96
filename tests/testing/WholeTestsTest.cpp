// Whole tests through the real screens: one scored by the points of the chosen variants, and the MMPI.
#include "EvrimoDb.h"
#include "base/NumberFormat.h"
#include "scoring/MmpiKey.h"
#include "scoring/Scoring.h"
#include "store/Runs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>

namespace {

// The tests whose body stores or reads results run on a file and on the test run's PostgreSQL server.
class WholeTestsOnBoth : public GuiTest, public ::testing::WithParamInterface<Backend> {};
// Each TEST_P in the suite runs twice, once per value listed here, with backendName naming the two
// instances.
INSTANTIATE_TEST_SUITE_P(Backends, WholeTestsOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

// Registers a new subject through frmRegPerson (add, the three name fields, next), then picks a
// row on frmVybTst and goes on. It returns the frmPsy screen that is open after that, or null. A
// missing selection screen is recorded as a non-fatal failure, so callers must still ASSERT on the
// result.
frmPsy *startTest(EvrimoDb &db, int listRow)
{
    auto *reg = db.flow.show<frmRegPerson>();
    click(child<QPushButton>(reg, QStringLiteral("cmdAdd")));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtFamil")), QStringLiteral("Полный"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtImya")), QStringLiteral("Прогон"));
    typeText(child<QLineEdit>(reg, QStringLiteral("txtOtchest")), QStringLiteral("Тестович"));
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    auto *vyb = appScreens().find<frmVybTst>();
    EXPECT_NE(vyb, nullptr);
    if (!vyb)
        return nullptr;
    // Each caller adds a single test with db.addTest and picks row 0.
    child<QListWidget>(vyb, QStringLiteral("List1"))->setCurrentRow(listRow);
    click(child<QPushButton>(vyb, QStringLiteral("cmdNext")));
    (void)db;
    // find gives null when no frmPsy is open, for example when the chosen row did not start a
    // test.
    return appScreens().find<frmPsy>();
}

// The screen's result is read as plain text from txtSent, the same text the tests compare against
// the expected wording.
QString resultText(frmPsy *psy)
{
    return child<QTextEdit>(psy, QStringLiteral("txtSent"))->toPlainText();
}

} // namespace

TEST_P(WholeTestsOnBoth, SpielbergerByPointsIsStoredInItsPrecision)
{
    EvrimoDb db(GetParam());
    // The 40 matches the 40 key presses below, one per question.
    db.addTest(5, QStringLiteral("Тест Спилбергера"), 40, 4); // variant k carries k points
    frmPsy *psy = startTest(db, 0);
    ASSERT_NE(psy, nullptr);
    // Personal block: 2 points each (40 of 80); situational: 1 and 2 in turn (30 of 80 = .375, to the even .38).
    for (int i = 1; i <= 40; ++i)
        pressKey(psy, static_cast<char>('0' + (i <= 20 ? 2 : (i % 2 ? 1 : 2))));
    // Values are shown without a leading zero, and the situational .375 appears rounded to .38.
    EXPECT_EQ(resultText(psy), QStringLiteral("Тревожность - личная:  .5   ситуативная:  .38"));
    const ScoreSet s = db.stored(appState().KoD);
    // The expected values are built in the precision each column is meant to be stored in: single
    // for the personal score and double for the situational one.
    EXPECT_EQ(s[Sc::SpL], Score::ofSingle(0.5f));
    EXPECT_EQ(s[Sc::SPS], Score::ofDouble(0.38));
    // The in-memory state of the run carries the same .38 as the stored row.
    EXPECT_EQ(appState().scores[Sc::SPS], Score::ofDouble(0.38));
}

TEST_P(WholeTestsOnBoth, MmpiByKeysStoresAllThirtyScales)
{
    EvrimoDb db(GetParam());
    db.addTest(6, QStringLiteral("Тест MMPI"), 566, 2);
    frmPsy *psy = startTest(db, 0);
    ASSERT_NE(psy, nullptr);
    TestArrays answers = TestArrays::create(566, 2);
    for (int i = 1; i <= 566; ++i) {
        // Every third question gets variant 2 and the rest get 1. So questions 3, 6 and 9 get 2,
        // and 1, 2 and 4 get 1. Otv is indexed from 1, as the key presses are.
        const int a = (i % 3 == 0) ? 2 : 1;
        answers.Otv[i] = static_cast<qint16>(a);
        pressKey(psy, static_cast<char>('0' + a));
    }
    // The same answers scored directly give the values and the text the screen must show and store.
    ScoreSet expected;
    // scoreTest fills expected and pass.resultText from the same answers, independently of the
    // screen.
    ScoringPass pass{answers, expected, 0, {}};
    scoreTest(Tst::Mmpi, pass);
    EXPECT_EQ(resultText(psy), pass.resultText);
    // Without this, an empty text on both sides would let the comparison above pass.
    EXPECT_FALSE(pass.resultText.isEmpty());
    const ScoreSet s = db.stored(appState().KoD);
    // For every MMPI column, both the value and its storage kind (single or double, as the column
    // says) must match.
    for (Sc id : scoresOfTest(Tst::Mmpi)) {
        EXPECT_EQ(s[id], expected[id]) << scoreColumn(id).name;
        EXPECT_EQ(s[id].kind(), scoreColumn(id).single ? Score::Kind::Single : Score::Kind::Double)
            << scoreColumn(id).name;
    }
    EXPECT_TRUE(s.isTaken(Tst::Mmpi));
    EXPECT_FALSE(s.isTaken(Tst::Keirsey));

    // Beside the scores, the run itself: every answer in order, the key's version and the values it gave.
    auto runs = store::loadRuns(db.conn, appState().KoD);
    ASSERT_TRUE(runs.ok()) << runs.error().message.toStdString();
    // Exactly one run must exist for this subject.
    ASSERT_EQ(runs->size(), 1);
    const store::RunRow &run = runs->front();
    EXPECT_EQ(run.NumTst, 6);
    ASSERT_EQ(run.answers.size(), 566);
    // run.answers is indexed from 0 while Otv starts at 1, hence i - 1.
    for (int i = 1; i <= 566; ++i)
        ASSERT_EQ(run.answers[i - 1], answers.Otv[i]) << "question " << i;
    EXPECT_EQ(run.keyVersion, kMmpiKeyVersion);
    EXPECT_EQ(run.values, resultRecord(Tst::Mmpi, expected, 0));
    EXPECT_EQ(run.workstation, QSysInfo::machineHostName());
    // started must be valid and no later than finished.
    EXPECT_TRUE(run.started.isValid() && run.started <= run.finished);
}

TEST_P(WholeTestsOnBoth, PortraitFromTestSelectionForASubjectWithEveryTest)
{
    EvrimoDb db(GetParam());
    db.addTest(1, QStringLiteral("Тест Кейрси"), 70, 2);
    // The subject is written straight to the store, without going through the screens.
    const qint32 kod = db.addSubject(QStringLiteral("Всепрошедший"), QStringLiteral("Олег"), QStringLiteral("Ильич"));
    // Every value of every test above 0, each in its own precision; the Keirsey type comes out ESTJ.
    QVector<std::pair<Sc, Score>> values;
    for (const ScoreColumn &c : scoreColumns()) {
        // id % 10 gives 0 to 9, so every value lies between 0.25 and 0.70. For example, id 13
        // gives 0.25 + 0.15 = 0.40.
        const double v = 0.25 + 0.05 * (static_cast<int>(c.id) % 10);
        values.push_back({c.id, c.single ? Score::ofSingle(float(v)) : Score::ofDouble(v)});
    }
    // With KeI, KeN, KeF and KeP set to a whole 0 and every other column positive, the portrait
    // derives ESTJ, as checked at the end.
    for (auto &[id, v] : values)
        if (id == Sc::KeI || id == Sc::KeN || id == Sc::KeF || id == Sc::KeP)
            v = Score::whole(0);
    ASSERT_TRUE(store::saveTestScores(db.conn, kod, values).ok());

    auto *reg = db.flow.show<frmRegPerson>();
    // cmdFind lets the subject be picked from Cbo4 by the full name as listed, surname first.
    click(child<QPushButton>(reg, QStringLiteral("cmdFind")));
    auto *cbo = child<QComboBox>(reg, QStringLiteral("Cbo4"));
    cbo->setCurrentIndex(cbo->findText(QStringLiteral("Всепрошедший Олег Ильич")));
    click(child<QPushButton>(reg, QStringLiteral("cmdNext")));
    auto *vyb = appScreens().find<frmVybTst>();
    ASSERT_NE(vyb, nullptr);
    click(child<QWidget>(vyb, QStringLiteral("Label2")));

    auto *portrait = appScreens().find<frmPsyP>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(appScreens().find<frmVybTst>(), nullptr);
    EXPECT_EQ(portrait->windowTitle(), QStringLiteral("Психологический портрет"));
    // No multi-line box may be empty or say "не пройден".
    for (const char *name :
         {"txtTt", "Txt1", "Txt2", "Txt3", "Txt4", "txtSrPr", "txtChar", "txtLeo", "txtPot", "txtKet", "txtMMPI"}) {
        auto *box = child<QPlainTextEdit>(portrait, QLatin1String(name));
        EXPECT_FALSE(box->toPlainText().isEmpty()) << name;
        EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("не пройден"))) << name;
    }
    for (const char *name : {"txtMeh", "txtAIZ", "txtSPI", "txtEl", "txtStr"}) {
        auto *box = child<QLineEdit>(portrait, QLatin1String(name));
        EXPECT_FALSE(box->text().isEmpty()) << name;
        EXPECT_FALSE(box->text().contains(QStringLiteral("не пройден"))) << name;
    }
    // The group title ends with the derived type in parentheses.
    EXPECT_EQ(child<QGroupBox>(portrait, QStringLiteral("fraPsy"))->title(),
              QStringLiteral("Психологический портрет : Администратор (ESTJ)"));
    EXPECT_EQ(appState().KeType, QStringLiteral("ESTJ"));
}
