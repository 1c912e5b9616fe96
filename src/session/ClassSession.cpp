// The class session's server: the pupil's page and its small interface over HTTP(S), the seats and their codes, and
// every answer stored as it comes.
#include "ClassSession.h"

#include "Codes.h"
#include "journal/Entry.h"
#include "journal/Journal.h"
#include "journal/KeptRuns.h"
#include "questionnaire/AnkSurvey.h"
#include "registration/SubjectRecord.h"
#include "scoring/Instruments.h"
#include "scoring/Scoring.h"
#include "store/Catalogue.h"
#include "store/Persons.h"
#include "store/RunsInProgress.h"
#include "store/Scores.h"
#include "store/Subjects.h"
#include "testing/CatalogueCheck.h"
#include "testing/Questions.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace session {

namespace {

using Clock = std::chrono::steady_clock;

// What a request may carry and how fast joining may be tried.
constexpr std::size_t kMostBodyBytes = 4096;
constexpr int kJoinAttemptsPerMinute = 10;
constexpr int kMostNameLength = 60;
constexpr int kKeepAliveSeconds = 2;
constexpr int kServerThreads = 48;
constexpr int kPendingRetrySeconds = 5;

const char *const kCookieName = "evrimo";
// The texts below are shown to the pupil. Most go out as the error field of refuse()'s JSON,
// kOutOfOrder is inserted into a state object, and kCaption goes out with every state.
const QString kWrongCode = QStringLiteral("Код не подходит. Проверьте его и введите ещё раз.");
const QString kTooManyTries = QStringLiteral("Слишком много попыток. Подождите минуту и попробуйте снова.");
const QString kEnded = QStringLiteral("Сеанс завершён.");
const QString kNotJoined = QStringLiteral("Войдите в сеанс по коду.");
const QString kRefused = QStringLiteral("Запрос отклонён.");
const QString kBadRequest = QStringLiteral("Неверный запрос.");
const QString kNoDatabase = QStringLiteral("Сервер не может записать ответ: база данных недоступна.");
const QString kOutOfOrder = QStringLiteral("Ответ не совпадает с сохранёнными ответами.");
const QString kCaption = QStringLiteral("Отвечайте на вопросы, не задумываясь надолго (ответ должен быть интуитивным)");

// The copy uses an explicit length, so a string holding a NUL character keeps every byte instead
// of being cut short.
std::string utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// This conversion is length-counted too; hostAllowed uses it on the Host header, whose bytes come
// straight from the request.
QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Every JSON answer of the API passes through here, refusals included. The body is compact JSON
// and the status is set in the same call.
void reply(httplib::Response &res, int status, const QJsonObject &body)
{
    res.status = status;
    const QByteArray b = QJsonDocument(body).toJson(QJsonDocument::Compact);
    res.set_content(b.constData(), static_cast<std::size_t>(b.size()), "application/json; charset=utf-8");
}

// A refusal carries only an error field, and the page reads the message from there.
void refuse(httplib::Response &res, int status, const QString &message)
{
    reply(res, status, QJsonObject{{QStringLiteral("error"), message}});
}

// The body of a state-changing request as a JSON object; null when it is none.
std::optional<QJsonObject> bodyObject(const httplib::Request &req)
{
    // Malformed JSON gives null, and so does valid JSON that is not an object, such as an array, a
    // number or a string. Handlers can then read fields from the object without further checks.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A whole number of the body, or null when the field is missing or anything else.
std::optional<int> intField(const QJsonObject &o, const QString &name)
{
    // JSON numbers arrive as doubles, so 3 and 3.0 both give 3. A value of 3.5, "3", true or a
    // missing field gives null.
    const QJsonValue v = o.value(name);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<int>(d)))
        return std::nullopt;
    return static_cast<int>(d);
}

// An identifier the page made (hex digits and hyphens, 8 to 64 of them); empty when it is not one.
QString idField(const QJsonObject &o, const QString &name)
{
    // A UUID in its usual 36-character form passes. "abc" is too short, and "g1234567" fails on
    // the g. Callers lower-case the result, so an id sent in either case keys the same stored
    // answer or submission.
    QString id = o.value(name).toString();
    if (id.size() < 8 || id.size() > 64)
        return {};
    for (QChar c : id)
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'-'))
            return {};
    return id;
}

// The value of cookie `name` in the request, or empty.
QByteArray cookieValue(const httplib::Request &req, const char *name)
{
    // Each ;-separated part is trimmed and only then tested for the exact "name=" prefix, so a
    // cookie whose name merely ends in the same letters is not taken. The first match wins.
    const QByteArray all = QByteArray::fromStdString(req.get_header_value("Cookie"));
    const QByteArray prefix = QByteArray(name) + '=';
    for (QByteArray part : all.split(';')) {
        part = part.trimmed();
        if (part.startsWith(prefix))
            return part.mid(prefix.size());
    }
    return {};
}

// This computer's addresses, as a Host header may name them.
QStringList localAddresses()
{
    // Every IPv4 and IPv6 address of every interface is collected, loopback included. IPv6
    // addresses are wrapped in brackets, which is how a Host header writes them, so hostAllowed
    // can compare them as they stand. If getifaddrs fails, the list is empty.
    QStringList found;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                found << QString::fromLatin1(text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(a->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text))
                found << QStringLiteral("[") + QString::fromLatin1(text) + QStringLiteral("]");
        }
    }
    // The list is freed only after every address has been copied into a QString, because the
    // sockaddr pointers point into it.
    freeifaddrs(list);
    return found;
}

bool listensEverywhere(const QString &address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0") || address == QLatin1String("::");
}

// These names are written into the state file and resume maps them back. PersonalCodes sits
// outside the switch, so its name is also what any value not listed gets.
QString stateName(JoinMode mode)
{
    switch (mode) {
    case JoinMode::SessionCode:
        return QStringLiteral("session-code");
    case JoinMode::Questionnaire:
        return QStringLiteral("questionnaire");
    case JoinMode::PersonalCodes:
        break;
    }
    return QStringLiteral("personal-codes");
}

} // namespace

// A test of the session, loaded once: the catalogue row, its questions and their texts as the page receives them.
struct SessionTest {
    // loadTests fills the arrays with 1-based question texts and variant texts. It builds json
    // once, and onTest serves it byte for byte.
    Tst test = Tst::Keirsey;
    QString name;
    int kolVopr = 0;
    int kolVar = 0;
    TestArrays arrays;
    QByteArray json;
    // This is the number of answer choices the page offers and onAnswer accepts, kept between 0
    // and kMostVariants whatever the catalogue's KolVar says.
    int shownVariants() const { return std::clamp(kolVar, 0, kMostVariants); }
};

// A pupil's place in the session.
struct Seat {
    // KoD is the subject's code in the database. It goes into every progress key and every stored
    // run of this seat.
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    // m_codes maps these digits back to the seat's index in m_seats; shownCode formats them for
    // slips and replies.
    QString code; // digits
    // giveSeat sets this on the first join, and participants reports Waiting until then.
    bool joined = false;
    // This indexes m_tests for the test being answered. It equals m_tests.size() once every test
    // is done.
    int testIndex = 0;
    int answered = 0; // stored answers of the current test, once read from the database
    // The flag is false after a restart and after moving to the next test. knowProgress then
    // reloads answered from the database before it is trusted.
    bool progressKnown = false;
    // Every request whose cookie resolves to this seat updates it. Once it is older than
    // kLostAfterSeconds, participants calls the seat LostConnection.
    QDateTime lastSeen;
    // These are the result texts of finished tests in order. stateOf sends them to the page only
    // when showResult is set.
    QStringList results;
    QVector<int> pendingFinish;       // tests answered whole whose run the database could not take yet
    QHash<int, QString> journalFiles; // their runs kept on this computer meanwhile
    // Each join adds one digest, so a pupil who joins from two browsers holds two valid cookies.
    // end() clears them and saveState persists them so a restarted server still knows the cookies.
    QStringList tokens;               // digests of the cookies handed out
};

