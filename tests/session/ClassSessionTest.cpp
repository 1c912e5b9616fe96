// The class session through its HTTP interface, as a pupil's page speaks to it, on a database file and on the test
// run's server: joining, the checks every request passes, answers stored as given and once, and the finished run
// stored as the desktop stores it.
#include "session/ClassSession.h"
#include "PgTestSupport.h"
#include "TestSupport.h"
#include "content/BuildDb.h"
#include "journal/KeptRuns.h"
#include "questionnaire/AnkSurvey.h"
#include "store/Runs.h"
#include "store/RunsInProgress.h"
#include "store/Scores.h"
#include "store/Subjects.h"
#include "testing/TestRun.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Each TEST_P of SessionOnBoth runs once on a database file and once on a database of the test
// run's server.
enum class Backend { File, Server };

// Supplies the suffix that names each instance in the test output.
std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::File ? "File" : "Server";
}

// The function-local static loads the bundled content once, on the first call, and every test and
// backend shares it.
const content::Content &bundledContent()
{
    static const content::Loaded loaded = content::loadContent(QStringLiteral(EVRIMO_SOURCE_DIR "/content"));
    return loaded.content;
}

// A body that is not a JSON object gives an empty QJsonObject, so later value() lookups yield 0,
// false or an empty string rather than failing.
QJsonObject json(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::string text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// A missing reply gives a placeholder text, so failure messages still read sensibly when the
// server did not answer.
QString errorOf(const httplib::Result &res)
{
    return res ? json(res->body).value(QStringLiteral("error")).toString() : QStringLiteral("(нет ответа)");
}

// A pupil's page: its cookie, and requests as the page sends them (its header, its origin, JSON).
struct Page {
    // The timeouts are in seconds. A server that hangs fails the request instead of blocking the
    // whole test run.
    explicit Page(quint16 port) : port(port), client("127.0.0.1", port)
    {
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Origin and X-Evrimo go only on state-changing requests. RequestsFromElsewhereAreRefused
    // shows that a join lacking either is refused with 403, while GET requests carry only the
    // cookie.
    httplib::Headers headers(bool state = true) const
    {
        httplib::Headers h;
        if (state) {
            h.emplace("Origin", origin());
            h.emplace("X-Evrimo", "1");
        }
        if (!cookie.empty())
            h.emplace("Cookie", cookie);
        return h;
    }
    httplib::Result post(const std::string &path, const QJsonObject &body)
    {
        // Every POST passes through keepCookie, so a join that sets a cookie is followed by
        // requests that carry it.
        auto res = client.Post(path.c_str(), headers(), text(body), "application/json");
        keepCookie(res);
        return res;
    }
    httplib::Result get(const std::string &path) { return client.Get(path.c_str(), headers(false)); }
    // Keeps only the name=value part before the first ';' and drops attributes such as Path and
    // HttpOnly. A reply without Set-Cookie leaves the previous cookie in place.
    void keepCookie(const httplib::Result &res)
    {
        if (!res || !res->has_header("Set-Cookie"))
            return;
        const std::string set = res->get_header_value("Set-Cookie");
        cookie = set.substr(0, set.find(';'));
    }
    // True only for status 200. The result is dereferenced directly, so a missing reply is not
    // handled here.
    bool join(const QString &code) { return post("/api/join", {{QStringLiteral("code"), code}})->status == 200; }
    httplib::Result answer(int test, int item, int k, const QString &id)
    {
        return post("/api/answer", {{QStringLiteral("test"), test},
                                    {QStringLiteral("item"), item},
                                    {QStringLiteral("answer"), k},
                                    {QStringLiteral("id"), id}});
    }
    // -1 stands for no reply or a non-200 status, and it can never equal an item number.
    int next()
    {
        auto res = get("/api/state");
        return res && res->status == 200 ? json(res->body).value(QStringLiteral("next")).toInt() : -1;
    }

    quint16 port;
    httplib::Client client;
    std::string cookie;
};

// Seat, test and item are zero-padded to 4, 4 and 8 digits, followed by "-0000". answerId(1, 3) is
// "0000-0001-00000003-0000". A different seat gives a different identifier for the same item,
// which the conflict cases use.
QString answerId(int test, int item, int seat = 0)
{
    return QStringLiteral("%1-%2-%3-0000")
        .arg(seat, 4, 10, QChar(u'0'))
        .arg(test, 4, 10, QChar(u'0'))
        .arg(item, 8, 10, QChar(u'0'));
}

// The answers the tests below give: the same on the page and on the desktop.
int keirseyAnswer(int item)
{
    // The same function feeds the page and desktopRun, so both runs hold identical answers.
    return item % 3 == 0 ? 2 : 1;
}
int eysenckAnswer(int item)
{
    return item % 4 == 0 ? 1 : 2;
}

class SessionOnBoth : public ::testing::TestWithParam<Backend> {
protected:
    // Three subjects are stored but only the first two join the session. The third receives the
    // desktop run that expectSameAsDesktop compares against.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == Backend::Server) {
            server.emplace(theServer());
            ASSERT_TRUE(server->ok()) << server->error().toStdString();
            auto built = content::writeServerDatabase(bundledContent(), server->location(), {});
            ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        } else {
            auto built = content::writeDatabase(bundledContent(), dir.filePath(QStringLiteral("BDPsy.mdb")));
            ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        }
        // The fixture keeps its own connection for checks, separate from those the session opens
        // through connect().
        auto c = connect();
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        conn = c.value();
        for (const QString &famil :
             {QStringLiteral("Орлова"), QStringLiteral("Зайцев"), QStringLiteral("Двойникова")}) {
            auto kod = store::addSubject(conn, {famil, QStringLiteral("Анна"), QStringLiteral("Петровна"),
                                                QStringLiteral("Ж"), 9, 6, 6, QDate(2026, 1, 1)});
            ASSERT_TRUE(kod.ok());
            kods << kod.value();
        }
        // Keirsey comes before Eysenck, so a pupil meets Keirsey first. Port 0 lets the system
        // choose a free port, which is read back through port(). The state file lies in the
        // temporary directory, so a restarted session finds it.
        options.tests = {Tst::Keirsey, Tst::Eysenck};
        options.subjects = {kods[0], kods[1]};
        options.listenAddress = QStringLiteral("127.0.0.1");
        options.port = 0;
        options.stateFile = dir.filePath(QStringLiteral("session.json"));
        startSession();
    }

    // Opens a new connection on every call. The session receives this function as a factory and
    // opens its own connections with it.
    store::Result<store::ConnectionPtr> connect() const
    {
        if (server)
            return store::Connection::openServer(server->location(), {});
        return store::Connection::openFile(dir.filePath(QStringLiteral("BDPsy.mdb")));
    }

    void startSession()
    {
        // The lambda captures this. classSession is the last member declared, so it is destroyed
        // before conn, server and dir.
        classSession = std::make_unique<session::ClassSession>([this] { return connect(); });
        auto started = classSession->start(options);
        ASSERT_TRUE(started.ok()) << started.error().message.toStdString();
    }

    // Empty when the subject has no slip, for instance after end() has emptied the slips.
    QString codeOf(qint32 kod) const
    {
        for (const session::Slip &s : classSession->slips())
            if (s.KoD == kod)
                return s.code;
        return {};
    }

    std::unique_ptr<Page> page() const { return std::make_unique<Page>(classSession->port()); }

    // Progress rows are keyed by the session's identifier, the subject and the test number. -1
    // marks a load that failed.
    int answersInProgress(qint32 kod, Tst test) const
    {
        auto rows = store::loadProgress(conn, {sessionId(), kod, numTstOf(test)});
        EXPECT_TRUE(rows.ok());
        return rows ? int(rows->size()) : -1;
    }
    // The session's identifier, as its kept state names it.
    QString sessionId() const
    {
        QFile f(options.stateFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("session")).toString();
    }

    // The desktop's run of the same test with the same answers, for the subject `kod`, stored as the test screen
    // stores it.
    void desktopRun(qint32 kod, Tst test, int items, int variants, const std::function<int(int)> &answerOf)
    {
        // Mirrors the test screen: load, one answer per item in order, then score and save.
        // completed() must hold before scoring.
        TestRun run(kod, numTstOf(test), QStringLiteral("Тест"), items, variants, TestArrays::create(items, variants));
        ASSERT_TRUE(run.load(conn).ok());
        for (int i = 1; i <= items; ++i)
            run.answer(answerOf(i));
        ASSERT_TRUE(run.completed());
        run.score();
        ASSERT_TRUE(run.save(conn).ok());
    }

    // The rows stored for the subject's runs and its row of results, without what tells two subjects and two
    // moments apart (code, times, place in the table).
    void expectSameAsDesktop(qint32 pupil, qint32 desktop, Tst test)
    {
        auto a = store::loadRuns(conn, pupil);
        auto b = store::loadRuns(conn, desktop);
        ASSERT_TRUE(a.ok() && b.ok());
        ASSERT_EQ(a->size(), 1);
        ASSERT_EQ(b->size(), 1);
        const store::RunRow &p = a->front();
        const store::RunRow &d = b->front();
        EXPECT_EQ(p.NumTst, d.NumTst);
        EXPECT_EQ(p.workstation, d.workstation);
        EXPECT_EQ(store::answersText(p.answers), store::answersText(d.answers));
        EXPECT_EQ(p.keyVersion, d.keyVersion);
        ASSERT_EQ(p.values.size(), d.values.size());
        for (qsizetype i = 0; i < p.values.size(); ++i) {
            EXPECT_EQ(p.values[i].first, d.values[i].first);
            EXPECT_EQ(p.values[i].second.toVariant(), d.values[i].second.toVariant())
                << scoreColumn(p.values[i].first).name;
        }
        // Only the pupil's own row is checked for order: its start time must not be after its
        // finish time.
        EXPECT_LE(p.started, p.finished);
        auto ps = store::loadScores(conn, pupil);
        auto ds = store::loadScores(conn, desktop);
        ASSERT_TRUE(ps.ok() && ds.ok() && ps->has_value() && ds->has_value());
        for (Sc id : scoresOfTest(test))
            EXPECT_EQ((**ps)[id].toVariant(), (**ds)[id].toVariant()) << scoreColumn(id).name;
    }

    QTemporaryDir dir;
    std::optional<ScopedServerDatabase> server;
    store::ConnectionPtr conn;
    QVector<qint32> kods;
    session::SessionOptions options;
    std::unique_ptr<session::ClassSession> classSession;
};

