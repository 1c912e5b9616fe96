// The survey model: items by row position, the answers it takes, and adding them to the stored counts so that
// no respondent's answers are lost, by another respondent or by a failure half-way.
#include "questionnaire/AnkSurvey.h"
#include "AnkFixture.h"
#include "PgTestSupport.h"

#include <QFileInfo>

#include <optional>

using namespace ank;

namespace {

// Builds a survey without a database. Each cell becomes a Row whose first value is its 1-based
// position (index 0 → 1), the number RowNo has in a fresh table; Num is left out. That first value
// is what increments() reports, so index 7 shows up there as 8.
AnkSurvey fromCells(const QVector<AnkCells> &cells)
{
    QVector<Row> rows;
    for (int r = 0; r < cells.size(); ++r)
        rows.push_back({r + 1, cells[r].resp, cells[r].kolR});
    return AnkSurvey(rows);
}

// A failed load counts as a test failure and is replaced by an empty survey, so the test goes on
// with itemCount() 0 instead of reading the value of an error.
AnkSurvey loaded(const store::ConnectionPtr &conn)
{
    auto s = AnkSurvey::load(conn);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message.toStdString());
    return s.ok() ? std::move(s.value()) : AnkSurvey(QVector<Row>{});
}

// Opens the same BDPsy.mdb again as a separate connection, so two surveys can read and write one
// database independently; gives null when the open fails.
store::ConnectionPtr secondConnection(const ScopedWorkDir &dir)
{
    auto c = store::Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb")));
    EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message.toStdString());
    return c.ok() ? c.value() : nullptr;
}

// Where a parameterised test keeps its database: the work folder's file, or a database on the test
// run's PostgreSQL server.
enum class Backend { File, Server };

// The tests that save answers run on a file and on a database of the test run's PostgreSQL server.
class AnkOnBoth : public ::testing::TestWithParam<Backend> {
protected:
    // Only the Server case needs setup: testServer says in `why` why no server is there, and the
    // ASSERTs end the test at that point. An engaged m_server is what makeDb and another() check
    // to take the server path, so the File case leaves it empty.
    void SetUp() override
    {
        if (GetParam() != Backend::Server)
            return;
        QString why;
        const auto s = testServer(&why);
        ASSERT_TRUE(s) << why.toStdString();
        m_server.emplace(*s);
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
    }

    // A new database holding `rows` in table Ank.
    store::ConnectionPtr makeDb(const QVector<AnkCells> &rows)
    {
        if (!m_server)
            return makeAnkDb(m_dir, rows);
        // The database is created on the server with no further options ({}), then filled through
        // withAnkRows just as the file is.
        return withAnkRows(store::Connection::createOnServer(m_server->location(), {}), rows);
    }

    // Another connection to the same database, as another pupil's program has.
    store::ConnectionPtr another()
    {
        // On the file this is a second open of the same path; on the server, a fresh session to
        // the database that m_server names.
        if (!m_server)
            return secondConnection(m_dir);
        auto c = store::Connection::openServer(m_server->location(), {});
        EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message.toStdString());
        return c.ok() ? c.value() : nullptr;
    }

    ScopedWorkDir m_dir;
    // Engaged only on Server runs; its location() names the database that makeDb creates and
    // another() reopens.
    std::optional<ScopedServerDatabase> m_server;
};

// Names the generated cases "File" and "Server", so each TEST_P runs twice under readable names.
INSTANTIATE_TEST_SUITE_P(Backends, AnkOnBoth, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend> &i) {
                             return std::string(i.param == Backend::File ? "File" : "Server");
                         });

} // namespace

// An item needs its header and at least eight variant rows, nine rows in all; a shorter block is
// no item. E.g. 19 rows = a full block of 10 plus 9 → 2 items; 18 leaves only 8 → 1; 29 → 3, and
// 30 → 3 too.
TEST(AnkSurvey, ItemsAreWholeBlocksOfTenCountingAShortLastOne)
{
    const std::array<std::pair<int, int>, 11> cases{
        {{0, 0}, {1, 0}, {2, 0}, {8, 0}, {9, 1}, {10, 1}, {18, 1}, {19, 2}, {25, 2}, {29, 3}, {30, 3}}};
    for (const auto &[rows, items] : cases)
        EXPECT_EQ(fromCells(surveyRows(rows)).itemCount(), items) << rows << " rows";
}