// All session state sits behind one mutex. Every handler that reads or changes it holds m_mutex
// for its whole work, database calls included, so such requests are served one after another. The
// static page routes and the Host check take no lock.
class SessionServer {
public:
    // The journal and the workstation name are used when a finished run cannot be stored in the
    // database and is kept on this computer instead.
    SessionServer(ClassSession &owner, ClassSession::Connector connect)
        : m_owner(owner), m_connect(std::move(connect)), m_journal(journal::Journal::standardDirectory()),
          m_workstation(QSysInfo::machineHostName())
    {
    }
    // Destroying the server stops listening and joins the listener thread, so no handler can
    // outlive the object it calls into.
    ~SessionServer() { stop(); }

    store::Result<void> start(SessionOptions &options);
    void stop();
    void end();
    void extend(int minutes);

    // This turns false once the session is ended by hand or its end time passes. The socket may
    // still be open then, answering requests with 410.
    bool running() const
    {
        std::lock_guard lock(m_mutex);
        return m_listening && !endedNow();
    }
    QDateTime endsAt() const
    {
        std::lock_guard lock(m_mutex);
        return m_endsAt;
    }
    QString address() const;
    quint16 port() const { return m_port; }
    QString sessionCode() const
    {
        std::lock_guard lock(m_mutex);
        // The code is empty in PersonalCodes mode, where each seat has its own code, and after
        // end().
        return m_sessionCode.isEmpty() || m_ended ? QString() : shownCode(m_sessionCode);
    }
    QVector<Slip> slips() const;
    QVector<Participant> participants() const;

private:
    // The clock is read on every call, so a session runs out on its own at m_endsAt without any
    // timer.
    bool endedNow() const { return m_ended || QDateTime::currentDateTimeUtc() >= m_endsAt; }
    store::Result<store::ConnectionPtr> connection();
    // After any failed database call the connection is thrown away, so the next connection() call
    // asks the connector for a fresh one.
    void dropConnection() { m_conn.reset(); }
    store::Result<void> loadTests(const store::ConnectionPtr &conn, const QVector<Tst> &tests);
    store::Result<void> loadSubjects(const store::ConnectionPtr &conn, const QVector<qint32> &subjects);
    void saveState() const;
    bool resume(const SessionOptions &options);
    void listen();

    bool hostAllowed(const httplib::Request &req) const;
    bool rateLimited(const std::string &address);
    Seat *seatOf(const httplib::Request &req);
    // The seat of the request's cookie while the session runs; null, the request refused, otherwise.
    Seat *openSeat(const httplib::Request &req, httplib::Response &res);
    QString giveSeat(int index, httplib::Response &res);
    store::Result<void> knowProgress(Seat &seat);
    store::Result<bool> finish(Seat &seat, int testIndex, QString *result);
    void retryPending();
    QJsonObject stateOf(const Seat &seat) const;
    // Callers emit this only after releasing m_mutex. A slot running in the same thread that calls
    // participants() would otherwise block on this non-recursive mutex.
    void changed() { emit m_owner.participantsChanged(); }

    // A try to join or register: counted against the address, refused after the end; its body, or null when refused.
    std::optional<QJsonObject> joinAttempt(const httplib::Request &req, httplib::Response &res);
    void onJoin(const httplib::Request &req, httplib::Response &res);
    void onRegister(const httplib::Request &req, httplib::Response &res);
    void onState(const httplib::Request &req, httplib::Response &res);
    void onTest(const httplib::Request &req, httplib::Response &res);
    void onAnswer(const httplib::Request &req, httplib::Response &res);
    store::Result<void> loadSurvey(const store::ConnectionPtr &conn);
    void onSurvey(const httplib::Request &req, httplib::Response &res);
    void onSurveyAnswers(const httplib::Request &req, httplib::Response &res);

public:
    int submissions() const
    {
        std::lock_guard lock(m_mutex);
        return m_submissions;
    }

private:
    ClassSession &m_owner;
    ClassSession::Connector m_connect;
    journal::Journal m_journal;
    QString m_workstation;

    // Database calls happen only while this is held, so m_conn is never used by two threads at
    // once.
    mutable std::mutex m_mutex; // the state below and the database connection
    SessionOptions m_options;
    QString m_sessionId;
    QString m_sessionCode;
    QDateTime m_endsAt;
    bool m_ended = false;
    std::vector<SessionTest> m_tests;
    std::vector<Seat> m_seats;
    // end() clears this map, so no code admits anyone afterwards.
    QHash<QString, int> m_codes;     // digits -> seat
    // Only digests are kept, never the raw cookies. The same digests go into the state file.
    QHash<QByteArray, int> m_tokens; // cookie digest -> seat
    // Each remote address keeps the times of its allowed tries within the last minute.
    QHash<QString, std::deque<Clock::time_point>> m_joinTries;
    // Questionnaire: the items as the page receives them, and the respondents' cookies with the identifier of the
    // answers each has handed in (empty before).
    QByteArray m_surveyJson;
    QHash<QByteArray, QString> m_respondents;
    // This counts respondents who handed in at least once; sending the same answers again does not
    // raise it.
    int m_submissions = 0;
    store::ConnectionPtr m_conn;
    // The value starts at the clock's epoch, so the first retryPending runs at once.
    Clock::time_point m_lastPendingTry{};

    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    // The flag is true from a successful bind until stop(). running() combines it with endedNow().
    bool m_listening = false;
    bool m_tls = false;
    quint16 m_port = 0;
    QStringList m_hosts; // what a Host header may name, without the port
    // start() reads the three page files from resources before listen(). The routes refer to these
    // strings by reference, so they must live as long as m_http.
    std::string m_index, m_script, m_style;
};

// The connection is made lazily through the connector and reused until dropConnection. When the
// connector fails, m_conn stays null, so the next call tries again.
store::Result<store::ConnectionPtr> SessionServer::connection()
{
    if (!m_conn) {
        auto made = m_connect();
        if (!made)
            return made.error();
        m_conn = made.value();
    }
    return m_conn;
}

// Each chosen test is handled in order: its catalogue row is found, checked against the database,
// and its texts are loaded; the JSON for /api/test is then built. Any failure stops the whole load
// and returns that error. m_tests then holds only the tests loaded before it.
store::Result<void> SessionServer::loadTests(const store::ConnectionPtr &conn, const QVector<Tst> &tests)
{
    auto catalogue = loadCatalogue(conn);
    if (!catalogue)
        return catalogue.error();
    m_tests.clear();
    for (Tst t : tests) {
        std::optional<CatalogueRow> row;
        for (const CatalogueRow &r : catalogue.value())
            if (r.NumTst == numTstOf(t))
                row = r; // the last row of the number, as the catalogue's choice takes it
        // A test number missing from the catalogue fails the start, and the message names the
        // number.
        if (!row)
            return store::Error{QStringLiteral("Теста с номером %1 нет в каталоге.").arg(numTstOf(t))};
        if (auto fit = checkCatalogueRow(conn, *row); !fit)
            return fit.error();
        SessionTest test;
        test.test = t;
        test.name = row->NamTst;
        test.kolVopr = row->KolVopr;
        test.kolVar = row->KolVar;
        // The arrays are sized from the catalogue row. loadQuestions fills QSent and QVar,
        // counting scores as points where the instrument uses them.
        test.arrays = TestArrays::create(row->KolVopr, row->KolVar);
        if (auto loaded = loadQuestions(conn, row->NumTst, row->KolVar, test.arrays, instrument(t).usesPoints); !loaded)
            return loaded.error();
        QJsonArray items;
        // Items run from 1 to kolVopr because the arrays are 1-based. Each item sends its first
        // shownVariants() choice texts; with kolVar 3 these are QVar[1..3][i].
        for (int i = 1; i <= test.kolVopr; ++i) {
            QJsonArray variants;
            for (int k = 1; k <= test.shownVariants(); ++k)
                variants.append(test.arrays.QVar[k][i]);
            items.append(
                QJsonObject{{QStringLiteral("text"), test.arrays.QSent[i]}, {QStringLiteral("variants"), variants}});
        }
        // The instruction the pupil reads before the first item, as on the desktop; none where the content has none.
        auto instruction = store::instructionOf(conn, numTstOf(t));
        if (!instruction)
            return instruction.error();
        // The finished document holds number, name, instruction and items. It is built once here
        // and never rebuilt while the session runs.
        test.json = QJsonDocument(QJsonObject{{QStringLiteral("number"), numTstOf(t)},
                                              {QStringLiteral("name"), test.name},
                                              {QStringLiteral("instruction"), instruction.value()},
                                              {QStringLiteral("items"), items}})
                        .toJson(QJsonDocument::Compact);
        m_tests.push_back(std::move(test));
    }
    return {};
}

