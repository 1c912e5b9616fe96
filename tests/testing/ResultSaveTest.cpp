// Saving a finished run without a window: kept in the journal before it is stored, tried again on a new connection
// after a failure, let go from the journal once stored, and counted once when the reply to its store was lost.
#include "testing/ResultSave.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "base/mdlPsy.h"
#include "journal/KeptRuns.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "testing/TestRun.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// A database of its own on the test run's server with one subject about to finish the Keirsey test, and a journal of
// the test's own.
struct FinishingSubject {
    FinishingSubject()
    {
        EXPECT_TRUE(server.ok()) << server.error().toStdString();
        auto c = store::Connection::createOnServer(server.location(), {});
        EXPECT_TRUE(c.ok()) << (c.ok() ? std::string() : c.error().message.toStdString());
        if (!c)
            return;
        conn = c.value();
        auto k = store::addSubject(conn, {QStringLiteral("Орлова"), QStringLiteral("Анна"), QStringLiteral("Петровна"),
                                          QStringLiteral("Ж"), 9, 6, 6, QDate(2026, 1, 1)});
        EXPECT_TRUE(k.ok());
        state.KoD = k ? k.value() : 0;
        state.Famil = QStringLiteral("Орлова");
        state.Imya = QStringLiteral("Анна");
        state.Otchest = QStringLiteral("Петровна");
        state.NumTst = numTstOf(Tst::Keirsey);
        state.NamTst = QStringLiteral("Тест Кейрси");
        state.KolVopr = 70;
        state.KolVar = 2;
        state.arrays = TestArrays::create(state.KolVopr, state.KolVar);
        run.emplace(TestRun::fromState(state));
        while (run->answer(1) == TestRun::Step::Next) {
        }
        run->score();
        run->applyTo(state);
    }

    int runsStored() const
    {
        return adminValue(server.server(), server.name(),
                          QStringLiteral("SELECT COUNT(*) FROM Runs WHERE KoD = %1").arg(state.KoD))
            .toInt();
    }
    int journalEntries() const
    {
        auto files = kept.journal.files();
        EXPECT_TRUE(files.ok());
        return files ? int(files->size()) : -1;
    }

    ScopedServerDatabase server{theServer()};
    QTemporaryDir dir;
    journal::ProgramJournal kept{journal::Journal(dir.path()), {}};
    store::ConnectionPtr conn;
    MdlPsy state;
    std::optional<TestRun> run;
};

// The window's part of a save, recorded in the order it was asked for: "store" (with what the journal and the
// database held at that moment), "connect", "retry?" with the failure, and the earlier runs stored from the journal.
struct RecordingWindow {
    FinishingSubject &at;
    std::deque<bool> retryAnswers; // the user's answers to "Повторить?", in turn
    std::function<store::Result<store::ConnectionPtr>()> connect; // a retry's new connection
    QStringList asked;

    ResultSaveSteps steps()
    {
        return {
            [this] {
                asked << QStringLiteral("connect");
                return connect();
            },
            [this](const store::ConnectionPtr &conn, const std::function<store::Result<void>()> &save) {
                asked << QStringLiteral("store: journal %1, database %2, own entry %3")
                             .arg(at.journalEntries())
                             .arg(at.runsStored())
                             .arg(QFileInfo::exists(at.run->journalFile()) ? u"kept" : u"missing");
                EXPECT_TRUE(conn);
                return save();
            },
            [this](const store::Error &e) { asked << QStringLiteral("not kept: ") + e.message; },
            [this](const journal::StoreReport &others, const QString &own) {
                if (const int earlier = others.count(journal::Outcome::Kind::Stored, own); earlier > 0)
                    asked << QStringLiteral("earlier runs stored: %1").arg(earlier);
            },
            [this](const store::Error &e) {
                asked << QStringLiteral("retry? ") + e.message.section(u'\n', 0, 0);
                const bool again = !retryAnswers.empty() && retryAnswers.front();
                if (!retryAnswers.empty())
                    retryAnswers.pop_front();
                return again;
            },
        };
    }
};

const QString kStoreWithNothingYet = QStringLiteral("store: journal 1, database 0, own entry kept");

} // namespace