INSTANTIATE_TEST_SUITE_P(Backends, SessionOnBoth, ::testing::Values(Backend::File, Backend::Server), backendName);

TEST_P(SessionOnBoth, APupilAnswersBothTestsAndEachRunIsStoredAsTheDesktopStoresIt)
{
    auto p = page();
    // The join must set a cookie named evrimo, which the following requests carry.
    ASSERT_TRUE(p->join(codeOf(kods[0])));
    EXPECT_NE(p->cookie.find("evrimo="), std::string::npos);
    auto state = p->get("/api/state");
    ASSERT_TRUE(state);
    ASSERT_EQ(state->status, 200);
    // A subject with nothing answered starts at item 1.
    EXPECT_EQ(json(state->body).value(QStringLiteral("next")).toInt(), 1);
    auto items = p->get("/api/test");
    ASSERT_TRUE(items && items->status == 200);
    EXPECT_EQ(json(items->body).value(QStringLiteral("items")).toArray().size(), 70);
    // The test's instruction from the content, which the page shows before the first item.
    const auto &catalogue = bundledContent().catalogue;
    // Keirsey is catalogue number 1, the number the answers below send as their test.
    const auto keirsey = std::find_if(catalogue.begin(), catalogue.end(), [](const auto &e) { return e.numTst == 1; });
    ASSERT_NE(keirsey, catalogue.end());
    ASSERT_FALSE(keirsey->instr.isEmpty());
    EXPECT_EQ(json(items->body).value(QStringLiteral("instruction")).toString(), keirsey->instr);

    // Each answer adds one progress row until the last. After answer 70 the run is stored as
    // finished, and the check after the loop expects its progress rows gone.
    for (int i = 1; i <= 70; ++i) {
        auto res = p->answer(1, i, keirseyAnswer(i), answerId(1, i));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << i << ": " << errorOf(res).toStdString();
        if (i < 70) {
            EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), i);
        }
    }
    // Stored as finished, and its answers in progress gone with it.
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 0);
    // kods[2] is not in the session, so its run comes only from the desktop path.
    desktopRun(kods[2], Tst::Keirsey, 70, 2, keirseyAnswer);
    expectSameAsDesktop(kods[0], kods[2], Tst::Keirsey);

    // The second test follows at its first item.
    auto second = json(p->get("/api/state")->body);
    // Once Keirsey is finished, the state points at the second test of options.tests, number 4,
    // starting at item 1.
    EXPECT_EQ(second.value(QStringLiteral("index")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("test")).toObject().value(QStringLiteral("number")).toInt(), 4);
    EXPECT_EQ(second.value(QStringLiteral("next")).toInt(), 1);
    // Eysenck has 57 items, and all of them must be accepted for the state to report done.
    for (int i = 1; i <= 57; ++i)
        ASSERT_EQ(p->answer(4, i, eysenckAnswer(i), answerId(4, i))->status, 200) << i;
    EXPECT_TRUE(json(p->get("/api/state")->body).value(QStringLiteral("done")).toBool());
    auto runs = store::loadRuns(conn, kods[0]);
    ASSERT_TRUE(runs.ok());
    EXPECT_EQ(runs->size(), 2);

    // Participants follow the order of options.subjects. The second subject never joined, so it
    // remains Waiting.
    const auto people = classSession->participants();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].state, session::Participant::State::Finished);
    EXPECT_EQ(people[1].state, session::Participant::State::Waiting);
}