// Each chosen subject gets a seat named from the persons table and a fresh personal code. The
// seat's position in m_seats is the value stored for it in m_codes. A code not found in the
// database fails the start.
store::Result<void> SessionServer::loadSubjects(const store::ConnectionPtr &conn, const QVector<qint32> &subjects)
{
    for (qint32 kod : subjects) {
        auto rs = store::personRowsWithCode(conn, kod);
        if (!rs)
            return rs.error();
        Seat seat;
        bool found = false;
        for (auto &r = *rs.value(); !r.eof(); r.moveNext()) {
            found = true; // the last row with the code names the subject
            seat.Famil = r.field(QStringLiteral("Famil")).toString();
            seat.Imya = r.field(QStringLiteral("Imya")).toString();
            seat.Otchest = r.field(QStringLiteral("Otchest")).toString();
        }
        // A walk that ended on an error fails the start, even if some rows were read before it.
        if (const auto &err = rs.value()->walkError())
            return *err;
        if (!found)
            return store::Error{QStringLiteral("Испытуемого с кодом %1 нет в базе данных.").arg(kod)};
        // Every chosen subject has a scores row before the session begins, so a failure here stops
        // the start rather than a later run.
        if (auto row = store::ensureScoresRow(conn, kod); !row)
            return row.error();
        seat.KoD = kod;
        // Codes are drawn until one is unused by the seats made so far, so no two seats share a
        // code.
        do
            seat.code = newCode();
        while (m_codes.contains(seat.code));
        m_codes.insert(seat.code, static_cast<int>(m_seats.size()));
        m_seats.push_back(std::move(seat));
    }
    return {};
}

// The lock is held through the whole start, including the launch of the listener thread. A request
// that arrives at once waits until start returns. The order is: check options, take up a kept
// session, load tests or survey, make seats or the session code, then bind and listen.
store::Result<void> SessionServer::start(SessionOptions &options)
{
    std::unique_lock lock(m_mutex);
    if (m_listening)
        return store::Error{QStringLiteral("Сеанс уже идёт.")};
    // Duplicates are dropped and the first order is kept, so choosing A, B, A gives A, B. Each
    // test number then maps to exactly one index in m_tests.
    QVector<Tst> tests;
    for (Tst t : options.tests)
        if (!tests.contains(t))
            tests << t;
    if (options.mode == JoinMode::Questionnaire)
        tests.clear(); // the questionnaire is a session of its own
    else if (tests.isEmpty())
        return store::Error{QStringLiteral("Не выбран ни один тест.")};
    // In SessionCode mode pupils register themselves at join, so only personal codes need subjects
    // chosen in advance.
    if (options.mode == JoinMode::PersonalCodes && options.subjects.isEmpty())
        return store::Error{QStringLiteral("Не выбран ни один испытуемый.")};
    // The certificate and the key must be given together or not at all. Giving only one is refused
    // before any state changes.
    if (options.certificateFile.isEmpty() != options.keyFile.isEmpty())
        return store::Error{QStringLiteral("Для HTTPS нужны и сертификат, и ключ.")};

    m_options = options;
    m_options.tests = tests;
    // A live state file overrides the given options. They are written back through the reference,
    // so ClassSession records the kept tests, mode and seats.
    const bool resumed = resume(options);
    if (resumed)
        options = m_options; // the kept session's tests, mode and seats stand
    auto conn = connection();
    if (!conn)
        return conn.error();
    // A questionnaire session loads the survey instead of tests. A failed load drops the
    // connection and fails the start.
    if (auto loaded = m_options.mode == JoinMode::Questionnaire ? loadSurvey(conn.value())
                                                                : loadTests(conn.value(), m_options.tests);
        !loaded) {
        dropConnection();
        return loaded.error();
    }
    // A fresh session gets a new id, which keys every stored answer, registration and submission.
    // Its end comes from the minutes, never less than one minute: 0 or −5 gives 60 s, and 45 gives
    // 2700 s.
    if (!resumed) {
        m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_endsAt = QDateTime::currentDateTimeUtc().addSecs(qint64(std::max(m_options.minutes, 1)) * 60);
        m_ended = false;
        m_seats.clear();
        m_codes.clear();
        m_tokens.clear();
        m_sessionCode.clear();
        // Personal codes make their seats now. The other modes get one shared code, used for
        // registering in SessionCode mode and for anonymous respondents in Questionnaire mode.
        if (m_options.mode == JoinMode::PersonalCodes) {
            if (auto subjects = loadSubjects(conn.value(), m_options.subjects); !subjects) {
                dropConnection();
                return subjects.error();
            }
        } else {
            m_sessionCode = newCode();
        }
    }

    // The page's three files come from Qt resources. A missing one fails the start before any
    // socket is opened.
    for (auto [name, target] : {std::pair{":/web/index.html", &m_index}, std::pair{":/web/app.js", &m_script},
                                std::pair{":/web/style.css", &m_style}}) {
        QFile f(QString::fromLatin1(name));
        if (!f.open(QIODevice::ReadOnly))
            return store::Error{QStringLiteral("Страница сеанса не найдена в программе.")};
        *target = f.readAll().toStdString();
    }

    // The presence of a certificate chooses HTTPS. SSLServer loads both files when it is made, and
    // is_valid reports whether that worked.
    m_tls = !m_options.certificateFile.isEmpty();
    if (m_tls) {
        auto tls = std::make_unique<httplib::SSLServer>(QFile::encodeName(m_options.certificateFile).constData(),
                                                        QFile::encodeName(m_options.keyFile).constData());
        if (!tls->is_valid())
            return store::Error{QStringLiteral("Не удалось прочитать сертификат или ключ HTTPS:\n") +
                                m_options.certificateFile + u'\n' + m_options.keyFile};
        m_http = std::move(tls);
    } else {
        m_http = std::make_unique<httplib::Server>();
    }
    // listen() only configures limits, headers and routes; the socket is bound just below.
    listen();
    const std::string host =
        utf8(m_options.listenAddress.isEmpty() ? QStringLiteral("0.0.0.0") : m_options.listenAddress);
    int bound = 0;
    // Port 0 asks the system for any free port, and bind_to_any_port returns it. A failure on
    // either path leaves bound at zero or below.
    if (m_options.port == 0)
        bound = m_http->bind_to_any_port(host);
    else if (m_http->bind_to_port(host, m_options.port))
        bound = m_options.port;
    if (bound <= 0) {
        m_http.reset();
        return store::Error{QStringLiteral("Не удалось открыть адрес %1, порт %2: он занят или недоступен.")
                                .arg(m_options.listenAddress)
                                .arg(m_options.port)};
    }
    m_port = static_cast<quint16>(bound);
    // A Host header may name localhost, the machine name, or that name with .local, all
    // lower-cased. Listening everywhere adds every local address; otherwise only the chosen
    // address is added.
    m_hosts = {QStringLiteral("localhost"), QSysInfo::machineHostName().toLower(),
               QSysInfo::machineHostName().toLower() + QStringLiteral(".local")};
    m_hosts << (listensEverywhere(m_options.listenAddress) ? localAddresses()
                                                           : QStringList{m_options.listenAddress.toLower()});
    // The state file is written before requests are accepted, so a restart already finds the seats
    // and codes.
    m_listening = true;
    saveState();
    httplib::Server *http = m_http.get();
    // Only the raw pointer is captured; m_http keeps ownership, and stop() joins this thread
    // before resetting it.
    m_thread = std::thread([http] { http->listen_after_bind(); });
    // Listening has begun before start() returns: a stop() before that would find nothing to stop and wait for ever.
    for (int waited = 0; !http->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
}

void SessionServer::listen()
{
    httplib::Server &http = *m_http;
    // Each connection is served by one of kServerThreads pool threads, and an idle kept-alive
    // connection holds its thread until the keep-alive timeout.
    http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // A body above 4096 bytes is refused with 413 before any handler sees it. The error handler
    // then gives it a plain-text message.
    http.set_payload_max_length(kMostBodyBytes);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    // A kept connection serves at most 100 requests, and a read or write stalled for 10 seconds
    // ends it.
    http.set_keep_alive_max_count(100);
    http.set_read_timeout(10);
    http.set_write_timeout(10);
    // These headers go on every response. The policy keeps the page to its own origin and out of
    // frames, and no-store keeps answers and codes out of caches.
    http.set_default_headers({
        {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
    });
    // The Host check comes first, so even the static pages answer 421 under a host name not in
    // m_hosts.
    http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (!hostAllowed(req)) {
            res.status = 421;
            res.set_content("Неверный адрес сервера.", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "POST") {
            // A state-changing request comes from the page itself: its header, its origin, JSON.
            const std::string origin = (m_tls ? "https://" : "http://") + req.get_header_value("Host");
            const std::string site = req.get_header_value("Sec-Fetch-Site");
            const bool fromPage = req.get_header_value("X-Evrimo") == "1" && req.get_header_value("Origin") == origin &&
                                  (site.empty() || site == "same-origin") &&
                                  req.get_header_value("Content-Type").rfind("application/json", 0) == 0;
            if (!fromPage) {
                refuse(res, 403, kRefused);
                return httplib::Server::HandlerResponse::Handled;
            }
        } else if (req.method != "GET" && req.method != "HEAD") {
            refuse(res, 405, kBadRequest);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Unhandled lets routing go on to the handlers registered below.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The body is filled only when it is empty, so refusals that already carry JSON keep their own
    // text. Only the payload limit's 413 and unknown paths get plain text here.
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            res.set_content(res.status == 413 ? "Запрос слишком велик." : "Нет такой страницы.",
                            "text/plain; charset=utf-8");
    });
    // Any exception thrown inside a handler becomes a JSON 500 refusal instead of leaving the
    // response unset.
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, const std::exception_ptr &) {
        refuse(res, 500, QStringLiteral("Ошибка сервера."));
    });
    // The string is captured by reference. m_index, m_script and m_style are filled before
    // listen() and live as long as this server.
    const auto page = [](const std::string &body, const char *type) {
        return [&body, type](const httplib::Request &, httplib::Response &res) { res.set_content(body, type); };
    };
    http.Get("/", page(m_index, "text/html; charset=utf-8"));
    http.Get("/app.js", page(m_script, "text/javascript; charset=utf-8"));
    http.Get("/style.css", page(m_style, "text/css; charset=utf-8"));
    // Requests that change state are POSTs and so must pass the page-origin checks above. The
    // reading routes are GETs that need only the cookie.
    http.Post("/api/join", [this](const httplib::Request &q, httplib::Response &s) { onJoin(q, s); });
    http.Post("/api/register", [this](const httplib::Request &q, httplib::Response &s) { onRegister(q, s); });
    http.Get("/api/state", [this](const httplib::Request &q, httplib::Response &s) { onState(q, s); });
    http.Get("/api/test", [this](const httplib::Request &q, httplib::Response &s) { onTest(q, s); });
    http.Post("/api/answer", [this](const httplib::Request &q, httplib::Response &s) { onAnswer(q, s); });
    http.Get("/api/survey", [this](const httplib::Request &q, httplib::Response &s) { onSurvey(q, s); });
    http.Post("/api/survey", [this](const httplib::Request &q, httplib::Response &s) { onSurveyAnswers(q, s); });
}