// On the first try: kept in the journal before the database is asked, stored once, and its entry let go.
TEST(ResultSave, KeptBeforeTheStoreAndLetGoOnceStored)
{
    FinishingSubject at;
    ASSERT_TRUE(at.conn && at.run);
    RecordingWindow window{at, {}, {}, {}};
    EXPECT_EQ(saveFinishedRun(*at.run, at.conn, at.kept, at.state, window.steps()), ResultSaveEnd::Stored);
    EXPECT_EQ(window.asked, QStringList{kStoreWithNothingYet});
    EXPECT_TRUE(at.run->saved());
    EXPECT_EQ(at.runsStored(), 1);
    EXPECT_EQ(at.journalEntries(), 0);
}

// The database fails: each retry asks for a new connection, and the run stays in the journal while the user tries
// again; given up, it waits there, and the next connection stores it.
TEST(ResultSave, FailuresAreTriedAgainOnNewConnectionsAndGivenUpRunsStayKept)
{
    FinishingSubject at;
    ASSERT_TRUE(at.conn && at.run);
    const store::Error down{QStringLiteral("Сервер базы данных недоступен")};
    // The connection of the screen is gone; the first new one cannot be made, the second is gone as well.
    at.conn->abort();
    auto gone = store::Connection::openServer(at.server.location(), {});
    ASSERT_TRUE(gone.ok());
    gone.value()->abort();
    std::deque<store::Result<store::ConnectionPtr>> connections{store::Result<store::ConnectionPtr>(down),
                                                                gone.value()};
    RecordingWindow window{at, {true, true, false}, {}, {}};
    window.connect = [&connections] {
        auto next = connections.front();
        connections.pop_front();
        return next;
    };
    EXPECT_EQ(saveFinishedRun(*at.run, at.conn, at.kept, at.state, window.steps()), ResultSaveEnd::KeptOnThisComputer);
    const QString lost = QStringLiteral("retry? ") + store::serverConnectionLostMessage();
    EXPECT_EQ(window.asked, (QStringList{kStoreWithNothingYet, lost, QStringLiteral("connect"),
                                         QStringLiteral("retry? Сервер базы данных недоступен"),
                                         QStringLiteral("connect"), kStoreWithNothingYet, lost}));
    EXPECT_FALSE(at.run->saved());
    EXPECT_EQ(at.runsStored(), 0);
    EXPECT_EQ(at.journalEntries(), 1);

    // The next connection stores what the journal kept, once.
    auto next = store::Connection::openServer(at.server.location(), {});
    ASSERT_TRUE(next.ok());
    const auto report = journal::storePending(at.kept.journal, next.value());
    EXPECT_EQ(report.count(journal::Outcome::Kind::Stored), 1);
    EXPECT_EQ(at.runsStored(), 1);
    EXPECT_EQ(at.journalEntries(), 0);
}

// The reply to the store is lost after the server committed it (a proxy on 127.0.0.1 cuts the connection): the save
// reports the lost session, and the retry on a new connection finds the run stored and adds nothing.
TEST(ResultSave, ARunWhoseCommitReplyWasLostIsCountedOnce)
{
    FinishingSubject at;
    ASSERT_TRUE(at.conn && at.run);
    LostCommitProxy proxy(at.server.server());
    auto through = store::Connection::openServer(proxy.location(at.server.location()), {});
    ASSERT_TRUE(through.ok()) << through.error().message.toStdString();
    RecordingWindow window{at, {true}, {}, {}};
    window.connect = [&at] { return store::Connection::openServer(at.server.location(), {}); };

    proxy.loseNextCommits(1);                         // a store in a transaction of its own
    proxy.loseNextReplyTo(QByteArrayLiteral("WITH")); // a store in one statement
    EXPECT_EQ(saveFinishedRun(*at.run, through.value(), at.kept, at.state, window.steps()), ResultSaveEnd::Stored);
    EXPECT_EQ(proxy.lost(), 1);
    ASSERT_EQ(window.asked.size(), 4) << window.asked.join(u'|').toStdString();
    EXPECT_EQ(window.asked[0], kStoreWithNothingYet);
    EXPECT_EQ(window.asked[1], QStringLiteral("retry? ") + store::serverConnectionLostMessage());
    EXPECT_EQ(window.asked[2], QStringLiteral("connect"));
    EXPECT_EQ(window.asked[3], QStringLiteral("store: journal 1, database 1, own entry kept"))
        << "the server committed";
    EXPECT_TRUE(at.run->saved());
    EXPECT_EQ(at.runsStored(), 1) << "the retry adds nothing";
    EXPECT_EQ(at.journalEntries(), 0);
}
