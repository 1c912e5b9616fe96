// The catalogue below the windows: lines, the choice of a row, the repeat rule of the twelve tests, the check of a
// test's row and questions, and a run's own bookkeeping.
#include "EvrimoDb.h"

#include "base/NumberFormat.h"
#include "testing/CatalogueCheck.h"
#include "testing/TestRun.h"

#include <array>

// catalogueLine writes the number right-aligned in two places, then two spaces and the name, so 1
// gives " 1  Тест Кейрси" and -2 gives "-2  X", the minus taking the place of the space.
// matchCatalogueLine goes the other way: both rows numbered 13 match "13  Опрос", the one whose
// name ends in a space included, and the later one, with 9 questions, is returned.
TEST(Catalogue, LinesAndTheLastEqualLineWins)
{
    // Fields go in the order number, name, claimed questions, claimed variants, as the checks
    // below also build them.
    const QVector<CatalogueRow> rows{{1, QStringLiteral("Тест Кейрси"), 70, 2},
                                     {13, QStringLiteral("Опрос"), 5, 3},
                                     {13, QStringLiteral("Опрос "), 9, 4}};
    EXPECT_EQ(catalogueLine(rows[0]), QStringLiteral(" 1  Тест Кейрси"));
    EXPECT_EQ(catalogueLine({-2, QStringLiteral("X"), 0, 0}), QStringLiteral("-2  X"));
    // Two rows give the same line here, so the answer must come from the last of them, not the
    // first.
    const auto later = matchCatalogueLine(rows, QStringLiteral("13  Опрос"));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->KolVopr, 9);
    // A line whose number matches no row finds nothing, though its name matches one.
    EXPECT_FALSE(matchCatalogueLine(rows, QStringLiteral(" 2  Тест Кейрси")).has_value());
}

// Any value of a test above 0 makes it taken, also one that a sum over only some of its values would miss.
TEST(Catalogue, RepeatRuleOfTheTwelveTests)
{
    // One row of the table: a catalogue number, the one score set for it, and the repeat question
    // expected, empty where none is asked.
    struct Case {
        int numTst;
        Sc value;
        const char *question;
    };
    // Numbers 2 and 3 both read Sc::Meh, so a set with that value above 0 counts as taken for each
    // of them, with the same question.
    const std::array<Case, 13> cases{{
        {1, Sc::KeP, "Тест Кейрси Вами уже пройден! Повторить?"},
        {2, Sc::Meh, "Тест Мехрабина Вами уже пройден! Повторить?"},
        {3, Sc::Meh, "Тест Мехрабина Вами уже пройден! Повторить?"},
        {4, Sc::AzN, "Тест Айзенка Вами уже пройден! Повторить?"},
        {5, Sc::SpL, "Тест Спилбергера Вами уже пройден! Повторить?"},
        {6, Sc::MMHs, "Тест MMPI Вами уже пройден! Повторить?"},
        {7, Sc::Le10, "Тест Леонгарда Вами уже пройден! Повторить?"},
        {8, Sc::PoDe, "Тест Потемкиной Вами уже пройден! Повторить?"},
        {9, Sc::ElMu, "Тест Элерса (МУ) Вами уже пройден! Повторить?"},
        {10, Sc::ElIn, "Тест Элерса (ИН) Вами уже пройден! Повторить?"},
        {11, Sc::StrP, "Тест Стреляу Вами уже пройден! Повторить?"},
        {12, Sc::KLQ4, "Тест Кеттела Вами уже пройден! Повторить?"},
        {13, Sc::KeE, ""},
    }};
    for (const Case &c : cases) {
        // A fresh set for each case, so only the value named by the row is above 0.
        ScoreSet s;
        // A value far below 1, but above 0, is enough for the test to count as taken.
        s[c.value] = Score::ofDouble(0.05);
        // A number outside 1 to 12 names no test the program scores: never taken, never asked about.
        const auto test = testOfNumber(c.numTst);
        // Taken exactly for the numbers 1 to 12; for 13 there is no test to ask about.
        EXPECT_EQ(test && s.isTaken(*test), c.numTst <= 12) << c.numTst;
        // Without a test the expected text is empty, which is what row 13 holds.
        EXPECT_EQ(test ? repeatQuestion(*test) : QString(), QString::fromUtf8(c.question)) << c.numTst;
        // Setting the same value back to null must make the test untaken again.
        s[c.value] = Score::null();
        EXPECT_FALSE(test && s.isTaken(*test)) << "a null value does not count, test " << c.numTst;
    }
}

