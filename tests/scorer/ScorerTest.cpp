// The scorer against a database made here: the same values and text as the program's scoring for the same answers,
// the points taken in question order, the refusals of a catalogue that does not fit, and the real binary.
#include "ScorerCore.h"
#include "TestSupport.h"

#include "shell/NumberFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace scorer;

namespace {

constexpr int kSpielberger = 5;
constexpr int kSpielbergerItems = 40;

// Points of variant k of question i: odd questions count forward, even ones backward, so a question that took
// another question's points would score differently.
double pointsOf(int i, int k, int kolVar)
{
    return i % 2 == 1 ? k : kolVar + 1 - k;
}

// Answers that give every Spielberger question one point: .25 on both scales.
QVector<qint16> onePointEach()
{
    QVector<qint16> a;
    for (int i = 1; i <= kSpielbergerItems; ++i)
        a.append(static_cast<qint16>(i % 2 == 1 ? 1 : 4));
    return a;
}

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
    TestArrays arrays = TestArrays::create(kolVopr, kolVar);
    for (int i = 1; i <= kolVopr; ++i) {
        arrays.Otv[i] = answers[i - 1];
        for (int k = 1; withPoints && k <= kolVar; ++k)
            arrays.Bal[k][i] = pointsOf(i, k, kolVar);
    }
    ScoreSet scores;
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(numTst, pass);
    return {resultRecord(numTst, scores, pass.AzL), pass.txtSent, pass.AzL};
}

QString csvRow(const QString &id, const QVector<qint16> &answers)
{
    QString s = id;
    for (qint16 a : answers)
        s += u',' + QString::number(a);
    return s + u'\n';
}

class Scorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto created = store::Connection::createFile(m_dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        m_conn = created.value();
        catalogue(1, QStringLiteral("Тест Кейрси"), 70, 2);
        catalogue(4, QStringLiteral("Тест Айзенка"), 57, 2);
        catalogue(kSpielberger, QStringLiteral("Тест Спилбергера"), kSpielbergerItems, 4);
        // Entered from the last question to the first, with gaps: only NumVopr may give the order.
        for (int i = kSpielbergerItems; i >= 1; --i)
            question(kSpielberger, i * 10, 4);
        catalogue(2, QStringLiteral("Тест Мехрабиана"), 32, 7);
        for (int i : {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15, 18, 17, 20, 19, 22, 21, 24, 23, 26, 25, 28,
                      27, 30, 29, 32, 31})
            question(2, i * 10, 7);
    }

    void catalogue(int numTst, const QString &name, int kolVopr, int kolVar)
    {
        run(QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES (?, ?, ?, ?)"),
            {numTst, name, kolVopr, kolVar});
    }

    void question(int numTst, int numVopr, int kolVar)
    {
        const int i = numVopr / 10;
        QVariantList binds{numTst, numVopr, QStringLiteral("Вопрос %1").arg(i)};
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

    ScorableTest load(int numTst)
    {
        auto t = loadScorableTest(m_conn, numTst);
        EXPECT_TRUE(t.ok()) << (t.ok() ? std::string() : t.error().message.toStdString());
        return t.ok() ? t.value() : ScorableTest{};
    }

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

void expectSame(const SheetResult &got, const SheetResult &want)
{
    EXPECT_EQ(got.txtSent, want.txtSent);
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
    const ScorableTest test = load(kSpielberger);
    EXPECT_EQ(test.KolVopr, kSpielbergerItems);
    EXPECT_EQ(test.arrays.QSent[1], QStringLiteral("Вопрос 1"));
    EXPECT_EQ(test.arrays.QSent[40], QStringLiteral("Вопрос 40"));

    EXPECT_EQ(formatSheetResult(QStringLiteral("7А-01"), scoreSheet(test, onePointEach())),
              QStringLiteral("7А-01\n"
                             "SPS = .25\n"
                             "SpL = .25\n"
                             "Тревожность - личная:  .25   ситуативная:  .25\n"));
}

TEST_F(Scorer, GivesWhatTheProgramsScoringGives)
{
    struct Case {
        int numTst;
        int kolVopr;
        int kolVar;
        bool points;
    };
    const Case cases[] = {
        {1, 70, 2, false}, {2, 32, 7, true}, {4, 57, 2, false}, {kSpielberger, kSpielbergerItems, 4, true}};
    for (const Case &c : cases) {
        const ScorableTest test = load(c.numTst);
        for (int seed = 0; seed < 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "test " << c.numTst << ", seed " << seed);
            const QVector<qint16> answers = mixedAnswers(c.kolVopr, c.kolVar, seed);
            const SheetResult want = programResult(c.numTst, c.kolVopr, c.kolVar, answers, c.points);
            ASSERT_FALSE(want.txtSent.isEmpty());
            expectSame(scoreSheet(test, answers), want);
        }
    }
}

