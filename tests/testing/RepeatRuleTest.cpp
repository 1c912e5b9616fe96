// The repeat rule of test selection, the values put back when a run is left before its end, and the check before a
// run is stored, without a window.
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "store/Runs.h"
#include "store/Scores.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "testing/CatalogueCheck.h"
#include "testing/TestRun.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int kKeirsey = static_cast<int>(Tst::Keirsey);
constexpr int kMehrabian32 = static_cast<int>(Tst::Mehrabian32);
constexpr int kEysenck = static_cast<int>(Tst::Eysenck);

// Gives every value of test `numTst` a value of its own above 0, starting from `base`.
void setTest(ScoreSet &scores, int numTst, double base)
{
    double v = base;
    for (Sc id : scoresOfTest(testOfNumber(numTst).value())) {
        scores[id] = Score::ofDouble(v);
        v += 0.01;
    }
}

// Subject 7 has taken Keirsey and Eysenck (AzL 5) and not Mehrabian; `numTst` is the test chosen.
MdlPsy subjectChoosing(int numTst)
{
    MdlPsy state;
    state.KoD = 7;
    state.Famil = QStringLiteral("Орлова");
    state.Imya = QStringLiteral("Анна");
    state.Otchest = QStringLiteral("Петровна");
    setTest(state.scores, kKeirsey, 0.3);
    setTest(state.scores, kEysenck, 0.5);
    state.AzL = 5;
    state.NumTst = numTst;
    state.NamTst = QStringLiteral("Тест");
    state.KolVopr = 3;
    state.KolVar = 2;
    state.arrays = TestArrays::create(state.KolVopr, state.KolVar);
    return state;
}

// The same scores with the values of test `numTst` at 0.
ScoreSet withTestZeroed(ScoreSet scores, int numTst)
{
    for (Sc id : scoresOfTest(testOfNumber(numTst).value()))
        scores[id] = Score::whole(0);
    return scores;
}

// A fresh database file with one subject.
struct SubjectDb {
    SubjectDb()
    {
        auto c = store::Connection::createFile(dir.filePath(QStringLiteral("BDPsy.mdb")));
        EXPECT_TRUE(c.ok());
        if (!c.ok())
            return;
        auto k =
            store::addSubject(c.value(), {QStringLiteral("Орлова"), QStringLiteral("Анна"), QStringLiteral("Петровна"),
                                          QStringLiteral("Ж"), 9, 6, 6, QDate(2026, 1, 1)});
        EXPECT_TRUE(k.ok());
        if (k.ok()) {
            conn = c.value();
            kod = k.value();
        }
    }
    QTemporaryDir dir;
    store::ConnectionPtr conn;
    qint32 kod = 0;
};

// Confirms the repeat of the chosen test and starts its run; the values from before are returned.
MdlPsy startRepeat(MdlPsy &state, std::optional<TestRun> &run)
{
    MdlPsy before = state;
    EXPECT_TRUE(startCurrentTest(state, [](const QString &) { return true; }));
    run = TestRun::fromState(state);
    return before;
}

} // namespace

