// The dispatch by test number, what each test needs of its catalogue row, and the result record.
#include "ScoringTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct InstrumentRow {
    int numTst;
    int items;
    int maxAnswer;
    bool usesPoints;
};
constexpr std::array<InstrumentRow, 12> kCatalogue{{
    {1, 70, 2, false},
    {2, 32, 7, true},
    {3, 30, 7, true},
    {4, 57, 2, false},
    {5, 40, 4, true},
    {6, 566, 2, false},
    {7, 88, 2, false},
    {8, 80, 1, false},
    {9, 41, 2, false},
    {10, 30, 3, false},
    {11, 134, 3, false},
    {12, 105, 3, false},
}};

// The test of a row, through the conversion every number read from outside takes.
Tst testOf(const InstrumentRow &row)
{
    return testOfNumber(row.numTst).value();
}

// A full run of the test: every answer 1, every variant worth as many points as its number.
TestArrays fullRun(Tst test)
{
    const Instrument *info = &instrument(test);
    Answers a(info->items, std::max(info->maxAnswer, 2), 1);
    a.pointsByVariant({1, 2, 3, 4, 5, 6, 7});
    return a;
}

// A ScoreSet with a mark in every value, to see which ones a step touches.
ScoreSet marked()
{
    ScoreSet s;
    for (const auto &c : scoreColumns())
        s[c.id] = Score::ofDouble(0.77);
    return s;
}

} // namespace

TEST(Dispatch, InstrumentOfEveryTest)
{
    for (const auto &row : kCatalogue) {
        SCOPED_TRACE(row.numTst);
        const Instrument *info = instrumentOf(row.numTst);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->numTst(), row.numTst);
        EXPECT_EQ(info->items, row.items);
        EXPECT_EQ(info->maxAnswer, row.maxAnswer);
        EXPECT_EQ(info->usesPoints, row.usesPoints);
    }
    for (int n : {-1, 0, 13, 99})
        EXPECT_EQ(instrumentOf(n), nullptr) << n;
}

// Each key reaches no item beyond the test's question count.
TEST(Dispatch, KeysStayWithinTheirTests)
{
    const std::pair<Tst, std::span<const ScaleKey>> keys[] = {
        {Tst::Eysenck, eysenckKey()},     {Tst::Leonhard, leonhardKey()},
        {Tst::Potemkina, potemkinaKey()}, {Tst::EhlersSuccess, {&ehlersMuKey(), 1}},
        {Tst::Strelau, strelauKey()},     {Tst::Cattell, cattellKey()}};
    for (auto [test, key] : keys) {
        const int items = instrument(test).items;
        const int maxAnswer = instrument(test).maxAnswer;
        for (const ScaleKey &scale : key) {
            for (auto [item, answer] : entriesOf(scale)) {
                EXPECT_TRUE(item >= 1 && item <= items) << "test " << numTstOf(test) << ", item " << item;
                EXPECT_LE(answer, maxAnswer) << "test " << numTstOf(test) << ", item " << item;
            }
        }
    }
}

// Such a number never becomes a test, so no routine and no result record can be reached with it (a catalogue test of
// such a number runs and scores nothing: TestRunner.QuestionsInOrderAndMissingRowsStayEmpty).
TEST(Dispatch, NumbersOutsideTheCatalogueScoreNothing)
{
    for (int n : {-1, 0, 13, 99})
        EXPECT_EQ(testOfNumber(n), std::nullopt) << n;
}

// Every routine writes a text and touches only its own test's values.
TEST(Dispatch, EachTestScoresOnlyItsOwnValues)
{
    for (const auto &row : kCatalogue) {
        SCOPED_TRACE(row.numTst);
        ScoreSet scores = marked();
        for (Sc id : scoresOfTest(testOf(row)))
            scores[id] = Score::whole(0);
        const TestArrays answers = fullRun(testOf(row));
        ScoringPass pass{answers, scores, 0, {}};
        scoreTest(testOf(row), pass);
        EXPECT_FALSE(pass.resultText.isEmpty());
        for (const auto &c : scoreColumns()) {
            const auto own = scoresOfTest(testOf(row));
            const bool isOwn = std::find(own.begin(), own.end(), c.id) != own.end();
            if (isOwn)
                EXPECT_EQ(scores[c.id].kind(), c.single ? Score::Kind::Single : Score::Kind::Double) << c.name;
            else
                EXPECT_EQ(scores[c.id], Score::ofDouble(0.77)) << c.name;
        }
    }
}