// The server is stopped and its thread joined before m_mutex is taken. A pool thread may be
// waiting for that mutex inside a handler, and joining while holding it would leave both waiting
// on each other.
void SessionServer::stop()
{
    if (m_http)
        m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_http.reset();
    m_listening = false;
    m_conn.reset();
}

// Every way into the session is cleared: seat codes, seat cookies and respondent cookies. The
// saved state records ended, so resume never takes this session up again. The signal is sent after
// the lock is released.
void SessionServer::end()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_codes.clear();
        m_tokens.clear();
        m_respondents.clear();
        for (Seat &seat : m_seats)
            seat.tokens.clear();
        saveState();
    }
    changed();
}

// Time is added to the later of the current end and now. A session that ran out ten minutes ago
// and is extended by 15 ends 15 minutes from now, not in five. Negative minutes count as 0. After
// end() the time stays as it is, but the state is still written.
void SessionServer::extend(int minutes)
{
    std::lock_guard lock(m_mutex);
    if (!m_ended)
        m_endsAt = std::max(m_endsAt, QDateTime::currentDateTimeUtc()).addSecs(qint64(std::max(minutes, 0)) * 60);
    saveState();
}

QString SessionServer::address() const
{
    std::lock_guard lock(m_mutex);
    QString host = m_options.listenAddress;
    if (listensEverywhere(host)) {
        host = QStringLiteral("127.0.0.1");
        for (const QString &a : localAddresses())
            if (!a.startsWith(QLatin1String("127.")) && !a.startsWith(u'[')) {
                host = a;
                break;
            }
    } else if (host.contains(u':') && !host.startsWith(u'[')) {
        host = QStringLiteral("[") + host + QStringLiteral("]");
    }
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':' + QString::number(m_port) +
           u'/';
}

// The list is empty after end(), since the codes on the slips no longer admit anyone.
QVector<Slip> SessionServer::slips() const
{
    std::lock_guard lock(m_mutex);
    QVector<Slip> out;
    if (m_ended)
        return out;
    for (const Seat &s : m_seats)
        out.append({s.KoD, s.Famil, s.Imya, s.Otchest, shownCode(s.code)});
    return out;
}

// A seat past its last test is reported on the last test. With three tests, testIndex 3 shows as
// 2, with answered 0 and state Finished. The other states are checked in order: Waiting before the
// first join, then LostConnection after silence, then Joined before any answer, else Answering.
QVector<Participant> SessionServer::participants() const
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVector<Participant> out;
    for (const Seat &s : m_seats) {
        Participant p;
        p.KoD = s.KoD;
        p.Famil = s.Famil;
        p.Imya = s.Imya;
        p.Otchest = s.Otchest;
        p.code = shownCode(s.code);
        p.testIndex = std::min(s.testIndex, static_cast<int>(m_tests.size()) - 1);
        p.answered = s.testIndex < static_cast<int>(m_tests.size()) ? s.answered : 0;
        p.items = p.testIndex >= 0 ? m_tests[static_cast<std::size_t>(p.testIndex)].kolVopr : 0;
        p.lastSeen = s.lastSeen;
        if (s.testIndex >= static_cast<int>(m_tests.size()))
            p.state = Participant::State::Finished;
        else if (!s.joined)
            p.state = Participant::State::Waiting;
        else if (!s.lastSeen.isValid() || s.lastSeen.secsTo(now) > kLostAfterSeconds)
            p.state = Participant::State::LostConnection;
        else if (s.testIndex == 0 && s.answered == 0)
            p.state = Participant::State::Joined;
        else
            p.state = Participant::State::Answering;
        out.append(p);
    }
    return out;
}

bool SessionServer::hostAllowed(const httplib::Request &req) const
{
    // A page reached under a name of someone else's (DNS rebinding) names that host: refused.
    const QString host = fromUtf8(req.get_header_value("Host")).toLower();
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon <= 0 || host.endsWith(u']'))
        return false; // the page always names the port
    if (host.mid(colon + 1) != QString::number(m_port))
        return false;
    return m_hosts.contains(host.left(colon)) || host.left(colon) == QLatin1String("127.0.0.1");
}

// A try is recorded only when it is allowed, so refusals do not lengthen the wait. After ten tries
// at once, the eleventh is refused until the first is more than a minute old.
bool SessionServer::rateLimited(const std::string &address)
{
    auto &tries = m_joinTries[QString::fromStdString(address)];
    const auto now = Clock::now();
    while (!tries.empty() && now - tries.front() > std::chrono::minutes(1))
        tries.pop_front();
    if (static_cast<int>(tries.size()) >= kJoinAttemptsPerMinute)
        return true;
    tries.push_back(now);
    return false;
}