TEST(RepeatRule, ATakenTestRepeatsOnlyWhenConfirmed)
{
    struct Case {
        const char *what;
        int numTst;
        bool answer;  // the user's answer to the question, if asked
        bool asked;   // the question is asked
        bool starts;  // the test starts
        bool zeroed;  // the test's values in memory are 0 afterwards
        int azlAfter; // AzL afterwards
    };
    const std::array<Case, 5> cases{{
        {"not taken: starts without a question", kMehrabian32, false, false, true, false, 5},
        {"taken, declined: nothing changes", kKeirsey, false, true, false, false, 5},
        {"taken, confirmed: its values are 0", kKeirsey, true, true, true, true, 5},
        {"Eysenck confirmed: AzL is 0 as well", kEysenck, true, true, true, true, 0},
        {"Eysenck declined: AzL stays", kEysenck, false, true, false, false, 5},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MdlPsy state = subjectChoosing(c.numTst);
        const MdlPsy before = state;
        QStringList asked;
        const bool starts = startCurrentTest(state, [&](const QString &question) {
            asked << question;
            return c.answer;
        });
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(asked, c.asked ? QStringList{repeatQuestion(testOfNumber(c.numTst).value())} : QStringList{});
        EXPECT_EQ(state.scores, c.zeroed ? withTestZeroed(before.scores, c.numTst) : before.scores);
        EXPECT_EQ(state.AzL, c.azlAfter);
        // The next run started takes what a confirmed repeat remembered; here none follows, so the note goes now.
        if (starts)
            TestRun::fromState(state);
    }
}

// Left before its end, a confirmed repeat stores nothing: memory has the values from before the repeat again, or the
// stored ones when the database can be read.
TEST(RepeatRule, LeavingEarlyPutsTheValuesBack)
{
    for (const int numTst : {kKeirsey, kEysenck}) {
        SCOPED_TRACE(numTst);
        MdlPsy state = subjectChoosing(numTst);
        std::optional<TestRun> run;
        const MdlPsy before = startRepeat(state, run);
        ASSERT_NE(state.scores, before.scores);
        EXPECT_EQ(run->answer(1), TestRun::Step::Next);
        run->leave(state, nullptr);
        EXPECT_EQ(state.scores, before.scores);
        EXPECT_EQ(state.AzL, before.AzL);
    }
}

TEST(RepeatRule, LeavingEarlyTakesTheStoredValuesWhenTheDatabaseHasThem)
{
    const SubjectDb db;
    ASSERT_TRUE(db.conn);
    const auto &conn = db.conn;
    const auto &kod = db.kod;
    ASSERT_TRUE(store::saveTestScores(conn, kod, {{Sc::KeE, Score::ofDouble(0.9)}}).ok());

    MdlPsy state = subjectChoosing(kKeirsey);
    state.KoD = kod;
    std::optional<TestRun> run;
    const MdlPsy before = startRepeat(state, run);
    run->leave(state, conn);
    for (Sc id : scoresOfTest(Tst::Keirsey))
        EXPECT_DOUBLE_EQ(state.scores.d(id), id == Sc::KeE ? 0.9 : 0.0) << scoreColumn(id).name;
    for (Sc id : scoresOfTest(Tst::Eysenck))
        EXPECT_EQ(state.scores[id], before.scores[id]) << scoreColumn(id).name;
}

// Only a run left before its end puts values back, and only while memory holds its subject.
TEST(RepeatRule, LeavingPutsNothingBackAfterTheEndOrForAnotherSubject)
{
    struct Case {
        const char *what;
        bool answerAll;
        qint32 otherKod; // the subject memory holds when the run is left; 0: the run's own
    };
    const std::array<Case, 2> cases{{
        {"the run has ended", true, 0},
        {"memory holds another subject", false, 8},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MdlPsy state = subjectChoosing(kKeirsey);
        std::optional<TestRun> run;
        startRepeat(state, run);
        if (c.answerAll) {
            EXPECT_EQ(run->answer(1), TestRun::Step::Next);
            EXPECT_EQ(run->answer(2), TestRun::Step::Next);
            EXPECT_EQ(run->answer(1), TestRun::Step::Completed);
        }
        if (c.otherKod)
            state.KoD = c.otherKod;
        const MdlPsy atLeaving = state;
        run->leave(state, nullptr);
        EXPECT_EQ(state.scores, atLeaving.scores);
        EXPECT_EQ(state.AzL, atLeaving.AzL);
    }
}

// A finished run is checked against its test before it is stored, as a kept run is: a catalogue row of 3 questions
// for Keirsey's 70 gives a run that is refused with its reason, and nothing is written.
TEST(StoringARun, ARunThatDoesNotFitItsTestIsRefused)
{
    const SubjectDb db;
    ASSERT_TRUE(db.conn);
    const auto &conn = db.conn;
    const auto &kod = db.kod;
    const ScoreSet before = **store::loadScores(conn, kod);
    TestRun run(kod, kKeirsey, QStringLiteral("Тест Кейрси"), 3, 2, TestArrays::create(3, 2));
    for (int i = 0; i < 3; ++i)
        run.answer(1);
    ASSERT_TRUE(run.completed());
    run.score();
    ASSERT_FALSE(run.record().isEmpty());

    auto saved = run.save(conn);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, QStringLiteral("Результат теста не записан в базу данных: запись не подходит к "
                                                    "тесту 1: ответов 3, а вопросов в тесте 70."));
    EXPECT_TRUE(store::loadRuns(conn, kod)->isEmpty());
    EXPECT_EQ(**store::loadScores(conn, kod), before);
}