TEST_P(SessionOnBoth, AReloadAnotherDeviceOrARestartedServerContinuesAtTheFirstUnansweredItem)
{
    auto first = page();
    ASSERT_TRUE(first->join(codeOf(kods[0])));
    EXPECT_EQ(classSession->participants()[0].state, session::Participant::State::Joined);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(first->answer(1, i, 1, answerId(1, i))->status, 200);
    // After five answers the first unanswered item is 6.
    EXPECT_EQ(first->next(), 6); // a reload asks the state again

    // A second page joining with the same code takes the same seat. The answer it gives moves the
    // first page's next item to 7 too, because progress belongs to the subject, not to the cookie.
    auto other = page(); // another device with the same code
    ASSERT_TRUE(other->join(codeOf(kods[0])));
    EXPECT_EQ(other->next(), 6);
    ASSERT_EQ(other->answer(1, 6, 2, answerId(1, 6))->status, 200);
    EXPECT_EQ(first->next(), 7);
    // What the psychologist's window shows: item 7 of 70 under way, the other pupil not come yet.
    const auto people = classSession->participants();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].state, session::Participant::State::Answering);
    EXPECT_EQ(people[0].answered, 6);
    EXPECT_EQ(people[0].items, 70);
    EXPECT_EQ(people[1].state, session::Participant::State::Waiting);
    // extend takes minutes: 30 moves endsAt by 30 * 60 = 1800 seconds.
    const QDateTime endsAt = classSession->endsAt();
    classSession->extend(30);
    EXPECT_EQ(endsAt.secsTo(classSession->endsAt()), 30 * 60);

    // The server stops and starts again with its kept state: the cookie and the answers hold.
    const QString code = codeOf(kods[0]);
    // Destroying the session stops its server. startSession then reads the same state file, so the
    // codes, the old cookie and the six stored answers carry on. The port can differ, so the new
    // page is built on the new one.
    classSession.reset();
    startSession();
    EXPECT_EQ(codeOf(kods[0]), code);
    auto again = std::make_unique<Page>(classSession->port());
    again->cookie = first->cookie;
    EXPECT_EQ(again->next(), 7);
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 6);
}

