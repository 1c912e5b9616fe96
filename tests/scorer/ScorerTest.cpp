// The scorer against a database made here: the same values and text as the program's scoring for the same answers,
// the points taken in question order, the refusals of a catalogue that does not fit, and the real binary.
#include "ScorerCore.h"
#include "TestSupport.h"

#include "base/NumberFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace scorer;

namespace {

// Test number of the Spielberger test in this catalogue. The refusals below name it as "(номер
// 5)", and the binary receives it as the argument "5".
constexpr int kSpielberger = 5;
constexpr int kSpielbergerItems = 40;

// Points of variant k of question i: odd questions count forward, even ones backward, so a question that took
// another question's points would score differently.
double pointsOf(int i, int k, int kolVar)
{
    // Worked example with kolVar 4: question 1 variant 3 gives 3 points, while question 2 variant
    // 3 gives 4 + 1 - 3 = 2. The same variant on neighbouring questions therefore differs unless
    // the variant is the middle one.
    return i % 2 == 1 ? k : kolVar + 1 - k;
}

// Answers that give every Spielberger question one point: .25 on both scales.
QVector<qint16> onePointEach()
{
    // Traced through pointsOf with kolVar 4: odd questions answer 1 and get 1 point, and even
    // questions answer 4 and get 4 + 1 - 4 = 1 point.
    QVector<qint16> a;
    for (int i = 1; i <= kSpielbergerItems; ++i)
        a.append(static_cast<qint16>(i % 2 == 1 ? 1 : 4));
    return a;
}

// Answers that are fixed for a given seed and always lie in 1..variants. For example, with
// variants 4 and seed 0, question 1 gives 1 + 5 % 4 = 2 and question 3 gives 1 + 46 % 4 = 3.
QVector<qint16> mixedAnswers(int count, int variants, int seed)
{
    QVector<qint16> a;
    for (int i = 1; i <= count; ++i)
        a.append(static_cast<qint16>(1 + (i * i * 5 + seed * (i + 3) + i / 3) % variants));
    return a;
}

// What a finished run on the test screen gives for these answers and points.
SheetResult programResult(int numTst, int kolVopr, int kolVar, const QVector<qint16> &answers, bool withPoints)
{
    // Otv and Bal are indexed from 1, and Bal is indexed variant first. With withPoints false, Bal
    // is left as create made it, for tests scored by answers alone.
    TestArrays arrays = TestArrays::create(kolVopr, kolVar);
    for (int i = 1; i <= kolVopr; ++i) {
        arrays.Otv[i] = answers[i - 1];
        for (int k = 1; withPoints && k <= kolVar; ++k)
            arrays.Bal[k][i] = pointsOf(i, k, kolVar);
    }
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    // value() is taken unchecked, so numTst must be a test number the program knows.
    const Tst test = testOfNumber(numTst).value();
    scoreTest(test, pass);
    // Bundles the record, text and AzL exactly as the scorer's SheetResult holds them, so
    // expectSame can compare the two field by field.
    return {resultRecord(test, scores, pass.AzL), pass.resultText, pass.AzL};
}

// One sheet line: the id, then each answer after a comma, ending in a newline. For example, "b1"
// with answers {1, 2} gives "b1,1,2\n".
QString csvRow(const QString &id, const QVector<qint16> &answers)
{
    QString s = id;
    for (qint16 a : answers)
        s += u',' + QString::number(a);
    return s + u'\n';
}

class Scorer : public ::testing::Test {
protected:
    // Every catalogue row is written before its questions. NumVopr is always i * 10, so the gaps
    // between numbers are part of what the scorer must handle.
    void SetUp() override
    {
        auto created = store::Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        m_conn = created.value();
        catalogue(1, QStringLiteral("Тест Кейрси"), 70, 2);
        catalogue(4, QStringLiteral("Тест Айзенка"), 57, 2);
        // Tests scored by answers alone still need their questions: the test screen would not start them without.
        for (int i = 1; i <= 70; ++i)
            question(1, i * 10, 2);
        for (int i = 1; i <= 57; ++i)
            question(4, i * 10, 2);
        catalogue(kSpielberger, QStringLiteral("Тест Спилбергера"), kSpielbergerItems, 4);
        // Entered from the last question to the first, with gaps: only NumVopr may give the order.
        for (int i = kSpielbergerItems; i >= 1; --i)
            question(kSpielberger, i * 10, 4);
        // Mehrabian's questions are inserted in swapped pairs (2, 1, 4, 3, …), so insertion order
        // again differs from NumVopr order.
        catalogue(2, QStringLiteral("Тест Мехрабиана"), 32, 7);
        for (int i : {2,  1,  4,  3,  6,  5,  8,  7,  10, 9,  12, 11, 14, 13, 16, 15,
                      18, 17, 20, 19, 22, 21, 24, 23, 26, 25, 28, 27, 30, 29, 32, 31})
            question(2, i * 10, 7);
    }