// Only a 64-character cookie is looked up, by its digest. A hit also refreshes lastSeen. The
// pointer stays valid only while the caller holds m_mutex and no seat is added.
Seat *SessionServer::seatOf(const httplib::Request &req)
{
    const QByteArray token = cookieValue(req, kCookieName);
    if (token.size() != 64)
        return nullptr;
    const auto it = m_tokens.constFind(tokenDigest(token));
    if (it == m_tokens.constEnd())
        return nullptr;
    Seat &seat = m_seats[static_cast<std::size_t>(it.value())];
    seat.lastSeen = QDateTime::currentDateTimeUtc();
    return &seat;
}

// Each call makes a new random token and keeps only its digest. The cookie is HttpOnly and
// SameSite=Strict, and Secure over TLS. The seat's code is returned so a registering pupil learns
// it.
QString SessionServer::giveSeat(int index, httplib::Response &res)
{
    const QByteArray token = newToken();
    const QByteArray digest = tokenDigest(token);
    m_tokens.insert(digest, index);
    Seat &seat = m_seats[static_cast<std::size_t>(index)];
    seat.tokens << QString::fromLatin1(digest);
    seat.joined = true;
    seat.lastSeen = QDateTime::currentDateTimeUtc();
    std::string cookie = std::string(kCookieName) + '=' + token.toStdString() + "; Path=/; HttpOnly; SameSite=Strict";
    if (m_tls)
        cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
    saveState();
    return shownCode(seat.code);
}

// This runs at most once per test per seat, counting the answers stored for the current test. When
// every item is already stored, the test is finished now, which may move the seat to the next
// test. A finish that merely finds too few answers is not an error.
store::Result<void> SessionServer::knowProgress(Seat &seat)
{
    if (seat.progressKnown || seat.testIndex >= static_cast<int>(m_tests.size()))
        return {};
    auto conn = connection();
    if (!conn)
        return conn.error();
    const SessionTest &test = m_tests[static_cast<std::size_t>(seat.testIndex)];
    auto answers = store::loadProgress(conn.value(), {m_sessionId, seat.KoD, numTstOf(test.test)});
    if (!answers) {
        dropConnection();
        return answers.error();
    }
    // Answers are stored in item order, so the count is the last answered item.
    seat.answered = static_cast<int>(answers->size());
    seat.progressKnown = true;
    if (seat.answered >= test.kolVopr) {
        // Answered whole before the run could be stored (the database went away, or the server stopped): stored now.
        QString result;
        auto done = finish(seat, seat.testIndex, &result);
        if (!done)
            return done.error();
    }
    return {};
}

// The run is scored from the answers stored in the database, not from anything held in memory. It
// returns an error when the database failed, with the test left pending; false when fewer answers
// than items are stored; true when the run was stored.
store::Result<bool> SessionServer::finish(Seat &seat, int testIndex, QString *result)
{
    const SessionTest &test = m_tests[static_cast<std::size_t>(testIndex)];
    const store::ProgressKey key{m_sessionId, seat.KoD, numTstOf(test.test)};
    // The seat advances only if it is still on this test, so retrying an earlier pending test
    // never moves its current position.
    const auto moveOn = [&seat, testIndex] {
        if (seat.testIndex == testIndex) {
            seat.testIndex = testIndex + 1;
            seat.answered = 0;
            seat.progressKnown = false;
        }
    };
    // The test is remembered for retryPending and the state file, and the seat moves on anyway.
    // The pupil can go to the next test while the run waits for the database.
    const auto leavePending = [this, &seat, testIndex, &moveOn] {
        if (!seat.pendingFinish.contains(testIndex))
            seat.pendingFinish << testIndex;
        moveOn();
        saveState();
    };
    auto conn = connection();
    if (!conn) {
        leavePending();
        return conn.error();
    }
    auto answers = store::loadProgress(conn.value(), key);
    if (!answers) {
        dropConnection();
        leavePending();
        return answers.error();
    }
    // Fewer stored answers than items returns false. retryPending then forgets the test as one
    // needing no further storing.
    if (answers->size() < test.kolVopr)
        return false; // stored before (its answers went with it), or not answered whole
    // The answers go into a copy, so the shared arrays of the test stay empty for every other
    // seat. Items outside 1..kolVopr are ignored.
    TestArrays arrays = test.arrays;
    for (const store::ProgressAnswer &a : answers.value())
        if (a.item >= 1 && a.item <= test.kolVopr)
            arrays.Otv[a.item] = static_cast<qint16>(a.answer);
    ScoreSet scores;
    // scoreTest fills scores, AzL and resultText; they start at 0 and empty.
    ScoringPass pass{arrays, scores, 0, QString()};
    scoreTest(test.test, pass);

    journal::Entry e;
    e.database = journal::databaseOf(conn.value());
    e.workstation = m_workstation;
    e.KoD = seat.KoD;
    e.Famil = seat.Famil;
    e.Imya = seat.Imya;
    e.Otchest = seat.Otchest;
    e.NumTst = numTstOf(test.test);
    e.NamTst = test.name;
    e.KolVopr = test.kolVopr;
    e.KolVar = test.kolVar;
    // The run's times are the first and the last answer as stored, so a second try makes the very same run.
    e.started = answers->front().answeredAt;
    e.finished = answers->back().answeredAt;
    for (int i = 1; i <= test.kolVopr; ++i)
        e.answers.append(static_cast<qint16>(arrays.answer(i)));
    e.record = resultRecord(test.test, scores, pass.AzL);
    e.AzL = pass.AzL;
    e.resultText = pass.resultText;
    e.keyVersion = keyVersionOf(test.test);
    // An entry that fails this check is neither stored nor kept on this computer, and the seat
    // stays on the test.
    if (const auto fault = journal::entryFault(e))
        return store::Error{QStringLiteral("Результат теста не записан в базу данных: ") + *fault + u'.'};
    if (result)
        *result = e.resultText;

    auto stored = store::finishRunInProgress(conn.value(), key, journal::runOf(e));
    if (!stored) {
        dropConnection();
        // Kept on this computer until the database takes it; its answers in progress stay too.
        if (!seat.journalFiles.contains(testIndex))
            if (auto file = m_journal.write(e))
                seat.journalFiles.insert(testIndex, file.value());
        // The pupil still gets the result while the run waits, but only for the test the seat was
        // on.
        if (result && seat.testIndex == testIndex)
            seat.results << e.resultText;
        leavePending();
        return stored.error();
    }
    // Once stored, the copy kept on this computer is removed and the test leaves the pending list.
    if (const QString file = seat.journalFiles.take(testIndex); !file.isEmpty())
        (void)m_journal.remove(file);
    seat.pendingFinish.removeAll(testIndex);
    if (seat.testIndex == testIndex)
        seat.results << e.resultText;
    moveOn();
    saveState();
    return true;
}

// The seats' pending lists are copied before iterating because finish edits them. The first
// database failure ends the whole pass, leaving the remaining tests for a later try.
void SessionServer::retryPending()
{
    const auto now = Clock::now();
    if (now - m_lastPendingTry < std::chrono::seconds(kPendingRetrySeconds))
        return;
    m_lastPendingTry = now;
    for (Seat &seat : m_seats) {
        for (int testIndex : QVector<int>(seat.pendingFinish)) {
            auto done = finish(seat, testIndex, nullptr);
            if (!done)
                return; // the database is still away
            if (!done.value())
                seat.pendingFinish.removeAll(testIndex);
        }
    }
}

// A seat on the second of three tests with 4 answers stored gives tests 3, index 1, done false and
// next 5. The page sends the item "next" names.
QJsonObject SessionServer::stateOf(const Seat &seat) const
{
    QJsonObject state{{QStringLiteral("tests"), static_cast<int>(m_tests.size())},
                      {QStringLiteral("index"), seat.testIndex},
                      {QStringLiteral("caption"), kCaption}};
    if (m_options.showResult)
        state.insert(QStringLiteral("results"), QJsonArray::fromStringList(seat.results));
    if (seat.testIndex >= static_cast<int>(m_tests.size())) {
        state.insert(QStringLiteral("done"), true);
        return state;
    }
    const SessionTest &test = m_tests[static_cast<std::size_t>(seat.testIndex)];
    state.insert(QStringLiteral("done"), false);
    state.insert(QStringLiteral("test"), QJsonObject{{QStringLiteral("number"), numTstOf(test.test)},
                                                     {QStringLiteral("name"), test.name},
                                                     {QStringLiteral("items"), test.kolVopr},
                                                     {QStringLiteral("variants"), test.shownVariants()}});
    state.insert(QStringLiteral("next"), seat.answered + 1);
    return state;
}