// Item n's header is row (n − 1)·10 and its position p is row (n − 1)·10 + p, so item 2 takes
// indices 10 to 19. An item number past itemCount() gives an Item with an empty question.
TEST(AnkSurvey, ItemTakesItsRowsByPosition)
{
    const AnkSurvey s = fromCells(surveyRows(25));
    const Item second = s.item(2);
    EXPECT_EQ(second.question, QStringLiteral("Вопрос 2"));
    for (int p = 1; p <= kPositions; ++p) {
        EXPECT_TRUE(second.positions[p].offered) << p;
        EXPECT_EQ(second.positions[p].text, QStringLiteral("Вариант 2.%1").arg(p));
    }
    EXPECT_EQ(s.item(3).question, QString()) << "rows 20 to 24 make no item";
}

// With 29 rows the third block ends at index 28, so its ninth position has no row: it is not
// offered, and an answer naming it is refused. One more row makes it offered.
TEST(AnkSurvey, NinthPositionWithoutARowIsNotOffered)
{
    AnkSurvey s = fromCells(surveyRows(29));
    const Item third = s.item(3);
    for (int p = 1; p <= 8; ++p)
        EXPECT_TRUE(third.positions[p].offered) << p;
    EXPECT_FALSE(third.positions[9].offered);
    EXPECT_FALSE(s.answer(3, {9}));
    EXPECT_TRUE(fromCells(surveyRows(30)).item(3).positions[9].offered);
}

// Case i goes into position i + 1 of item 1. Only spaces are trimmed before the dash test. A lone
// dash, with or without spaces, hides the position and leaves its text empty. A tab before the
// dash, a second dash, or a dash followed by more text keep the position offered, showing the
// space-trimmed text.
TEST(AnkSurvey, DashMarksAnUnusedPositionAfterTrimmingBlanks)
{
    const std::array<std::tuple<const char *, bool, const char *>, 6> cases{{
        {"-", false, ""},
        {"   -  ", false, ""},
        {"--", true, "--"},
        {" - -", true, "- -"},
        {"  Да  ", true, "Да"},
        {"\t-", true, "\t-"},
    }};
    QVector<AnkCells> rows = surveyRows(10);
    for (size_t i = 0; i < cases.size(); ++i)
        rows[int(i) + 1].resp = QString::fromUtf8(std::get<0>(cases[i]));
    const Item it = fromCells(rows).item(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto &[text, offered, shown] = cases[i];
        EXPECT_EQ(it.positions[i + 1].offered, offered) << '"' << text << '"';
        EXPECT_EQ(it.positions[i + 1].text, QString::fromUtf8(shown)) << '"' << text << '"';
    }
}

// The header row's count cell holds the kind: 0, as a number or as the text "0", means single
// choice; any other number, a null or other text means multiple choice.
TEST(AnkSurvey, HeaderKindZeroIsSingleChoiceAnythingElseMultiple)
{
    const std::array<std::pair<QVariant, ItemKind>, 7> cases{{
        {QVariant(0), ItemKind::Single},
        {QVariant(QStringLiteral("0")), ItemKind::Single},
        {QVariant(1), ItemKind::Multiple},
        {QVariant(2), ItemKind::Multiple},
        {QVariant(-1), ItemKind::Multiple},
        {QVariant(), ItemKind::Multiple},
        {QVariant(QStringLiteral("да")), ItemKind::Multiple},
    }};
    for (const auto &[kind, expected] : cases)
        EXPECT_EQ(fromCells(surveyRows(10, {kind})).item(1).kind, expected) << kind.toString().toStdString();
}

// Index 4 makes item 1's position 4 unused and index 14 makes item 2's position 4 unused; indices
// 21 to 29 leave item 3 offering nothing.
TEST(AnkSurvey, AnswersTheItemCanTake)
{
    QVector<AnkCells> rows = surveyRows(30, {0, 1, 0});
    rows[4].resp = QStringLiteral(" - ");
    rows[14].resp = QStringLiteral("-");
    for (int r = 21; r <= 29; ++r)
        rows[r].resp = QStringLiteral("-");
    AnkSurvey s = fromCells(rows);

    // A single-choice item takes exactly one offered position in 1..9, and there is no item 0.
    EXPECT_FALSE(s.answer(1, {})) << "a single-choice item needs one variant";
    EXPECT_FALSE(s.answer(1, {2, 3}));
    EXPECT_FALSE(s.answer(1, {4})) << "position 4 is not in use";
    EXPECT_FALSE(s.answer(1, {10}));
    EXPECT_FALSE(s.answer(0, {1}));
    EXPECT_TRUE(s.answer(1, {2}));
    EXPECT_TRUE(s.answer(1, {7})) << "a new answer replaces the former";
    EXPECT_EQ(s.answerOf(1), QList<int>{7});

    // A multiple-choice item takes no positions or several offered ones, each at most once.
    EXPECT_TRUE(s.answer(2, {}));
    EXPECT_FALSE(s.answer(2, {1, 4}));
    EXPECT_FALSE(s.answer(2, {1, 1}));
    EXPECT_TRUE(s.answer(2, {1, 3, 9}));

    EXPECT_TRUE(s.answer(3, {})) << "a single-choice item offering nothing cannot ask for a choice";

    // Only each item's last accepted answer counts. Item 1's 7 → RowNo 8; item 2's 1, 3, 9 → RowNo
    // 12, 14, 20; item 3's empty answer adds nothing. Each pair is (RowNo, raise).
    const QVector<std::pair<qint64, int>> expected{{8, 1}, {12, 1}, {14, 1}, {20, 1}};
    EXPECT_EQ(s.increments(), expected);
}