    void catalogue(int numTst, const QString &name, int kolVopr, int kolVar)
    {
        run(QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES (?, ?, ?, ?)"),
            {numTst, name, kolVopr, kolVar});
    }

    // i recovers the question's place from the i * 10 numbering. The stored points therefore equal
    // pointsOf(i, …), the same points programResult puts into Bal.
    void question(int numTst, int numVopr, int kolVar)
    {
        const int i = numVopr / 10;
        QVariantList binds{numTst, numVopr, QStringLiteral("Вопрос %1").arg(i)};
        // All seven Var and seven Bal columns are always bound. Variants beyond kolVar get a null
        // QVariant, so the row holds nothing there.
        for (int k = 1; k <= 7; ++k)
            binds.append(k <= kolVar ? QVariant(QStringLiteral("вариант %1").arg(k)) : QVariant());
        for (int k = 1; k <= 7; ++k)
            binds.append(k <= kolVar ? QVariant(pointsOf(i, k, kolVar)) : QVariant());
        run(QStringLiteral("INSERT INTO Psy (NumTst, NumVopr, Sent, Var1, Var2, Var3, Var4, Var5, Var6, Var7, "
                           "Bal1, Bal2, Bal3, Bal4, Bal5, Bal6, Bal7) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            binds);
    }

    void run(const QString &sql, const QVariantList &binds = {})
    {
        auto r = store::exec(m_conn, sql, binds);
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    }

    // When loading fails, the error is reported and an empty ScorableTest is returned, so a single
    // bad test does not stop the rest of a loop.
    ScorableTest load(int numTst)
    {
        auto t = loadScorableTest(m_conn, numTst);
        EXPECT_TRUE(t.ok()) << (t.ok() ? std::string() : t.error().message.toStdString());
        return t.ok() ? t.value() : ScorableTest{};
    }

    // Returns the full path for use as a command-line argument. The QFile is closed when it goes
    // out of scope, so the bytes are on disk before the binary runs.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    ScopedWorkDir m_dir;
    store::ConnectionPtr m_conn;
};

// The sizes are asserted first, so the pairwise loop never indexes past either record. Columns are
// compared by id and value in order, and a failing value names its column.
void expectSame(const SheetResult &got, const SheetResult &want)
{
    EXPECT_EQ(got.resultText, want.resultText);
    EXPECT_EQ(got.AzL, want.AzL);
    ASSERT_EQ(got.record.size(), want.record.size());
    for (qsizetype c = 0; c < want.record.size(); ++c) {
        EXPECT_EQ(got.record[c].first, want.record[c].first);
        EXPECT_EQ(got.record[c].second, want.record[c].second) << scoreColumn(want.record[c].first).name;
    }
}

} // namespace

TEST_F(Scorer, TakesThePointsInQuestionOrderAndPrintsAsTheTestScreen)
{
    // The questions were inserted from 40 down to 1. QSent[1] holding "Вопрос 1" shows the loader
    // ordered them by NumVopr.
    const ScorableTest test = load(kSpielberger);
    EXPECT_EQ(test.KolVopr, kSpielbergerItems);
    EXPECT_EQ(test.arrays.QSent[1], QStringLiteral("Вопрос 1"));
    EXPECT_EQ(test.arrays.QSent[40], QStringLiteral("Вопрос 40"));

    EXPECT_EQ(formatSheetResult(QStringLiteral("7А-01"), scoreSheet(test, onePointEach())),
              testData(QStringLiteral("scorer/spielberger-one-point-each.txt")));
}

TEST_F(Scorer, GivesWhatTheProgramsScoringGives)
{
    struct Case {
        int numTst;
        int kolVopr;
        int kolVar;
        bool points;
    };
    // Tests 1 and 4 are scored without points, as in SetUp, which gives them only answers. Tests 2
    // and 5 take the points from the catalogue. Each test is run for four seeds.
    const Case cases[] = {
        {1, 70, 2, false}, {2, 32, 7, true}, {4, 57, 2, false}, {kSpielberger, kSpielbergerItems, 4, true}};
    for (const Case &c : cases) {
        const ScorableTest test = load(c.numTst);
        for (int seed = 0; seed < 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "test " << c.numTst << ", seed " << seed);
            const QVector<qint16> answers = mixedAnswers(c.kolVopr, c.kolVar, seed);
            const SheetResult want = programResult(c.numTst, c.kolVopr, c.kolVar, answers, c.points);
            // Guards against two empty texts comparing equal and passing trivially.
            ASSERT_FALSE(want.resultText.isEmpty());
            expectSame(scoreSheet(test, answers), want);
        }
    }
}

TEST_F(Scorer, AnAnnulledEysenckRunShowsTheZerosItStores)
{
    // Every answer starts at 2, and only items 6, 24 and 36 are set to 1. The assertion below
    // checks that this is enough for AzL to exceed 5.
    QVector<qint16> answers(57, 2);
    for (int lie : {6, 24, 36})
        answers[lie - 1] = 1;
    const SheetResult want = programResult(4, 57, 2, answers, false);
    ASSERT_GT(want.AzL, 5) << "the answers must hold six lie answers";

    const QString out = formatSheetResult(QStringLiteral("a"), scoreSheet(load(4), answers));
    // When the run is annulled, the sheet prints its id, then AzE and AzN as 0, then the program's
    // text.
    EXPECT_EQ(out, QStringLiteral("a\nAzE = 0\nAzN = 0\n") + want.resultText + u'\n');
}

TEST_F(Scorer, RefusesACatalogueThatDoesNotFitTheScoring)
{
    // Each setup step below breaks exactly one test. Test 13 lies outside 1..12, and test 12 is
    // never catalogued. Tests 9, 10 and 11 are given counts the scoring rejects. Question 330
    // gives test 2 a 33rd question. Test 3 loses Bal6 of question 17. Test 5 gets text points at
    // question 10.
    catalogue(13, QStringLiteral("Свой тест"), 10, 2);
    catalogue(9, QStringLiteral("Элерс 1"), 40, 2);
    catalogue(10, QStringLiteral("Элерс 2"), 30, 5);
    catalogue(11, QStringLiteral("Стреляу"), 134, 2);
    question(2, 330, 7); // one question more than the catalogue lists
    catalogue(3, QStringLiteral("Мехрабиан 30"), 30, 7);
    for (int i = 1; i <= 30; ++i)
        question(3, i * 10, 7);
    // NumVopr 170 is question 17, as the expected message for test 3 states.
    run(QStringLiteral("UPDATE Psy SET Bal6 = NULL WHERE NumTst = 3 AND NumVopr = 170"));
    // A later row of the same number wins: test 1 now lists too few questions.
    catalogue(1, QStringLiteral("Тест Кейрси"), 69, 2);

    // Points that are not numbers pass the catalogue check; the scorer refuses them all the same.
    run(QStringLiteral("UPDATE Psy SET Bal2 = 'два' WHERE NumTst = 5 AND NumVopr = 100"));

    // The refusals of the test screen, word for word.
    const auto unfit = [](const char *reason) -> QString {
        return QString::fromUtf8(reason) + QStringLiteral("\nКаталог тестов в базе данных не соответствует программе.");
    };
    const std::pair<int, QString> cases[] = {
        {13, QStringLiteral("Тест 13 программа не оценивает: оцениваются тесты с 1 по 12.")},
        {12, QStringLiteral("В каталоге тестов (таблица PerPsyTst) нет теста с номером 12.")},
        {1, unfit("Тест «Тест Кейрси» (номер 1) не может быть начат: в каталоге указано вопросов 69, а нужно 70.")},
        {9, unfit("Тест «Элерс 1» (номер 9) не может быть начат: в каталоге указано вопросов 40, а нужно 41.")},
        {10, unfit("Тест «Элерс 2» (номер 10) не может быть начат: в каталоге указано вариантов ответа 5, а нужно 2, "
                   "3, 4 или 7, не меньше 3.")},
        {11, unfit("Тест «Стреляу» (номер 11) не может быть начат: в каталоге указано вариантов ответа 2, а нужно 2, "
                   "3, 4 или 7, не меньше 3.")},
        {2, unfit("Тест «Тест Мехрабиана» (номер 2) не может быть начат: в базе данных больше вопросов, чем 32.")},
        {3, unfit("Тест «Мехрабиан 30» (номер 3) не может быть начат: у вопроса 17 нет баллов варианта ответа 6.")},
        {kSpielberger, unfit("Тест «Тест Спилбергера» (номер 5) не может быть начат: у вопроса 10 нет баллов варианта "
                             "ответа 2.")},
    };
    // Each number is loaded on its own, so one refusal does not hide another. The message must
    // match exactly, including the catalogue line that unfit appends.
    for (const auto &[numTst, message] : cases) {
        auto t = loadScorableTest(m_conn, numTst);
        ASSERT_FALSE(t.ok()) << numTst;
        EXPECT_EQ(t.error().message, message);
    }
}

// Points that are not finite, or that would take a value beyond 0 to 1, are refused before anything is scored.
TEST_F(Scorer, RefusesPointsOutsideTheTestsRange)
{
    // Each value goes into Bal2 of question 3 (NumVopr 30) of Spielberger, which has 4 variants,
    // hence the range 0 to 4. The cases cover infinite or unparsable text, huge finite numbers, a
    // negative and just above 4.
    const std::pair<const char *, const char *> cases[] = {
        {"9e999", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"'inf'", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"'nan'", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"1e308", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"1e300", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"-1000", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
        {"4.5", "у вопроса 3 баллы варианта ответа 2 должны быть числом от 0 до 4"},
    };
    for (const auto &[points, reason] : cases) {
        SCOPED_TRACE(points);
        // Every case overwrites the same cell, so exactly one bad value is present at each load.
        run(QStringLiteral("UPDATE Psy SET Bal2 = %1 WHERE NumTst = 5 AND NumVopr = 30").arg(QLatin1String(points)));
        auto t = loadScorableTest(m_conn, kSpielberger);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.error().message, QStringLiteral("Тест «Тест Спилбергера» (номер 5) не может быть начат: ") +
                                         QString::fromUtf8(reason) +
                                         QStringLiteral(".\nКаталог тестов в базе данных не соответствует программе."));
    }
    // 1.7 is within range even though it is not an integer. Loading succeeds again, which shows
    // the refusals came only from that cell.
    run(QStringLiteral("UPDATE Psy SET Bal2 = 1.7 WHERE NumTst = 5 AND NumVopr = 30"));
    EXPECT_TRUE(loadScorableTest(m_conn, kSpielberger).ok());
}

TEST_F(Scorer, TheBinaryScoresEverySheetOrNone)
{
    const QVector<qint16> second = mixedAnswers(kSpielbergerItems, 4, 1);
    const QString header = QStringLiteral("id,...\n");
    const QString good =
        writeFile(QStringLiteral("good.csv"), (header + csvRow(QStringLiteral("7А-01"), onePointEach())).toUtf8());
    const QString more = writeFile(QStringLiteral("more.csv"), csvRow(QStringLiteral("7А-02"), second).toUtf8());
    QVector<qint16> short39 = second;
    short39.removeLast();
    const QString bad =
        writeFile(QStringLiteral("bad.csv"), (csvRow(QStringLiteral("b1"), second) +
                                              csvRow(QStringLiteral("b2"), short39) + QStringLiteral("b3,1,2,x\n"))
                                                 .toUtf8());
    const QString db = m_dir.file(QStringLiteral("BDPsy.mdb"));
    const QString noDb = m_dir.file(QStringLiteral("нет.mdb"));
    // Drops this process's connection, so the binary is the only one to open the database file.
    m_conn.reset();

    // Expected output for good.csv followed by more.csv. The first sheet reuses the stored
    // reference text, the second goes through programResult, and a newline separates them.
    const QString scored =
        testData(QStringLiteral("scorer/spielberger-one-point-each.txt")) + u'\n' +
        formatSheetResult(QStringLiteral("7А-02"), programResult(kSpielberger, kSpielbergerItems, 4, second, true));
    const QString badFaults = QStringLiteral("Файл «%1», строка 2: число ответов 39, а вопросов в тесте 40.\n"
                                             "Файл «%1», строка 3: число ответов 3, а вопросов в тесте 40.\n"
                                             "Ни один бланк не оценён: исправьте ошибки и запустите снова.\n")
                                  .arg(bad);

    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        QString out;
        QString err;      // compared whole
        QByteArray input; // given through a pipe on standard input
    };
    const QString spielberger = QStringLiteral("5");
    // A nonzero exit code comes with empty standard output in every case, meaning a single fault
    // writes no sheet at all. "нет.mdb" as given is resolved in the working directory set below,
    // yet the message quotes it unchanged.
    const Case cases[] = {
        {"two files", {spielberger, db, good, more}, 0, scored, {}, {}},
        {"a bad file stops all", {spielberger, db, good, bad}, 1, {}, badFaults, {}},
        {"no database",
         {spielberger, noDb, good},
         1,
         {},
         QStringLiteral("Файл базы данных «%1» не найден.\n").arg(noDb),
         {}},
        {"a database named as given",
         {spielberger, QStringLiteral("нет.mdb"), good},
         1,
         {},
         QStringLiteral("Файл базы данных «нет.mdb» не найден.\n"),
         {}},
        {"not a number", {QStringLiteral("пять"), db, good}, 2, {}, {}, {}},
        {"sheets from a pipe",
         {spielberger, db, QStringLiteral("/dev/stdin"), more},
         0,
         scored,
         {},
         (header + csvRow(QStringLiteral("7А-01"), onePointEach())).toUtf8()},
        {"an endless device",
         {spielberger, db, QStringLiteral("/dev/zero")},
         1,
         {},
         QStringLiteral("Файл «/dev/zero» больше 64 МиБ: это не файл с бланками.\nНи один бланк не оценён: исправьте "
                        "ошибки и запустите снова.\n"),
         {}},
        {"another test's sheets",
         {spielberger, db, QStringLiteral("/dev/stdin")},
         1,
         {},
         QStringLiteral("Файл «/dev/stdin», строка 1: бланки заполнены для теста 10 (так указано в заголовке), а "
                        "оценивается тест 5.\nНи один бланк не оценён: исправьте ошибки и запустите снова.\n"),
         (QStringLiteral("id,тест=10\n") + csvRow(QStringLiteral("7А-01"), onePointEach())).toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        // Relative names in the arguments, such as "нет.mdb", are taken from the test's directory.
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(EVRIMO_SCORE_BIN), c.args);
        ASSERT_TRUE(p.waitForStarted(60000));
        // The input is written, then the channel is closed so the child sees end of input on
        // /dev/stdin. When input is empty, the channel is just closed.
        p.write(c.input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(out, c.out);
        // For exit code 2, only the opening sentence of standard error is fixed, so anything the
        // binary prints after it is not compared.
        if (c.exitCode == 2)
            EXPECT_TRUE(err.startsWith(QStringLiteral("Номер теста «пять» — не целое число."))) << err.toStdString();
        else
            EXPECT_EQ(err, c.err);
    }
}