// A catalogue row with fewer questions than the routine reads: the missing answers count as none.
TEST(Dispatch, ShortRunsAreScoredWithoutTheMissingAnswers)
{
    for (const auto &row : kCatalogue) {
        SCOPED_TRACE(row.numTst);
        Answers shortRun(3, 2, 1);
        const Outcome r = score(testOf(row), shortRun);
        EXPECT_FALSE(r.text.isEmpty());
        const Outcome none = score(testOf(row), TestArrays{});
        EXPECT_FALSE(none.text.isEmpty());
    }
    EXPECT_EQ(score(Tst::Leonhard, Answers(3, 2, 1)).scores,
              score(Tst::Leonhard, Answers(88, 2, 2).range(1, 3, 1).range(4, 88, 0)).scores);
}

TEST(Dispatch, ResultRecordWritesTheTestsColumnsInTheirForms)
{
    for (const auto &row : kCatalogue) {
        SCOPED_TRACE(row.numTst);
        const ScoreSet scores = marked();
        const auto record = resultRecord(testOf(row), scores, 0);
        const auto own = scoresOfTest(testOf(row));
        ASSERT_EQ(record.size(), static_cast<qsizetype>(own.size()));
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(record[i].first, own[i]);
            EXPECT_EQ(record[i].second, Score::ofDouble(0.77));
        }
    }
    EXPECT_EQ(resultRecord(Tst::Mmpi, ScoreSet{}, 0).size(), 30);
    EXPECT_EQ(resultRecord(Tst::Mehrabian32, ScoreSet{}, 0).front().first, Sc::Meh);
    EXPECT_EQ(resultRecord(Tst::Mehrabian30, ScoreSet{}, 0).front().first, Sc::Meh);
    EXPECT_EQ(resultRecord(Tst::EhlersSuccess, ScoreSet{}, 0).size(), 1);
    EXPECT_EQ(resultRecord(Tst::EhlersFailure, ScoreSet{}, 0).front().first, Sc::ElIn);
}

TEST(Dispatch, SingleValuesStaySingleInTheRecord)
{
    const std::pair<Tst, std::vector<Sc>> singles[] = {{Tst::Spielberger, {Sc::SpL}},
                                                       {Tst::Leonhard, {Sc::Le10}},
                                                       {Tst::Potemkina, {Sc::PoDe}},
                                                       {Tst::Strelau, {Sc::StrP}},
                                                       {Tst::Cattell, {Sc::KLI, Sc::KLQ4}}};
    for (const auto &[test, ids] : singles) {
        SCOPED_TRACE(numTstOf(test));
        const Outcome r = score(test, fullRun(test));
        for (const auto &[id, value] : resultRecord(test, r.scores, r.AzL)) {
            const bool single = std::find(ids.begin(), ids.end(), id) != ids.end();
            EXPECT_EQ(value.kind(), single ? Score::Kind::Single : Score::Kind::Double) << scoreColumn(id).name;
            EXPECT_EQ(value, r.scores[id]);
        }
    }
    ScoreSet mmpi;
    mmpi[Sc::MMCp] = Score::ofSingle(0.27f);
    const auto record = resultRecord(Tst::Mmpi, mmpi, 0);
    const auto cp = std::find_if(record.begin(), record.end(), [](const auto &p) { return p.first == Sc::MMCp; });
    ASSERT_NE(cp, record.end());
    EXPECT_EQ(cp->second, Score::ofSingle(0.27f));
}