TEST_P(SessionOnBoth, ARetriedAnswerCountsOnceAndAnItemIsAnsweredOnce)
{
    auto p = page();
    ASSERT_TRUE(p->join(codeOf(kods[0])));
    // The same identifier sent twice is stored once. The first reply reports "now" and the retry
    // reports "before".
    auto firstTry = p->answer(1, 1, 2, answerId(1, 1));
    auto retry = p->answer(1, 1, 2, answerId(1, 1)); // its reply was lost
    ASSERT_TRUE(firstTry && retry);
    EXPECT_EQ(json(firstTry->body).value(QStringLiteral("stored")).toString(), QStringLiteral("now"));
    EXPECT_EQ(retry->status, 200);
    EXPECT_EQ(json(retry->body).value(QStringLiteral("stored")).toString(), QStringLiteral("before"));
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 1);

    struct Case {
        const char *what;
        int item;
        int answer;
        QString id;
    };
    // Each conflict is refused with 409 and with next 2, so the page learns where to resume: a
    // second answer to item 1 under another seat's identifier, item 3 while item 2 is unanswered,
    // and item 1's identifier sent with item 2.
    const Case conflicts[] = {
        {"another answer to an answered item", 1, 1, answerId(1, 1, 7)},
        {"an item beyond the first unanswered", 3, 1, answerId(1, 3)},
        {"an identifier of another item", 2, 1, answerId(1, 1)},
    };
    for (const Case &c : conflicts) {
        auto res = p->answer(1, c.item, c.answer, c.id);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 409) << c.what;
        EXPECT_EQ(json(res->body).value(QStringLiteral("next")).toInt(), 2) << c.what;
    }
    // After the conflicts item 1 still holds the first answer, 2.
    auto progress = store::loadProgress(conn, {sessionId(), kods[0], 1});
    ASSERT_TRUE(progress.ok());
    ASSERT_EQ(progress->size(), 1);
    EXPECT_EQ(progress->front().answer, 2);

    // The last answer of a finished test sent again adds no second run.
    for (int i = 2; i <= 70; ++i)
        ASSERT_EQ(p->answer(1, i, 1, answerId(1, i))->status, 200);
    // The last answer sent again after the run was stored reports "before". It adds no second run
    // and brings back no progress rows.
    auto late = p->answer(1, 70, 1, answerId(1, 70));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
    EXPECT_EQ(json(late->body).value(QStringLiteral("stored")).toString(), QStringLiteral("before"));
    EXPECT_EQ(store::loadRuns(conn, kods[0])->size(), 1);
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 0);
}