// Each case builds a row and its Psy questions, may spoil one cell with an UPDATE, and expects
// checkCatalogueRow to pass or give one reason. Reasons number questions by their place in order,
// not by NumVopr: addQuestions stores question i as NumVopr 10·i, so "NumVopr = 300" names
// question 30.
TEST(Catalogue, RowsAndQuestionsMustFitTheirScoring)
{
    struct Case {
        const char *what;
        int numTst;
        int kolVopr;
        int kolVar;
        // May differ from kolVopr, for a catalogue that claims more or fewer questions than Psy
        // holds.
        int questionRows;
        QString change; // applied to Psy after the questions are in
        QString reason; // empty: the test may start
    };
    // Every refusal ends with this line after its reason.
    const QString tail = QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе.");
    // The variants needed depend on the test: test 2 wants at least 7, test 8 at least 1 but only
    // a count the screen can show. Points run from 0 to the variant count, so with 4 variants 4.01
    // fails while 1.7 and the text '3.5' pass; test 1 passes with every Bal1 null.
    const std::array<Case, 21> cases{{
        {"fits", 1, 70, 2, 70, {}, {}},
        {"fits with more variants", 9, 41, 3, 41, {}, {}},
        {"too few questions listed", 1, 69, 2, 69, {}, QStringLiteral("в каталоге указано вопросов 69, а нужно 70")},
        {"too few variants",
         2,
         32,
         4,
         32,
         {},
         QStringLiteral("в каталоге указано вариантов ответа 4, а нужно 2, 3, 4 или 7, не меньше 7")},
        {"variants the screen cannot show",
         8,
         80,
         5,
         80,
         {},
         QStringLiteral("в каталоге указано вариантов ответа 5, а нужно 2, 3, 4 или 7, не меньше 1")},
        {"a question row missing", 1, 70, 2, 69, {}, QStringLiteral("в базе данных вопросов 69, а нужно 70")},
        {"a question row too many", 4, 57, 2, 58, {}, QStringLiteral("в базе данных больше вопросов, чем 57")},
        {"a question without text", 1, 70, 2, 70, QStringLiteral("UPDATE Psy SET Sent = '  ' WHERE NumVopr = 30"),
         QStringLiteral("у вопроса 3 нет текста")},
        {"a variant without text", 10, 30, 3, 30, QStringLiteral("UPDATE Psy SET Var3 = NULL WHERE NumVopr = 300"),
         QStringLiteral("у вопроса 30 нет текста варианта ответа 3")},
        {"a variant without points", 5, 40, 4, 40, QStringLiteral("UPDATE Psy SET Bal2 = NULL WHERE NumVopr = 10"),
         QStringLiteral("у вопроса 1 нет баллов варианта ответа 2")},
        {"points that are not a number", 3, 30, 7, 30,
         QStringLiteral("UPDATE Psy SET Bal7 = 'семь' WHERE NumVopr = 20"),
         QStringLiteral("у вопроса 2 нет баллов варианта ответа 7")},
        {"points not needed", 1, 70, 2, 70, QStringLiteral("UPDATE Psy SET Bal1 = NULL"), {}},
        // Points must be finite and keep every value between 0 and 1.
        {"infinite points", 5, 40, 4, 40, QStringLiteral("UPDATE Psy SET Bal3 = 9e999 WHERE NumVopr = 40"),
         QStringLiteral("у вопроса 4 баллы варианта ответа 3 должны быть числом от 0 до 4")},
        {"points written as inf", 2, 32, 7, 32, QStringLiteral("UPDATE Psy SET Bal1 = 'inf' WHERE NumVopr = 10"),
         QStringLiteral("у вопроса 1 баллы варианта ответа 1 должны быть числом от 0 до 7")},
        {"points written as nan", 3, 30, 7, 30, QStringLiteral("UPDATE Psy SET Bal2 = ' nan ' WHERE NumVopr = 50"),
         QStringLiteral("у вопроса 5 баллы варианта ответа 2 должны быть числом от 0 до 7")},
        {"huge points", 2, 32, 7, 32, QStringLiteral("UPDATE Psy SET Bal7 = 1e308 WHERE NumVopr = 320"),
         QStringLiteral("у вопроса 32 баллы варианта ответа 7 должны быть числом от 0 до 7")},
        {"negative points", 5, 40, 4, 40, QStringLiteral("UPDATE Psy SET Bal1 = -1000 WHERE NumVopr = 10"),
         QStringLiteral("у вопроса 1 баллы варианта ответа 1 должны быть числом от 0 до 4")},
        {"points just above the most", 5, 40, 4, 40, QStringLiteral("UPDATE Psy SET Bal4 = 4.01 WHERE NumVopr = 10"),
         QStringLiteral("у вопроса 1 баллы варианта ответа 4 должны быть числом от 0 до 4")},
        {"fractional points within the range",
         5,
         40,
         4,
         40,
         QStringLiteral("UPDATE Psy SET Bal1 = 0, Bal2 = 1.7, Bal4 = '3.5' WHERE NumVopr = 10"),
         {}},
        // Content is text: NUL and control characters other than the tab are refused.
        {"a question text of a NUL only", 1, 70, 2, 70,
         QStringLiteral("UPDATE Psy SET Sent = char(0) WHERE NumVopr = 70"),
         QStringLiteral("в тексте вопроса 7 есть управляющий знак U+0000")},
        {"an escape in a variant", 4, 57, 2, 57,
         QStringLiteral("UPDATE Psy SET Var2 = 'Нет' || char(27) || '[2J' WHERE NumVopr = 570"),
         QStringLiteral("в тексте варианта ответа 2 вопроса 57 есть управляющий знак U+001B")},
    }};
    // Each case gets a database of its own, so one case's change never reaches the next.
    for (const Case &c : cases) {
        EvrimoDb db;
        const CatalogueRow row{c.numTst, QStringLiteral("Тест"), c.kolVopr, c.kolVar};
        // Psy rows carry at most seven variants, so a larger count is capped for the rows while
        // the catalogue row keeps the claim.
        db.addQuestions(c.numTst, c.questionRows, std::min(c.kolVar, 7));
        // The change runs once the questions exist, so its WHERE finds the row it spoils.
        if (!c.change.isEmpty())
            db.exec(c.change);
        const auto checked = checkCatalogueRow(db.conn, row);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(checked.ok()) << c.what << ": " << checked.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(checked.ok()) << c.what;
        // fmtNum puts a space before a number that is not negative, so the message reads "(номер
        // 1)" though none follows "номер" here; a negative number brings its minus instead, as
        // "вопросов-5" below shows.
        EXPECT_EQ(checked.error().message, QStringLiteral("Тест «Тест» (номер") + fmtNum(c.numTst) +
                                               QStringLiteral(") не может быть начат: ") + c.reason + tail)
            << c.what;
    }
}