// The rate limit is checked before the end, so tries against an ended session count too. The body
// must be a JSON object.
std::optional<QJsonObject> SessionServer::joinAttempt(const httplib::Request &req, httplib::Response &res)
{
    if (rateLimited(req.remote_addr)) {
        refuse(res, 429, kTooManyTries);
        return std::nullopt;
    }
    if (endedNow()) {
        refuse(res, 410, kEnded);
        return std::nullopt;
    }
    auto body = bodyObject(req);
    if (!body)
        refuse(res, 400, kBadRequest);
    return body;
}

// The typed code leads to one of three outcomes. In questionnaire mode it gives a respondent
// cookie. In SessionCode mode it gives the registration lists. Otherwise it must be a seat's
// personal code, which gives the seat's cookie.
void SessionServer::onJoin(const httplib::Request &req, httplib::Response &res)
{
    {
        std::lock_guard lock(m_mutex);
        const auto body = joinAttempt(req, res);
        if (!body)
            return;
        // An empty result from typedCode is refused like a wrong code. This also keeps it from
        // matching the empty m_sessionCode of personal-code mode.
        const QString digits = typedCode(body->value(QStringLiteral("code")).toString());
        if (digits.isEmpty())
            return refuse(res, 403, kWrongCode);
        if (m_options.mode == JoinMode::Questionnaire && digits == m_sessionCode) {
            // An anonymous respondent: a cookie of his own, tied to no subject.
            const QByteArray token = newToken();
            m_respondents.insert(tokenDigest(token), QString());
            std::string cookie = std::string(kCookieName) + '=' + token.toStdString() +
                                 "; Path=/; HttpOnly; SameSite=Strict" + (m_tls ? "; Secure" : "");
            res.set_header("Set-Cookie", cookie);
            return reply(res, 200, QJsonObject{{QStringLiteral("questionnaire"), true}});
        }
        // No cookie is given yet: the page gets the registration choices and posts the pupil's
        // details to /api/register.
        if (!m_sessionCode.isEmpty() && digits == m_sessionCode) {
            const auto list = [](const QStringList &items) { return QJsonArray::fromStringList(items); };
            return reply(res, 200,
                         QJsonObject{{QStringLiteral("register"), true},
                                     {QStringLiteral("sex"), list(registration::sexItems())},
                                     {QStringLiteral("status"), list(registration::statusItems())},
                                     {QStringLiteral("ageGroup"), list(registration::ageGroupItems())},
                                     {QStringLiteral("education"), list(registration::educationItems())}});
        }
        // In questionnaire mode m_codes is empty, so any code other than the session code ends
        // here as wrong.
        const auto seat = m_codes.constFind(digits);
        if (seat == m_codes.constEnd())
            return refuse(res, 403, kWrongCode);
        giveSeat(seat.value(), res);
        reply(res, 200, QJsonObject{{QStringLiteral("joined"), true}});
    }
    changed();
}

void SessionServer::onRegister(const httplib::Request &req, httplib::Response &res)
{
    {
        std::lock_guard lock(m_mutex);
        const auto body = joinAttempt(req, res);
        if (!body)
            return;
        // This repeats the mode and code check because registering is a separate request that must
        // carry the session code itself.
        if (m_options.mode != JoinMode::SessionCode ||
            typedCode(body->value(QStringLiteral("code")).toString()) != m_sessionCode)
            return refuse(res, 403, kWrongCode);
        const QString id = idField(*body, QStringLiteral("id"));
        if (id.isEmpty())
            return refuse(res, 400, kBadRequest);
        const auto text = [&body](const char *name) { return body->value(QLatin1String(name)).toString(); };
        registration::SubjectEntry entry{text("famil"),  text("imya"),     text("otchest"),  text("sex"),
                                         text("status"), text("ageGroup"), text("education")};
        if (const QString fault = registration::checkNames(entry); !fault.isEmpty())
            return refuse(res, 400, fault);
        // These limits apply after checkNames: each of the three names must be at most 60
        // characters with no forbidden character.
        for (const QString &name : {entry.famil, entry.imya, entry.otchest})
            if (name.size() > kMostNameLength || forbiddenCharacter(name))
                return refuse(res, 400, QStringLiteral("Имя слишком длинное или содержит недопустимые знаки."));
        store::NewSubject subject;
        subject.Famil = entry.famil;
        subject.Imya = entry.imya;
        subject.Otchest = entry.otchest;
        // Sex is kept only when it is one of the offered items, otherwise it is empty. The other
        // choices become their list positions.
        subject.mf = registration::sexItems().contains(entry.sex) ? entry.sex.trimmed() : QString();
        subject.NumStatus = registration::listPosition(registration::statusItems(), entry.status);
        subject.NumVozGrup = registration::listPosition(registration::ageGroupItems(), entry.ageGroup);
        subject.NumTipObr = registration::listPosition(registration::educationItems(), entry.education);
        subject.CurDate = QDate::currentDate();
        auto conn = connection();
        if (!conn)
            return refuse(res, 503, kNoDatabase);
        // The page's identifier makes a registration whose reply was lost come back to its subject, not a second.
        auto kod =
            store::addSubject(conn.value(), subject, QStringLiteral("class:") + m_sessionId + u':' + id.toLower());
        if (!kod) {
            dropConnection();
            return refuse(res, 503, kNoDatabase);
        }
        // The seat is looked up by subject code, so a repeated registration that addSubject
        // resolved to the same subject reuses its seat and code.
        int index = -1;
        for (std::size_t i = 0; i < m_seats.size(); ++i)
            if (m_seats[i].KoD == kod.value())
                index = static_cast<int>(i);
        if (index < 0) {
            Seat seat;
            seat.KoD = kod.value();
            seat.Famil = subject.Famil;
            seat.Imya = subject.Imya;
            seat.Otchest = subject.Otchest;
            // A seat's code must differ from the session code as well, because onJoin tests the
            // session code first and such a seat could never be joined.
            do
                seat.code = newCode();
            while (m_codes.contains(seat.code) || seat.code == m_sessionCode);
            index = static_cast<int>(m_seats.size());
            m_codes.insert(seat.code, index);
            m_seats.push_back(std::move(seat));
        }
        const QString code = giveSeat(index, res);
        reply(res, 200, QJsonObject{{QStringLiteral("joined"), true}, {QStringLiteral("code"), code}});
    }
    changed();
}

// The end is checked before the cookie, so after the end every pupil gets 410 rather than 401.
Seat *SessionServer::openSeat(const httplib::Request &req, httplib::Response &res)
{
    if (endedNow()) {
        refuse(res, 410, kEnded);
        return nullptr;
    }
    Seat *seat = seatOf(req);
    if (!seat)
        refuse(res, 401, kNotJoined);
    return seat;
}

// Waiting runs are retried first, then the seat's progress is made known. A database failure in
// the latter answers 503.
void SessionServer::onState(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    Seat *seat = openSeat(req, res);
    if (!seat)
        return;
    retryPending();
    if (auto known = knowProgress(*seat); !known)
        return refuse(res, 503, kNoDatabase);
    reply(res, 200, stateOf(*seat));
}

// Only the prebuilt JSON of the seat's current test is sent, with no database call. After the last
// test the answer is 404.
void SessionServer::onTest(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    Seat *seat = openSeat(req, res);
    if (!seat)
        return;
    if (seat->testIndex >= static_cast<int>(m_tests.size()))
        return refuse(res, 404, kBadRequest);
    const QByteArray &json = m_tests[static_cast<std::size_t>(seat->testIndex)].json;
    res.set_content(json.constData(), static_cast<std::size_t>(json.size()), "application/json; charset=utf-8");
}