TEST_P(AnkOnBoth, SaveRaisesOnlyTheChosenCounts)
{
    // Index 12 (item 2, position 2) gets a null count. raised() reads null as 0, so the expected
    // count there is 1. The answers map to indices 5, 12 and 16.
    QVector<AnkCells> rows = surveyRows(25, {0, 1});
    rows[12].kolR = QVariant();
    auto db = makeDb(rows);
    AnkSurvey s = loaded(db);
    ASSERT_EQ(s.itemCount(), 2);
    ASSERT_TRUE(s.answer(1, {5}));
    ASSERT_TRUE(s.answer(2, {2, 6}));
    ASSERT_TRUE(s.save(db).ok());
    EXPECT_ANK_TABLE(db, raised(rows, {5, 12, 16}));
    // Once a save succeeds, saved() holds and a further save writes nothing, so one set of answers
    // is never counted twice.
    EXPECT_TRUE(s.saved());
    ASSERT_TRUE(s.save(db).ok());
    EXPECT_ANK_TABLE(db, raised(rows, {5, 12, 16})) << "a second save adds nothing";
}

TEST_P(AnkOnBoth, TwoRespondentsAtOnceAreBothCounted)
{
    const QVector<AnkCells> rows = surveyRows(20, {0, 1});
    auto db = makeDb(rows);
    // Each respondent writes through a connection of its own; db only creates the table and reads
    // it back.
    auto first = another();
    auto second = another();

    // Both read the counts before either writes.
    AnkSurvey a = loaded(first);
    AnkSurvey b = loaded(second);
    ASSERT_TRUE(a.answer(1, {3}));
    ASSERT_TRUE(a.answer(2, {1, 2}));
    ASSERT_TRUE(b.answer(1, {3}));
    ASSERT_TRUE(b.answer(2, {2}));
    ASSERT_TRUE(a.save(first).ok());
    ASSERT_TRUE(b.save(second).ok());

    // Indices 3 and 12 are raised by both respondents (+2) and 11 by a alone. A save that wrote
    // its loaded count plus one would leave 3 and 12 one short.
    QVector<AnkCells> expected = raised(raised(rows, {3, 11, 12}), {3, 12});
    EXPECT_ANK_TABLE(db, expected);
}

// File only: the failure half-way comes from an SQLite trigger.
TEST(AnkSurvey, FailureHalfWayStoresNothingAndCanBeRetried)
{
    ScopedWorkDir dir;
    const QVector<AnkCells> rows = surveyRows(20, {0, 1});
    auto db = makeAnkDb(dir, rows);
    AnkSurvey s = loaded(db);
    ASSERT_TRUE(s.answer(1, {2}));
    ASSERT_TRUE(s.answer(2, {4, 8}));
    // Row 18 (RowNo 19) is written last; the rows before it are already updated when it fails.
    ASSERT_TRUE(store::exec(db, QStringLiteral("CREATE TRIGGER AnkFails BEFORE UPDATE ON Ank WHEN OLD.RowNo = 19 "
                                               "BEGIN SELECT RAISE(ABORT, 'row refused'); END"))
                    .ok());

    // The save is one unit. The abort at RowNo 19 comes after indices 2 and 14 were updated, yet
    // the table reads as before, and the error carries the trigger's text.
    const auto failed = s.save(db);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("row refused"))) << failed.error().message.toStdString();
    EXPECT_FALSE(s.saved());
    EXPECT_ANK_TABLE(db, rows);
    EXPECT_EQ(s.answerOf(2), (QList<int>{4, 8})) << "the answers stay for another try";

    // Once the trigger is gone, the same unsaved survey stores all three raises.
    ASSERT_TRUE(store::exec(db, QStringLiteral("DROP TRIGGER AnkFails")).ok());
    ASSERT_TRUE(s.save(db).ok());
    EXPECT_ANK_TABLE(db, raised(rows, {2, 14, 18}));
}