TEST_P(SessionOnBoth, AnswersOutsideTheTestAreRefusedAndNothingIsStored)
{
    auto p = page();
    ASSERT_TRUE(p->join(codeOf(kods[0])));
    const QJsonObject good{{QStringLiteral("test"), 1},
                           {QStringLiteral("item"), 1},
                           {QStringLiteral("answer"), 1},
                           {QStringLiteral("id"), answerId(1, 1)}};
    struct Case {
        const char *what;
        const char *field;
        QJsonValue value;
    };
    // Each case changes one field of an otherwise valid answer. QJsonValue() is null and means the
    // field is removed. The numeric cases stay numbers, so they are inserted.
    const Case cases[] = {
        {"item 0", "item", 0},
        {"an item past the test's 70", "item", 71},
        {"answer 0", "answer", 0},
        {"answer 3 of a test of two variants", "answer", 3},
        {"answer 8", "answer", 8},
        {"a test that is not the session's", "test", 2},
        {"a test number outside 1 to 12", "test", 99},
        {"an item given as text", "item", QStringLiteral("1")},
        {"a fractional answer", "answer", 1.5},
        {"no identifier", "id", QJsonValue()},
        {"an identifier with other characters", "id", QStringLiteral("'; DROP TABLE Runs; --")},
    };
    for (const Case &c : cases) {
        QJsonObject body = good;
        if (c.value.isNull())
            body.remove(QLatin1String(c.field));
        else
            body.insert(QLatin1String(c.field), c.value);
        auto res = p->post("/api/answer", body);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what;
        EXPECT_EQ(errorOf(res), QStringLiteral("Неверный запрос.")) << c.what;
    }
    // The body is labelled JSON but is form text, and it must be refused like the malformed fields
    // above.
    auto notJson = p->client.Post("/api/answer", p->headers(), "item=1&answer=1", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
    // None of the refused requests stored anything, and item 1 still takes a valid answer
    // afterwards.
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 0);
    EXPECT_EQ(p->answer(1, 1, 1, answerId(1, 1))->status, 200);
}

TEST_P(SessionOnBoth, RequestsFromElsewhereAreRefused)
{
    const QString code = codeOf(kods[0]);
    const std::string body = text({{QStringLiteral("code"), code}});
    Page p(classSession->port());
    struct Case {
        const char *what;
        std::function<void(httplib::Headers &)> change;
        std::string contentType;
        int status;
    };
    const std::string port = std::to_string(classSession->port());
    // Each case starts from a valid join and alters one thing. All are refused with 403, except a
    // foreign Host name, which gets 421.
    const Case cases[] = {
        {"another origin", [](httplib::Headers &h) { h.find("Origin")->second = "http://evil.example"; },
         "application/json", 403},
        {"the same host on another scheme",
         [&port](httplib::Headers &h) { h.find("Origin")->second = "https://127.0.0.1:" + port; }, "application/json",
         403},
        {"no origin", [](httplib::Headers &h) { h.erase("Origin"); }, "application/json", 403},
        {"no header of the page", [](httplib::Headers &h) { h.erase("X-Evrimo"); }, "application/json", 403},
        {"a form's content type", [](httplib::Headers &h) { (void)h; }, "application/x-www-form-urlencoded", 403},
        {"a request another site's page made", [](httplib::Headers &h) { h.emplace("Sec-Fetch-Site", "cross-site"); },
         "application/json", 403},
        {"a host name of someone else's (rebinding)",
         [&port](httplib::Headers &h) {
             h.emplace("Host", "evil.example:" + port);
             h.find("Origin")->second = "http://evil.example:" + port;
         },
         "application/json", 421},
    };
    for (const Case &c : cases) {
        // Starts from the headers a valid page sends, so only the case's change can cause the
        // refusal.
        httplib::Headers h = p.headers();
        c.change(h);
        auto res = p.client.Post("/api/join", h, body, c.contentType.c_str());
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        // A refused join must not hand out a cookie.
        EXPECT_FALSE(res->has_header("Set-Cookie")) << c.what;
    }
    // Reads under a foreign host name are refused too, and a GET changes nothing.
    httplib::Headers foreign{{"Host", "evil.example:" + port}};
    // A foreign Host name is refused even on a GET of the page. A POST carrying Origin but lacking
    // X-Evrimo gets 403, and PUT is not an accepted method.
    EXPECT_EQ(p.client.Get("/", foreign)->status, 421);
    EXPECT_EQ(p.client.Post("/api/join", {{"Origin", p.origin()}}, body, "application/json")->status, 403);
    EXPECT_EQ(p.client.Put("/api/answer", p.headers(), body, "application/json")->status, 405);
    // The session itself still takes the page.
    EXPECT_TRUE(p.join(code));
}