// Six lie answers or more annul the Eysenck result: whole zeros whatever the scores hold.
TEST(Dispatch, EysenckRecordAfterTheLieCount)
{
    ScoreSet scores;
    scores[Sc::AzE] = Score::ofDouble(0.54);
    scores[Sc::AzN] = Score::ofDouble(0.25);
    const auto kept = resultRecord(Tst::Eysenck, scores, 5);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0], std::make_pair(Sc::AzE, Score::ofDouble(0.54)));
    EXPECT_EQ(kept[1], std::make_pair(Sc::AzN, Score::ofDouble(0.25)));
    const auto annulled = resultRecord(Tst::Eysenck, scores, 6);
    ASSERT_EQ(annulled.size(), 2);
    EXPECT_EQ(annulled[0], std::make_pair(Sc::AzE, Score::whole(0)));
    EXPECT_EQ(annulled[1], std::make_pair(Sc::AzN, Score::whole(0)));
    // the lie count matters for test 4 only
    EXPECT_EQ(resultRecord(Tst::Spielberger, scores, 9)[0].second, scores[Sc::SPS]);

    // a whole pass with every answer 1: lies on items 6, 24 and 36 only, so the result stands
    const Outcome r = score(Tst::Eysenck, Answers(57, 2, 1));
    EXPECT_EQ(r.AzL, 3);
    EXPECT_EQ(resultRecord(Tst::Eysenck, r.scores, r.AzL)[0].second, Score::ofDouble(0.62));
    // every answer 2: six lies, annulled
    const Outcome lying = score(Tst::Eysenck, Answers(57, 2, 2));
    EXPECT_EQ(lying.AzL, 6);
    EXPECT_EQ(resultRecord(Tst::Eysenck, lying.scores, lying.AzL)[0].second, Score::whole(0));
}

// The most points a variant may carry keeps every value of a test scored by points between 0 and 1.
TEST(Dispatch, MaxPointsPerItemOfTheTestsScoredByPoints)
{
    for (const auto &[test, most] : {std::pair{Tst::Mehrabian32, 7.0},
                                     {Tst::Mehrabian30, 7.0},
                                     {Tst::Spielberger, 4.0},
                                     {Tst::Keirsey, 0.0},
                                     {Tst::Mmpi, 0.0}})
        EXPECT_EQ(maxPointsPerItem(test), most) << numTstOf(test);
}

// Every run a test's routine can score fits the test's descriptor, and what does not fit is named: the check that
// stands before a run is stored or rescored.
TEST(Dispatch, ARunFitsItsTestOnlyWithItsAnswersColumnsAndValues)
{
    for (const auto &row : kCatalogue) {
        SCOPED_TRACE(row.numTst);
        const int variants = instrument(testOf(row)).variants;
        for (int answer = 0; answer <= variants; ++answer) {
            Answers a(row.items, std::max(variants, 2), answer);
            a.pointsByVariant({1, 2, 3, 4, 5, 6, 7});
            const TestArrays arrays = a;
            ScoreSet scores;
            ScoringPass pass{arrays, scores, 0, {}};
            scoreTest(testOf(row), pass);
            const auto record = resultRecord(testOf(row), scores, pass.AzL);
            EXPECT_EQ(recordFault(testOf(row), record), std::nullopt) << answer;
            EXPECT_EQ(answersFault(testOf(row), QVector<qint16>(row.items, qint16(answer)), variants), std::nullopt);
        }
    }
    const auto keirsey = [](Score value) {
        QVector<std::pair<Sc, Score>> record;
        for (Sc id : scoresOfTest(Tst::Keirsey))
            record.append({id, value});
        return record;
    };
    QVector<std::pair<Sc, Score>> mmpiAsKeirsey = keirsey(Score::ofDouble(0.5));
    mmpiAsKeirsey[0].first = Sc::MMA;
    struct Case {
        const char *what;
        std::optional<QString> fault;
        const char *expected;
    };
    const std::array<Case, 8> cases{{
        {"test 99", noSuchTest(99), "теста с номером 99 нет"},
        {"3 answers for test 1", answersFault(Tst::Keirsey, {1, 2, 1}, 2), "ответов 3, а вопросов в тесте 70"},
        {"an answer beyond the variants", answersFault(Tst::EhlersSuccess, QVector<qint16>(41, 3), 2),
         "ответ на вопрос 1 — 3, а вариантов ответа 2"},
        {"a negative answer", answersFault(Tst::EhlersSuccess, QVector<qint16>(41, -1), 2), "ответ на вопрос 1 — -1"},
        {"an MMPI column in test 1", recordFault(Tst::Keirsey, mmpiAsKeirsey), "столбцы результата (MMA, KeI"},
        {"-1e308", recordFault(Tst::Keirsey, keirsey(Score::ofDouble(-1e308))), "значение KeE = -1e+308"},
        {"infinity", recordFault(Tst::Keirsey, keirsey(Score::ofDouble(std::numeric_limits<double>::infinity()))),
         "inf"},
        {"more than the questions", recordFault(Tst::Keirsey, keirsey(Score::whole(71))), "значения от 0 до 70"},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.fault);
        EXPECT_TRUE(c.fault->contains(QString::fromUtf8(c.expected))) << c.fault->toStdString();
    }
}