// An answer must name the test, item, choice and a page id. It is accepted only for the seat's
// current test and only up to one item past those stored. Finishing the last item scores and
// stores the run.
void SessionServer::onAnswer(const httplib::Request &req, httplib::Response &res)
{
    bool moved = false;
    {
        std::lock_guard lock(m_mutex);
        Seat *seat = openSeat(req, res);
        if (!seat)
            return;
        const auto body = bodyObject(req);
        if (!body)
            return refuse(res, 400, kBadRequest);
        const auto number = intField(*body, QStringLiteral("test"));
        const auto item = intField(*body, QStringLiteral("item"));
        const auto answer = intField(*body, QStringLiteral("answer"));
        const QString id = idField(*body, QStringLiteral("id"));
        int index = -1;
        // Tests are unique in m_tests, so at most one index matches the number.
        for (std::size_t i = 0; number && i < m_tests.size(); ++i)
            if (numTstOf(m_tests[i].test) == *number)
                index = static_cast<int>(i);
        if (index < 0 || !item || !answer || id.isEmpty())
            return refuse(res, 400, kBadRequest);
        const SessionTest &test = m_tests[static_cast<std::size_t>(index)];
        // The item must be within 1..kolVopr and the answer within 1..shownVariants().
        if (*item < 1 || *item > test.kolVopr || *answer < 1 || *answer > test.shownVariants())
            return refuse(res, 400, kBadRequest);
        retryPending();
        if (index < seat->testIndex) {
            // A test finished already: this is an answer sent again whose reply was lost.
            QJsonObject state = stateOf(*seat);
            state.insert(QStringLiteral("stored"), QStringLiteral("before"));
            return reply(res, 200, state);
        }
        // An answer for a test the seat has not reached gets 409 with the current state, so the
        // page can catch up.
        if (index > seat->testIndex)
            return reply(res, 409, stateOf(*seat));
        if (auto known = knowProgress(*seat); !known)
            return refuse(res, 503, kNoDatabase);
        if (seat->testIndex != index) // the test was stored just now, from its answers
            return reply(res, 200, stateOf(*seat));
        // With 3 answers known, item 4 is accepted and item 5 is refused as out of order. An
        // earlier item goes to storeAnswer, which reports how it stood.
        if (*item > seat->answered + 1) {
            QJsonObject state = stateOf(*seat);
            state.insert(QStringLiteral("error"), kOutOfOrder);
            return reply(res, 409, state);
        }
        auto conn = connection();
        if (!conn)
            return refuse(res, 503, kNoDatabase);
        const store::ProgressKey key{m_sessionId, seat->KoD, numTstOf(test.test)};
        // The server's clock stamps the answer, and these times later become the run's start and
        // finish.
        auto stored =
            store::storeAnswer(conn.value(), key, {*item, *answer, QDateTime::currentDateTimeUtc(), id.toLower()});
        if (!stored) {
            dropConnection();
            return refuse(res, 503, kNoDatabase);
        }
        if (stored.value() == store::AnswerStoring::ItemTaken) {
            QJsonObject state = stateOf(*seat);
            state.insert(QStringLiteral("error"), kOutOfOrder);
            return reply(res, 409, state);
        }
        // Only a new answer raises the count. max keeps a resent earlier item from lowering it.
        if (stored.value() == store::AnswerStoring::Added)
            seat->answered = std::max(seat->answered, *item);
        QJsonObject outcome;
        if (seat->answered >= test.kolVopr) {
            QString result;
            (void)finish(*seat, index, &result); // a run the database could not take is kept and tried again
            outcome.insert(QStringLiteral("finished"), true);
            if (m_options.showResult)
                outcome.insert(QStringLiteral("result"), result);
        }
        QJsonObject state = stateOf(*seat);
        for (auto it = outcome.constBegin(); it != outcome.constEnd(); ++it)
            state.insert(it.key(), it.value());
        // The page learns whether this request stored the answer or found it stored already.
        state.insert(QStringLiteral("stored"),
                     stored.value() == store::AnswerStoring::Added ? QStringLiteral("now") : QStringLiteral("before"));
        reply(res, 200, state);
        moved = true;
    }
    if (moved)
        changed();
}

// Only positions the item offers are sent, each with its position number, so answers refer to
// positions rather than to places in the list.
store::Result<void> SessionServer::loadSurvey(const store::ConnectionPtr &conn)
{
    auto survey = ank::AnkSurvey::load(conn);
    if (!survey)
        return survey.error();
    if (survey->itemCount() == 0)
        return store::Error{QStringLiteral("В базе данных нет записей в таблице Ank")};
    QJsonArray items;
    for (int ib = 1; ib <= survey->itemCount(); ++ib) {
        const ank::Item item = survey->item(ib);
        QJsonArray variants;
        for (int p = 1; p <= ank::kPositions; ++p)
            if (item.positions[static_cast<std::size_t>(p)].offered)
                variants.append(
                    QJsonObject{{QStringLiteral("position"), p},
                                {QStringLiteral("text"), item.positions[static_cast<std::size_t>(p)].text}});
        items.append(QJsonObject{{QStringLiteral("question"), item.question},
                                 {QStringLiteral("multiple"), item.kind == ank::ItemKind::Multiple},
                                 {QStringLiteral("variants"), variants}});
    }
    m_surveyJson = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
    return {};
}

// Only a respondent's cookie opens the questionnaire; seat cookies are not in m_respondents.
void SessionServer::onSurvey(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    if (endedNow())
        return refuse(res, 410, kEnded);
    const QByteArray token = cookieValue(req, kCookieName);
    if (token.size() != 64 || !m_respondents.contains(tokenDigest(token)))
        return refuse(res, 401, kNotJoined);
    res.set_content(m_surveyJson.constData(), static_cast<std::size_t>(m_surveyJson.size()),
                    "application/json; charset=utf-8");
}

// The survey is loaded afresh from the database for each submission. The body must hold one answer
// array per item.
void SessionServer::onSurveyAnswers(const httplib::Request &req, httplib::Response &res)
{
    std::lock_guard lock(m_mutex);
    if (endedNow())
        return refuse(res, 410, kEnded);
    const QByteArray token = cookieValue(req, kCookieName);
    const auto respondent = token.size() == 64 ? m_respondents.find(tokenDigest(token)) : m_respondents.end();
    if (respondent == m_respondents.end())
        return refuse(res, 401, kNotJoined);
    const auto body = bodyObject(req);
    const QString id = body ? idField(*body, QStringLiteral("id")) : QString();
    if (!body || id.isEmpty() || !body->value(QStringLiteral("answers")).isArray())
        return refuse(res, 400, kBadRequest);
    // One respondent hands in once; the same answers sent again (the reply lost) are answered as before.
    if (!respondent->isEmpty() && *respondent != id.toLower())
        return refuse(res, 409, QStringLiteral("Ответы уже отправлены."));
    auto conn = connection();
    if (!conn)
        return refuse(res, 503, kNoDatabase);
    auto survey = ank::AnkSurvey::load(conn.value());
    if (!survey) {
        dropConnection();
        return refuse(res, 503, kNoDatabase);
    }
    const QJsonArray answers = body->value(QStringLiteral("answers")).toArray();
    if (answers.size() != survey->itemCount())
        return refuse(res, 400, kBadRequest);
    for (int ib = 1; ib <= survey->itemCount(); ++ib) {
        QList<int> positions;
        // Each value is wrapped in an object so intField can check it. Positions must be whole
        // numbers within 1..kPositions and may not repeat, so [2,2] is refused.
        for (const QJsonValue v : answers[ib - 1].toArray()) {
            const QJsonObject one{{QStringLiteral("p"), v}};
            const auto p = intField(one, QStringLiteral("p"));
            if (!p || *p < 1 || *p > ank::kPositions || positions.contains(*p))
                return refuse(res, 400, kBadRequest);
            positions << *p;
        }
        // A non-array entry has no values for the loop above and is refused here. survey->answer
        // decides whether the chosen positions fit the item.
        if (!answers[ib - 1].isArray() || !survey->answer(ib, positions))
            return refuse(res, 400, QStringLiteral("Укажите один из вариантов ответов!"));
    }
    // The submission key joins the session id and the page's id, the same shape as the
    // registration key.
    survey->setSubmission(QStringLiteral("class:") + m_sessionId + u':' + id.toLower());
    if (auto saved = survey->save(conn.value()); !saved) {
        dropConnection();
        return refuse(res, 503, kNoDatabase);
    }
    // Only a respondent's first submission is counted; the id is then recorded, so another id from
    // the same cookie gets 409.
    if (respondent->isEmpty())
        ++m_submissions;
    *respondent = id.toLower();
    reply(res, 200, QJsonObject{{QStringLiteral("done"), true}});
}