TEST_P(AnkOnBoth, RowRemovedMeanwhileIsAFailureNotALostAnswer)
{
    // One single-choice item. Answering position 6 points at RowNo 7, which is then deleted before
    // the save.
    const QVector<AnkCells> rows = surveyRows(10);
    auto db = makeDb(rows);
    AnkSurvey s = loaded(db);
    ASSERT_TRUE(s.answer(1, {6}));
    ASSERT_TRUE(store::exec(db, QStringLiteral("DELETE FROM Ank WHERE RowNo = 7")).ok());
    // A save whose target row is gone fails with this message rather than storing the other
    // raises, and leaves the survey unsaved.
    const auto r = s.save(db);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, QStringLiteral("Таблица Ank изменилась во время анкетирования: строки, на которую "
                                                "дан ответ, в ней больше нет."));
    EXPECT_FALSE(s.saved());
}

TEST_P(AnkOnBoth, LoadReadsTheRowsInTableOrder)
{
    // Kinds {1, 0}: item 1 is multiple choice and item 2 single. The 19 rows give item 2 only
    // positions 1 to 8, and rowCount() counts all 19 loaded rows.
    const QVector<AnkCells> rows = surveyRows(19, {1, 0});
    auto db = makeDb(rows);
    const AnkSurvey s = loaded(db);
    EXPECT_EQ(s.rowCount(), 19);
    EXPECT_EQ(s.item(1).kind, ItemKind::Multiple);
    EXPECT_EQ(s.item(2).kind, ItemKind::Single);
    EXPECT_EQ(s.item(2).positions[8].text, QStringLiteral("Вариант 2.8"));
    EXPECT_FALSE(s.item(2).positions[9].offered);
}

// The reply to the survey's COMMIT is lost (a proxy on 127.0.0.1 cuts the connection once the server has committed):
// the save reports the lost session, and the retry on a new connection finds the answers stored and adds nothing.
TEST(AnkSurvey, AnswersWhoseCommitReplyWasLostAreCountedOnce)
{
    // db is a direct connection, so reads through it show what the server really holds, while the
    // survey talks to the server through the proxy.
    ScopedServerDatabase server(theServer());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QVector<AnkCells> rows = surveyRows(20, {0, 1});
    auto db = withAnkRows(store::Connection::createOnServer(server.location(), {}), rows);
    ASSERT_TRUE(db);
    LostCommitProxy proxy(server.server());
    auto through = store::Connection::openServer(proxy.location(server.location()), {});
    ASSERT_TRUE(through.ok()) << through.error().message.toStdString();
    AnkSurvey s = loaded(through.value());
    ASSERT_TRUE(s.answer(1, {2}));
    ASSERT_TRUE(s.answer(2, {4, 8}));

    // The next COMMIT through the proxy reaches the server, but its reply never comes back. The
    // save fails with the lost-session message although the raises are stored.
    proxy.loseNextCommits(1);
    const auto failed = s.save(through.value());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(proxy.lost(), 1);
    EXPECT_TRUE(failed.error().message.startsWith(store::serverConnectionLostMessage()))
        << failed.error().message.toStdString();
    EXPECT_FALSE(s.saved());
    EXPECT_ANK_TABLE(db, raised(rows, {2, 14, 18})) << "the server committed the answers";

    // A new session through the same proxy; only one commit was to be lost, so this one gets
    // through. The retry finds the answers already stored, succeeds, marks the survey saved and
    // leaves the counts as they are.
    auto again = store::Connection::openServer(proxy.location(server.location()), {});
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    const auto retried = s.save(again.value());
    ASSERT_TRUE(retried.ok()) << retried.error().message.toStdString();
    EXPECT_TRUE(s.saved());
    EXPECT_ANK_TABLE(db, raised(rows, {2, 14, 18})) << "the retry adds nothing";

    // Another respondent's answers are counted as usual.
    AnkSurvey other = loaded(again.value());
    ASSERT_TRUE(other.answer(1, {2}));
    ASSERT_TRUE(other.answer(2, {4}));
    ASSERT_TRUE(other.save(again.value()).ok());
    // Indices 2 and 14 end up raised twice and 18 once: the first survey's one stored save plus
    // the second respondent's.
    EXPECT_ANK_TABLE(db, raised(raised(rows, {2, 14, 18}), {2, 14}));
}