TEST_P(SessionOnBoth, EveryResponseCarriesTheSecurityHeadersAndTheCookieIsHttpOnlyAndStrict)
{
    Page p(classSession->port());
    auto joined = p.post("/api/join", {{QStringLiteral("code"), codeOf(kods[0])}});
    ASSERT_TRUE(joined);
    const std::string cookie = joined->get_header_value("Set-Cookie");
    // The cookie must be HttpOnly, SameSite=Strict and scoped to Path=/.
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("Path=/"), std::string::npos) << cookie;
    // The slip code with its dashes removed must not appear in the cookie.
    EXPECT_EQ(cookie.find(codeOf(kods[0]).remove(u'-').toStdString()), std::string::npos) << "the code is no cookie";

    Page stranger(classSession->port());
    // A 5000-byte body exceeds the limit and draws 413 (index 5 below).
    const std::string big(5000, 'x');
    const std::pair<const char *, httplib::Result> responses[] = {
        {"the page", p.get("/")},
        {"its script", p.get("/app.js")},
        {"the state", p.get("/api/state")},
        {"the state without a cookie", stranger.get("/api/state")},
        {"a page that is not there", p.get("/nothing")},
        {"a body too large", p.client.Post("/api/answer", p.headers(), big, "application/json")},
        {"a refused origin", stranger.client.Post("/api/join", {{"X-Evrimo", "1"}}, "{}", "application/json")},
    };
    // rfind(..., 0) == 0 means the header starts with that text. The four headers are expected on
    // successes, errors and refusals alike.
    for (const auto &[what, res] : responses) {
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0u) << what;
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store") << what;
        EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << what;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << what;
    }
    // The indices follow the order of responses: 0 is the page, 3 is the state without a cookie,
    // and 5 is the oversized body.
    EXPECT_EQ(responses[0].second->status, 200);
    EXPECT_NE(responses[0].second->body.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_EQ(responses[3].second->status, 401);
    EXPECT_EQ(errorOf(responses[3].second), QStringLiteral("Войдите в сеанс по коду."));
    EXPECT_EQ(responses[5].second->status, 413);
    // The server goes on after the refusals.
    EXPECT_EQ(p.next(), 1);
}