// The session is written so a restarted server can take it up again. Answer counts are left out
// because knowProgress reloads them from the database. Failures to write are silent.
void SessionServer::saveState() const
{
    if (m_options.stateFile.isEmpty())
        return;
    // The tests answered whole whose runs wait for the database: a restarted server stores them from their answers.
    const auto pendingOf = [](const Seat &seat) {
        QJsonArray pending;
        for (int testIndex : seat.pendingFinish)
            pending.append(testIndex);
        return pending;
    };
    QJsonArray tests;
    for (Tst t : m_options.tests)
        tests.append(numTstOf(t));
    QJsonArray seats;
    for (const Seat &s : m_seats)
        seats.append(QJsonObject{{QStringLiteral("KoD"), s.KoD},
                                 {QStringLiteral("Famil"), s.Famil},
                                 {QStringLiteral("Imya"), s.Imya},
                                 {QStringLiteral("Otchest"), s.Otchest},
                                 {QStringLiteral("code"), s.code},
                                 {QStringLiteral("joined"), s.joined},
                                 {QStringLiteral("testIndex"), s.testIndex},
                                 {QStringLiteral("results"), QJsonArray::fromStringList(s.results)},
                                 {QStringLiteral("pending"), pendingOf(s)},
                                 {QStringLiteral("tokens"), QJsonArray::fromStringList(s.tokens)}});
    const QJsonObject state{{QStringLiteral("session"), m_sessionId},
                            {QStringLiteral("endsAt"), m_endsAt.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("ended"), m_ended},
                            {QStringLiteral("tests"), tests},
                            {QStringLiteral("group"), m_options.groupLabel},
                            {QStringLiteral("mode"), stateName(m_options.mode)},
                            {QStringLiteral("showResult"), m_options.showResult},
                            {QStringLiteral("sessionCode"), m_sessionCode},
                            {QStringLiteral("seats"), seats}};
    // The file holds the codes: only its owner reads it.
    QSaveFile file(m_options.stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // QSaveFile writes to a temporary file and commit() replaces the old one whole, so a reader
    // never sees half a state.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(state).toJson());
    (void)file.commit();
}

// A kept state is taken up only if it is unended and its end is still ahead. It then restores
// options, id, end time, seats, codes and cookie digests. Progress counts are left unknown, to be
// reread.
bool SessionServer::resume(const SessionOptions &options)
{
    if (options.stateFile.isEmpty())
        return false;
    QFile file(options.stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 4 MiB is read. A malformed file gives an empty object, whose missing endsAt fails
    // the check below.
    const QJsonObject state = QJsonDocument::fromJson(file.read(1 << 22)).object();
    const QDateTime endsAt = QDateTime::fromString(state.value(QStringLiteral("endsAt")).toString(), Qt::ISODateWithMs);
    if (state.value(QStringLiteral("ended")).toBool() || !endsAt.isValid() || endsAt <= QDateTime::currentDateTimeUtc())
        return false; // an ended session is not taken up again; a new one replaces it
    QVector<Tst> tests;
    for (const QJsonValue v : state.value(QStringLiteral("tests")).toArray())
        if (const auto t = testOfNumber(v.toInt()))
            tests << *t;
    // An unknown or missing mode name falls back to personal codes.
    m_options.mode = JoinMode::PersonalCodes;
    for (JoinMode mode : {JoinMode::SessionCode, JoinMode::Questionnaire})
        if (state.value(QStringLiteral("mode")).toString() == stateName(mode))
            m_options.mode = mode;
    // Tests must be present exactly when the mode is not the questionnaire. A personal-code state
    // whose test numbers all became unknown is not taken up.
    if (tests.isEmpty() != (m_options.mode == JoinMode::Questionnaire))
        return false;
    m_options.tests = tests;
    m_options.groupLabel = state.value(QStringLiteral("group")).toString();
    m_options.showResult = state.value(QStringLiteral("showResult")).toBool();
    m_sessionId = state.value(QStringLiteral("session")).toString();
    m_endsAt = endsAt;
    m_ended = false;
    m_sessionCode = typedCode(state.value(QStringLiteral("sessionCode")).toString());
    m_seats.clear();
    m_codes.clear();
    m_tokens.clear();
    m_options.subjects.clear();
    for (const QJsonValue v : state.value(QStringLiteral("seats")).toArray()) {
        const QJsonObject o = v.toObject();
        Seat seat;
        seat.KoD = o.value(QStringLiteral("KoD")).toInt();
        seat.Famil = o.value(QStringLiteral("Famil")).toString();
        seat.Imya = o.value(QStringLiteral("Imya")).toString();
        seat.Otchest = o.value(QStringLiteral("Otchest")).toString();
        seat.code = typedCode(o.value(QStringLiteral("code")).toString());
        seat.joined = o.value(QStringLiteral("joined")).toBool();
        // An index past the kept tests is clamped, so a seat with testIndex 7 of 2 tests counts as
        // finished.
        seat.testIndex = std::clamp(o.value(QStringLiteral("testIndex")).toInt(), 0, int(tests.size()));
        for (const QJsonValue r : o.value(QStringLiteral("results")).toArray())
            seat.results << r.toString();
        for (const QJsonValue p : o.value(QStringLiteral("pending")).toArray())
            if (const int testIndex = p.toInt(-1); testIndex >= 0 && testIndex < tests.size())
                seat.pendingFinish << testIndex;
        const int index = static_cast<int>(m_seats.size());
        for (const QJsonValue t : o.value(QStringLiteral("tokens")).toArray()) {
            seat.tokens << t.toString();
            // Restoring the digests lets cookies handed out before the restart still find their
            // seats.
            m_tokens.insert(t.toString().toLatin1(), index);
        }
        if (!seat.code.isEmpty())
            m_codes.insert(seat.code, index);
        if (m_options.mode == JoinMode::PersonalCodes)
            m_options.subjects << seat.KoD;
        m_seats.push_back(std::move(seat));
    }
    // A state without a session id is not taken up.
    return !m_sessionId.isEmpty();
}

// The connector is kept as well, so every new SessionServer made by start() can open its own
// connections.
ClassSession::ClassSession(Connector connect, QObject *parent)
    : QObject(parent), m_server(std::make_unique<SessionServer>(*this, connect)), m_connect(std::move(connect))
{
}

ClassSession::~ClassSession() = default;

// A running session is refused. Otherwise the old server is stopped, joining its thread, and
// replaced, so nothing of an ended or expired session carries over except through the state file.
// The options are recorded only on success, as resume may have altered them.
store::Result<void> ClassSession::start(const SessionOptions &options)
{
    SessionOptions taken = options;
    if (m_server->running())
        return store::Error{QStringLiteral("Сеанс уже идёт.")};
    m_server->stop();
    m_server = std::make_unique<SessionServer>(*this, m_connect);
    auto started = m_server->start(taken);
    if (started)
        m_options = taken;
    return started;
}

void ClassSession::end()
{
    m_server->end();
}

void ClassSession::extend(int minutes)
{
    m_server->extend(minutes);
}

// This is true while listening, before end() and before the end time passes.
bool ClassSession::running() const
{
    return m_server->running();
}

QDateTime ClassSession::endsAt() const
{
    return m_server->endsAt();
}

QString ClassSession::address() const
{
    return m_server->address();
}

quint16 ClassSession::port() const
{
    return m_server->port();
}

// These are the options as last started, resumed values included.
const SessionOptions &ClassSession::options() const
{
    return m_options;
}

QString ClassSession::sessionCode() const
{
    return m_server->sessionCode();
}

QVector<Slip> ClassSession::slips() const
{
    return m_server->slips();
}

QVector<Participant> ClassSession::participants() const
{
    return m_server->participants();
}

int ClassSession::submissions() const
{
    return m_server->submissions();
}

} // namespace session