// A test outside the twelve is scored by nothing, but its row must still be one the test screen can run.
TEST(Catalogue, NumbersOutsideTheTwelveKeepTheLimits)
{
    struct Case {
        int numTst;
        int kolVopr;
        int kolVar;
        int questionRows;
        QString change;
        QString reason; // empty: the test may start
    };
    // Outside the twelve only the general limits hold: 1 to 1000 questions and 1 to 7 variants;
    // line feeds and tabs in a text pass, other control characters fail.
    const std::array<Case, 11> cases{{
        {14, 3, 6, 3, {}, {}},
        {0, 1000, 1, 1000, {}, {}},
        {-3, 1, 7, 1, QStringLiteral("UPDATE Psy SET Sent = 'Строка 1' || char(10) || 'строка 2	и табуляция'"), {}},
        {0, 0, 5, 0, {}, QStringLiteral("в каталоге указано вопросов 0, а можно от 1 до 1000")},
        {14, 2000000000, 2, 0, {}, QStringLiteral("в каталоге указано вопросов 2000000000, а можно от 1 до 1000")},
        {14, -5, 2, 0, {}, QStringLiteral("в каталоге указано вопросов-5, а можно от 1 до 1000")},
        {14, 3, 0, 3, {}, QStringLiteral("в каталоге указано вариантов ответа 0, а можно от 1 до 7")},
        {14, 3, 8, 3, {}, QStringLiteral("в каталоге указано вариантов ответа 8, а можно от 1 до 7")},
        {14, 3, 6, 0, {}, QStringLiteral("в базе данных вопросов 0, а нужно 3")},
        {14, 3, 6, 4, {}, QStringLiteral("в базе данных больше вопросов, чем 3")},
        {14, 2, 4, 2, QStringLiteral("UPDATE Psy SET Var4 = 'звонок' || char(7) WHERE NumVopr = 20"),
         QStringLiteral("в тексте варианта ответа 4 вопроса 2 есть управляющий знак U+0007")},
    }};
    const QString tail = QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе.");
    for (const Case &c : cases) {
        // The trace names the case in any failure, since these cases carry no description of their
        // own.
        SCOPED_TRACE(testing::Message() << "test " << c.numTst << ", " << c.kolVopr << " questions, " << c.kolVar
                                        << " variants, " << c.questionRows << " rows");
        EvrimoDb db;
        // Counts of 0 or 8 are bounded to what Psy rows can hold, while the row checked below
        // keeps the raw count.
        db.addQuestions(c.numTst, c.questionRows, std::clamp(c.kolVar, 0, 7));
        if (!c.change.isEmpty())
            db.exec(c.change);
        // The row is built in memory; PerPsyTst itself is not written in this test.
        const auto checked = checkCatalogueRow(db.conn, {c.numTst, QStringLiteral("Опрос"), c.kolVopr, c.kolVar});
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(checked.ok()) << checked.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().message, QStringLiteral("Тест «Опрос» (номер") + fmtNum(c.numTst) +
                                               QStringLiteral(") не может быть начат: ") + c.reason + tail);
    }
}