TEST_P(SessionOnBoth, JoiningIsLimitedPerAddressAndWrongOrEndedCodesAreRefused)
{
    Page p(classSession->port());
    // One wrong code plus the nine in the loop makes ten failed joins from this address.
    auto wrong = p.post("/api/join", {{QStringLiteral("code"), QStringLiteral("0000-0000-0000-0000-0000")}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    EXPECT_EQ(errorOf(wrong), QStringLiteral("Код не подходит. Проверьте его и введите ещё раз."));
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(p.post("/api/join", {{QStringLiteral("code"), QStringLiteral("12345")}})->status, 403) << i;
    // The eleventh try within a minute is refused even with the right code.
    auto limited = p.post("/api/join", {{QStringLiteral("code"), codeOf(kods[0])}});
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(errorOf(limited), QStringLiteral("Слишком много попыток. Подождите минуту и попробуйте снова."));
    EXPECT_FALSE(limited->has_header("Set-Cookie"));
}

TEST_P(SessionOnBoth, AnEndedSessionTakesNeitherCodesNorCookies)
{
    auto p = page();
    ASSERT_TRUE(p->join(codeOf(kods[0])));
    ASSERT_EQ(p->answer(1, 1, 1, answerId(1, 1))->status, 200);
    const QString code = codeOf(kods[1]);
    // After end() the session is not running and its slips are empty. Answers, state requests and
    // joins all get 410.
    classSession->end();
    EXPECT_FALSE(classSession->running());
    EXPECT_TRUE(classSession->slips().isEmpty());
    auto answer = p->answer(1, 2, 1, answerId(1, 2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 410);
    EXPECT_EQ(errorOf(answer), QStringLiteral("Сеанс завершён."));
    EXPECT_EQ(p->get("/api/state")->status, 410);
    auto late = page();
    EXPECT_EQ(late->post("/api/join", {{QStringLiteral("code"), code}})->status, 410);
    // The answer given before the end stays; a restart with the kept state does not bring the session back.
    EXPECT_EQ(answersInProgress(kods[0], Tst::Keirsey), 1);
    // A restart with the kept state issues new codes, and the old cookie gets 401.
    classSession.reset();
    startSession();
    EXPECT_NE(codeOf(kods[1]), code);
    auto after = std::make_unique<Page>(classSession->port());
    after->cookie = p->cookie;
    EXPECT_EQ(after->get("/api/state")->status, 401);
}

TEST_P(SessionOnBoth, WithTheSessionCodeAPupilRegistersOnceAndLearnsNothingOfOthers)
{
    // The kept state is removed, so the restart opens a new session in the new mode instead of
    // continuing the old one.
    classSession.reset();
    QFile::remove(options.stateFile);
    options.mode = session::JoinMode::SessionCode;
    options.subjects.clear();
    startSession();
    const QString classCode = classSession->sessionCode();
    ASSERT_FALSE(classCode.isEmpty());

    auto p = page();
    auto join = p->post("/api/join", {{QStringLiteral("code"), classCode}});
    ASSERT_TRUE(join);
    ASSERT_EQ(join->status, 200);
    // The class code alone sets no cookie and asks for registration.
    EXPECT_TRUE(json(join->body).value(QStringLiteral("register")).toBool());
    EXPECT_FALSE(join->has_header("Set-Cookie")) << "the class's code alone is no seat";

    // The names match a stored subject, yet registration still creates a new subject.
    QJsonObject entry{{QStringLiteral("code"), classCode},
                      {QStringLiteral("famil"), QStringLiteral("Орлова")}, // the names of a stored subject
                      {QStringLiteral("imya"), QStringLiteral("Анна")},
                      {QStringLiteral("otchest"), QStringLiteral("")},
                      {QStringLiteral("sex"), QStringLiteral("Ж")},
                      {QStringLiteral("status"), QString()},
                      {QStringLiteral("ageGroup"), QString()},
                      {QStringLiteral("education"), QString()},
                      {QStringLiteral("id"), QStringLiteral("0123456789abcdef0123456789abcdef")}};
    // Without a patronymic the entry is refused with 400.
    auto missing = p->post("/api/register", entry);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    EXPECT_EQ(errorOf(missing), QStringLiteral("Укажите фамилию, имя и отчество!"));

    entry.insert(QStringLiteral("otchest"), QStringLiteral("Петровна"));
    auto registered = p->post("/api/register", entry);
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200) << errorOf(registered).toStdString();
    const QJsonObject reply = json(registered->body);
    // QJsonObject keeps its keys sorted. The reply holds exactly the pupil's own code and the
    // joined flag, and nothing about other subjects.
    EXPECT_EQ(reply.keys(), (QStringList{QStringLiteral("code"), QStringLiteral("joined")}));
    EXPECT_EQ(p->next(), 1);
    // The same entry sent again (its reply lost) is the same subject; the stored namesake stays another.
    Page retry(classSession->port());
    ASSERT_EQ(retry.post("/api/register", entry)->status, 200);
    const auto people = classSession->participants();
    ASSERT_EQ(people.size(), 1);
    EXPECT_NE(people[0].KoD, kods[0]);
    EXPECT_EQ(people[0].Famil, QStringLiteral("Орлова"));
    // With its own code the pupil goes on from another device.
    auto other = page();
    // The code returned by registration works like a slip code on another device.
    ASSERT_TRUE(other->join(reply.value(QStringLiteral("code")).toString()));
    EXPECT_EQ(other->next(), 1);
}

TEST_P(SessionOnBoth, TheQuestionnaireAddsEachPupilsAnswersOnce)
{
    // The old state is removed and the subjects cleared, so the restart opens the questionnaire
    // mode without seats.
    classSession.reset();
    QFile::remove(options.stateFile);
    options.mode = session::JoinMode::Questionnaire;
    options.subjects.clear();
    startSession();
    auto before = ank::AnkSurvey::load(conn);
    ASSERT_TRUE(before.ok());

    auto p = page();
    // The survey is refused until the page has joined with the session code.
    EXPECT_EQ(p->get("/api/survey")->status, 401);
    auto join = p->post("/api/join", {{QStringLiteral("code"), classSession->sessionCode()}});
    ASSERT_TRUE(join);
    ASSERT_EQ(join->status, 200);
    EXPECT_TRUE(json(join->body).value(QStringLiteral("questionnaire")).toBool());
    // Joining as a respondent gives access to the survey but not to /api/state.
    EXPECT_EQ(p->get("/api/state")->status, 401) << "a respondent has no seat and no test";
    const QJsonArray items = json(p->get("/api/survey")->body).value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), before->itemCount());

    // Of a single-choice item the last variant offered, of a multiple-choice item every one.
    QJsonArray answers;
    // Ends as the index of the last single-choice item that offers variants. The refused bodies
    // below alter that item.
    int singleItem = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        const QJsonArray variants = item.value(QStringLiteral("variants")).toArray();
        QJsonArray chosen;
        for (const QJsonValue v : variants)
            if (item.value(QStringLiteral("multiple")).toBool() || v == variants.last())
                chosen.append(v.toObject().value(QStringLiteral("position")));
        if (!item.value(QStringLiteral("multiple")).toBool() && !variants.isEmpty())
            singleItem = int(i);
        answers.append(chosen);
    }
    ASSERT_GE(singleItem, 0);
    const QString id = QStringLiteral("0123456789abcdef");
    QJsonArray none = answers;
    none[singleItem] = QJsonArray();
    QJsonArray beyond = answers;
    beyond[singleItem] = QJsonArray{10};
    QJsonArray shorter = answers;
    shorter.removeLast();
    // Each body breaks one rule: an empty choice on a single-choice item, position 10, or an
    // answers array one item short. All get 400, and nothing is counted.
    const std::pair<const char *, QJsonArray> refused[] = {
        {"a single-choice item unanswered", none},
        {"a position past the ninth", beyond},
        {"an item missing", shorter},
    };
    for (const auto &[what, body] : refused) {
        auto res = p->post("/api/survey", {{QStringLiteral("answers"), body}, {QStringLiteral("id"), id}});
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 400) << what;
    }
    EXPECT_EQ(classSession->submissions(), 0);

    const QJsonObject handedIn{{QStringLiteral("answers"), answers}, {QStringLiteral("id"), id}};
    ASSERT_EQ(p->post("/api/survey", handedIn)->status, 200);
    // Sending the same id again succeeds without a second count. A different id from the same page
    // gets 409, and submissions stays at 1.
    EXPECT_EQ(p->post("/api/survey", handedIn)->status, 200); // its reply lost: sent once more
    auto again =
        p->post("/api/survey", {{QStringLiteral("answers"), answers}, {QStringLiteral("id"), QString(id + u'0')}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(errorOf(again), QStringLiteral("Ответы уже отправлены."));
    EXPECT_EQ(classSession->submissions(), 1);

    auto after = ank::AnkSurvey::load(conn);
    ASSERT_TRUE(after.ok());
    // A position that held a stored count grows by exactly one if it was chosen and stays the same
    // otherwise. Positions with a null count are skipped.
    for (int ib = 1; ib <= after->itemCount(); ++ib) {
        const QJsonArray chosen = answers[ib - 1].toArray();
        for (int position = 1; position <= ank::kPositions; ++position) {
            if (before->storedCount(ib, position).isNull())
                continue;
            const int added = chosen.contains(position) ? 1 : 0;
            EXPECT_EQ(after->storedCount(ib, position).toInt(), before->storedCount(ib, position).toInt() + added)
                << "item " << ib << ", position " << position;
        }
    }
}

} // namespace