TEST_F(Scorer, AnAnnulledEysenckRunShowsTheZerosItStores)
{
    QVector<qint16> answers(57, 2);
    for (int lie : {6, 24, 36})
        answers[lie - 1] = 1;
    const SheetResult want = programResult(4, 57, 2, answers, false);
    ASSERT_GT(want.AzL, 5) << "the answers must hold six lie answers";

    const QString out = formatSheetResult(QStringLiteral("a"), scoreSheet(load(4), answers));
    EXPECT_EQ(out, QStringLiteral("a\nAzE = 0\nAzN = 0\n") + want.txtSent + u'\n');
}

TEST_F(Scorer, RefusesACatalogueThatDoesNotFitTheScoring)
{
    catalogue(13, QStringLiteral("Свой тест"), 10, 2);
    catalogue(9, QStringLiteral("Элерс 1"), 40, 2);
    catalogue(10, QStringLiteral("Элерс 2"), 30, 5);
    catalogue(11, QStringLiteral("Стреляу"), 134, 2);
    question(2, 330, 7); // one question more than the catalogue lists
    catalogue(3, QStringLiteral("Мехрабиан 30"), 30, 7);
    for (int i = 1; i <= 30; ++i)
        question(3, i * 10, 7);
    run(QStringLiteral("UPDATE Psy SET Bal6 = NULL WHERE NumTst = 3 AND NumVopr = 170"));
    // A later row of the same number wins: test 1 now lists too few questions.
    catalogue(1, QStringLiteral("Тест Кейрси"), 69, 2);

    const std::pair<int, const char *> cases[] = {
        {13, "Тест 13 программа не оценивает: оцениваются тесты с 1 по 12."},
        {12, "В каталоге тестов (таблица PerPsyTst) нет теста с номером 12."},
        {1, "Строка каталога: тест 1 «Тест Кейрси» не подходит для оценки: вопросов 69, а оценка читает ответы "
            "на 70."},
        {9, "Строка каталога: тест 9 «Элерс 1» не подходит для оценки: вопросов 40, а оценка читает ответы на 41."},
        {10, "Строка каталога: тест 10 «Элерс 2» не подходит для оценки: вариантов ответа 5, а бывает 2, 3, 4 или 7."},
        {11, "Строка каталога: тест 11 «Стреляу» не подходит для оценки: вариантов ответа 2, а оценка принимает "
             "ответы до 3."},
        {2, "В таблице Psy у теста 2 вопросов 33, а в каталоге 32: без баллов всех вопросов тест не оценить."},
        {3, "В таблице Psy у вопроса 17 (NumVopr = 170) теста 3 нет баллов варианта 6."},
    };
    for (const auto &[numTst, message] : cases) {
        auto t = loadScorableTest(m_conn, numTst);
        ASSERT_FALSE(t.ok()) << numTst;
        EXPECT_EQ(t.error().message, QString::fromUtf8(message));
    }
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
    const QString bad = writeFile(QStringLiteral("bad.csv"),
                                  (csvRow(QStringLiteral("b1"), second) + csvRow(QStringLiteral("b2"), short39) +
                                   QStringLiteral("b3,1,2,x\n"))
                                      .toUtf8());
    const QString db = m_dir.file(QStringLiteral("BDPsy.mdb"));
    const QString noDb = m_dir.file(QStringLiteral("нет.mdb"));
    m_conn.reset();

    const QString scored = QStringLiteral("7А-01\nSPS = .25\nSpL = .25\nТревожность - личная:  .25   ситуативная:  "
                                          ".25\n\n") +
                           formatSheetResult(QStringLiteral("7А-02"),
                                             programResult(kSpielberger, kSpielbergerItems, 4, second, true));
    const QString badFaults = QStringLiteral("Файл «%1», строка 2: число ответов 39, а вопросов в тесте 40.\n"
                                             "Файл «%1», строка 3: число ответов 3, а вопросов в тесте 40.\n"
                                             "Ни один бланк не оценён: исправьте ошибки и запустите снова.\n")
                                  .arg(bad);

    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        QString out;
        QString err; // compared whole
    };
    const Case cases[] = {
        {"two files", {QStringLiteral("5"), db, good, more}, 0, scored, {}},
        {"a bad file stops all", {QStringLiteral("5"), db, good, bad}, 1, {}, badFaults},
        {"no database", {QStringLiteral("5"), noDb, good}, 1, {}, store::missingDatabaseMessage(noDb) + u'\n'},
        {"not a number", {QStringLiteral("пять"), db, good}, 2, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(EVRIMO_SCORE_BIN), c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(out, c.out);
        if (c.exitCode == 2)
            EXPECT_TRUE(err.startsWith(QStringLiteral("Номер теста «пять» — не целое число."))) << err.toStdString();
        else
            EXPECT_EQ(err, c.err);
    }
}