// Counts beyond any int, and names with control characters, as a database made by other means may hold them.
TEST(Catalogue, HostileRowsAreRefusedAsLoaded)
{
    // The counts are out of the int range or not whole numbers at all, and one name holds a bell
    // character.
    EvrimoDb db;
    db.exec(QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES "
                           "(20, 'Огромный', 50000000000, 2), (21, 'Отрицательный', -9000000000, 2), "
                           "(22, 'Звонок' || char(7), 1, 2), (23, 'Дробный', 2.5, 'много')"));
    // Loading takes every row as it stands; refusing is left to checkCatalogueRow.
    auto rows = loadCatalogue(db.conn);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 4);
    // Counts beyond the int range arrive clamped to its ends, 2147483647 and -2147483648. The bell
    // shows as U+FFFD inside the quoted name while the reason still names U+0007, and the text
    // 'много' loads as 0 variants.
    const QString reasons[] = {
        QStringLiteral("Тест «Огромный» (номер 20) не может быть начат: в каталоге указано вопросов 2147483647, а "
                       "можно от 1 до 1000"),
        QStringLiteral("Тест «Отрицательный» (номер 21) не может быть начат: в каталоге указано вопросов-2147483648, "
                       "а можно от 1 до 1000"),
        QStringLiteral("Тест «Звонок\uFFFD» (номер 22) не может быть начат: в названии теста есть управляющий знак "
                       "U+0007"),
        QStringLiteral("Тест «Дробный» (номер 23) не может быть начат: в каталоге указано вариантов ответа 0, а можно "
                       "от 1 до 7"),
    };
    // The rows come back in the order 20 to 23, matching the reasons by index.
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const auto checked = checkCatalogueRow(db.conn, rows->at(i));
        ASSERT_FALSE(checked.ok()) << i;
        EXPECT_EQ(checked.error().message,
                  reasons[i] + QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе."));
    }
}

// The run claims 3 questions with 4 variants but Psy holds only 2 questions, so the third question
// and its variants read as empty text.
TEST(TestRunner, QuestionsInOrderAndMissingRowsStayEmpty)
{
    EvrimoDb db;
    db.addQuestions(14, 2, 4);
    const qint32 kod = db.addPersonOnly(QStringLiteral("Без"), QStringLiteral("Строки"), QStringLiteral("Итогов"));
    TestRun run(kod, 14, QStringLiteral("Опрос"), 3, 4, TestArrays::create(3, 4));
    // Loading must succeed although the subject was entered without its row of results.
    ASSERT_TRUE(run.load(db.conn).ok());
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM PsyP WHERE KoD = ?"), {kod}), 1)
        << "a subject without a row of results gets one before the run";
    EXPECT_EQ(run.question(1), QStringLiteral("Вопрос 1 теста 14"));
    EXPECT_EQ(run.variant(4, 2), QStringLiteral("Ответ 4 на вопрос 2"));
    EXPECT_EQ(run.question(3), QString());
    EXPECT_EQ(run.variant(1, 3), QString());
    // The counter shows the current question over the claimed count; after completion it stays at
    // the last question.
    EXPECT_EQ(run.counterLine(), QStringLiteral("Опрос   1/ 3"));

    // Each accepted answer stores the pressed variant and moves on: 4 for question 1, then 1 for
    // question 2.
    EXPECT_EQ(run.answer(4), TestRun::Step::Next);
    EXPECT_EQ(run.answer(1), TestRun::Step::Next);
    // 8 is above the 4 variants, so it is ignored and the run stays at question 3.
    EXPECT_EQ(run.answer(8), TestRun::Step::Ignored);
    EXPECT_EQ(run.answer(2), TestRun::Step::Completed);
    EXPECT_EQ(run.answer(2), TestRun::Step::Ignored) << "a finished run completes once";
    EXPECT_EQ(run.arrays().answer(1), 4);
    // The ignored 8 left nothing behind: question 3 holds the 2 that completed the run.
    EXPECT_EQ(run.arrays().answer(3), 2);
    EXPECT_EQ(run.counterLine(), QStringLiteral("Опрос   3/ 3"));

    // A number outside 1 to 12 runs, and scores and stores nothing.
    EXPECT_EQ(run.test(), std::nullopt);
    run.score();
    EXPECT_TRUE(run.resultText().isEmpty());
    EXPECT_TRUE(run.record().isEmpty());
    EXPECT_EQ(run.scores(), ScoreSet{});
}