namespace {

// The database server goes away in the middle of a test: the answer is refused for the page to keep and send again,
// and once the server is back the same answer finishes the run, stored once.
TEST(SessionDatabaseAway, AnAnswerTheDatabaseCouldNotTakeIsTakenWhenItIsBackAndCountedOnce)
{
    // A server of the test's own lets the test stop it and start it again.
    OwnPgServer own(false);
    ASSERT_TRUE(own.server()) << own.error().toStdString();
    ScopedServerDatabase db(*own.server());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(content::writeServerDatabase(bundledContent(), db.location(), {}).ok());
    // The session receives this factory, so once the server is back it can open fresh connections.
    const auto connect = [&db] { return store::Connection::openServer(db.location(), {}); };
    qint32 kod = 0;
    {
        auto conn = connect(); // let go before the server is stopped
        ASSERT_TRUE(conn.ok());
        auto added = store::addSubject(conn.value(),
                                       {QStringLiteral("Орлова"), QStringLiteral("Анна"), QStringLiteral("Петровна"),
                                        QStringLiteral("Ж"), 9, 6, 6, QDate(2026, 1, 1)});
        ASSERT_TRUE(added.ok());
        kod = added.value();
    }

    session::SessionOptions options;
    options.tests = {Tst::Eysenck};
    options.subjects = {kod};
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.port = 0;
    session::ClassSession classSession(connect);
    ASSERT_TRUE(classSession.start(options).ok());
    Page p(classSession.port());
    ASSERT_TRUE(p.join(classSession.slips().front().code));
    // Items 1 to 56 are answered while the database is up, leaving only the last item.
    for (int i = 1; i < 57; ++i)
        ASSERT_EQ(p.answer(4, i, eysenckAnswer(i), answerId(4, i))->status, 200) << i;

    // With the server stopped, the last answer gets 503 and the message naming the unavailable
    // database.
    ASSERT_TRUE(own.stopFast());
    auto away = p.answer(4, 57, eysenckAnswer(57), answerId(4, 57));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 503);
    EXPECT_EQ(errorOf(away), QStringLiteral("Сервер не может записать ответ: база данных недоступна."));

    ASSERT_TRUE(own.start());
    // The same answer with the same identifier, sent after the restart, finishes the test.
    auto back = p.answer(4, 57, eysenckAnswer(57), answerId(4, 57));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->status, 200) << errorOf(back).toStdString();
    EXPECT_TRUE(json(back->body).value(QStringLiteral("finished")).toBool());
    // A repeat after the run finished is accepted and stores nothing more.
    EXPECT_EQ(p.answer(4, 57, eysenckAnswer(57), answerId(4, 57))->status, 200); // its reply lost, sent once more
    auto after = connect();
    ASSERT_TRUE(after.ok());
    auto runs = store::loadRuns(after.value(), kod);
    ASSERT_TRUE(runs.ok());
    // Exactly one run holds all 57 answers in order.
    ASSERT_EQ(runs->size(), 1);
    QVector<qint16> given;
    for (int i = 1; i <= 57; ++i)
        given << static_cast<qint16>(eysenckAnswer(i));
    EXPECT_EQ(runs->front().answers, given);
    // The count is read through adminValue on the server itself, and no progress row may remain.
    EXPECT_EQ(adminValue(*own.server(), db.name(), QStringLiteral("SELECT COUNT(*) FROM RunsInProgress")).toInt(), 0);
}

} // namespace