// Psy holds seven variants for every question here; the claimed count decides how many labels show
// and whether texts load. A count of 5 shows five labels without texts, and 9 is cut to seven
// labels, also without texts.
TEST(TestRunner, VariantsLoadOnlyForTwoThreeFourOrSeven)
{
    struct Case {
        int kolVar;
        int labels;
        bool texts;
    };
    for (const Case &c : {Case{2, 2, true}, Case{5, 5, false}, Case{7, 7, true}, Case{9, 7, false}}) {
        EvrimoDb db;
        db.addQuestions(20, 1, 7);
        const qint32 kod = db.addSubject(QStringLiteral("Вариантов"));
        TestRun run(kod, 20, QStringLiteral("Опрос"), 1, c.kolVar, TestArrays::create(1, c.kolVar));
        ASSERT_TRUE(run.load(db.conn).ok());
        EXPECT_EQ(run.shownLabels(), c.labels) << c.kolVar;
        EXPECT_EQ(run.variant(1, 1).isEmpty(), !c.texts) << c.kolVar;
        // With a single question the first answer ends the run, whatever the variant count.
        EXPECT_EQ(run.answer(1), TestRun::Step::Completed) << "one question completes at the first answer";
    }
}

// The shared state still holds earlier values for both scores of this pair; fromState takes the
// subject, test and sizes from it, and the result must not depend on those values.
TEST(TestRunner, ScoresFromZeroWhateverTheSharedStateHolds)
{
    EvrimoDb db;
    const qint32 kod = db.addSubject(QStringLiteral("Свежев"));
    MdlPsy &state = appState();
    state.KoD = kod;
    state.NumTst = numTstOf(Tst::EhlersSuccess);
    state.NamTst = QStringLiteral("Элерс");
    state.KolVopr = 41;
    state.KolVar = 2;
    state.arrays = TestArrays::create(41, 2);
    state.scores[Sc::ElMu] = Score::whole(25); // left over in memory from an earlier run
    state.scores[Sc::ElIn] = Score::whole(7);
    TestRun run = TestRun::fromState(state);
    ASSERT_TRUE(run.load(db.conn).ok());
    // Every answer is variant 2, so both runs answer alike.
    for (int i = 1; i <= 41; ++i)
        run.answer(2);
    run.score();
    // Only ElMu is recorded for this test; ElIn belongs to the other one.
    ASSERT_EQ(run.record().size(), 1);
    EXPECT_EQ(run.record().front().first, Sc::ElMu);
    const Score fresh = run.record().front().second;

    // Changing only the leftover value must leave the result as it was.
    state.scores[Sc::ElMu] = Score::whole(0);
    TestRun again = TestRun::fromState(state);
    ASSERT_TRUE(again.load(db.conn).ok());
    for (int i = 1; i <= 41; ++i)
        again.answer(2);
    again.score();
    EXPECT_EQ(again.record().front().second, fresh) << "what memory held before does not enter the result";

    // save writes the record to the subject's PsyP row, and applyTo copies it into the shared
    // state.
    ASSERT_TRUE(run.save(db.conn).ok());
    run.applyTo(state);
    EXPECT_EQ(state.scores[Sc::ElMu], fresh);
    EXPECT_EQ(state.scores[Sc::ElIn], Score::whole(7)) << "the other test's value stays";
    EXPECT_EQ(db.stored(kod)[Sc::ElMu], fresh);
    // The database holds 0 for ElIn, not the 7 left in memory: the leftover never reaches the row.
    EXPECT_EQ(db.stored(kod)[Sc::ElIn], Score::whole(0));

    // With the state now naming another subject, applyTo must leave its scores alone.
    state.KoD = kod + 1;
    state.scores[Sc::ElMu] = Score::whole(3);
    run.applyTo(state);
    EXPECT_EQ(state.scores[Sc::ElMu], Score::whole(3)) << "another subject's scores are not touched";
}
