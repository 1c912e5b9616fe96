// A class session: pupils answer the chosen tests in a browser on their own devices, served by this program over
// HTTP(S), and every answer is stored as it is given. The window «Класс» and the command evrimo-serve drive it.
#pragma once

#include "base/Result.h"
#include "base/ScoreSet.h"
#include "store/Store.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace session {

// How pupils join a session.
enum class JoinMode {
    PersonalCodes, // a code per pupil chosen from the stored subjects, printed on slips
    SessionCode,   // one code for the class; each pupil registers himself with the registration fields
    Questionnaire, // the anonymous questionnaire: one code for the class, no names; the tests are not used
};

struct SessionOptions {
    QVector<Tst> tests; // taken in this order; each at most once
    QString groupLabel; // shown to the psychologist and on the slips; may be empty
    JoinMode mode = JoinMode::PersonalCodes;
    QVector<qint32> subjects; // PersonalCodes: the chosen subjects (KoD), in the order of the slips
    bool showResult = false;  // the pupil sees the short result text of each test, as the desktop shows it
    QString listenAddress = QStringLiteral("0.0.0.0"); // the address to listen on (an interface's address)
    quint16 port = 8080;                               // 0: any free port (address() tells which)
    QString certificateFile, keyFile;                  // both given: HTTPS with this certificate and key
    int minutes = 120;                                 // how long the codes work from the start; extend() adds
    // A file that keeps the session (its codes and seats, never an answer) so that a restarted server continues it;
    // empty: the session ends with the process.
    QString stateFile;
};

// A pupil of the session as the psychologist's window shows him. Nothing of this ever reaches a browser.
struct Participant {
    enum class State {
        Waiting,        // a personal code not used yet
        Joined,         // joined, no answer yet
        Answering,      // item `answered` + 1 of `items` of test `testIndex`
        Finished,       // every test of the session finished and stored
        LostConnection, // joined but silent for longer than kLostAfterSeconds, not finished
    };
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    QString code; // the personal code, as printed ("4821-0937-5562-1048-7730")
    State state = State::Waiting;
    int testIndex = 0;  // the test being taken (an index into SessionOptions::tests)
    int answered = 0;   // answers stored of that test
    int items = 0;      // its number of items
    QDateTime lastSeen; // UTC; invalid before the first contact
};

// A participant counts as lost after this long without a request from his page (the page asks every 10 s).
inline constexpr int kLostAfterSeconds = 30;

// A personal code for the printed slips.
struct Slip {
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    QString code;
};

class SessionServer;

class ClassSession : public QObject {
    Q_OBJECT
public:
    // A new connection to the database the session stores into; the session calls it when it starts and again when
    // the connection it holds has failed. It may be called on a thread of the server's.
    using Connector = std::function<store::Result<store::ConnectionPtr>()>;

    explicit ClassSession(Connector connect, QObject *parent = nullptr);
    ~ClassSession() override; // ends the session

    // Checks the options against the database (the tests in the catalogue and fit for their scoring, the subjects
    // stored), makes the codes and starts listening. A second start while one runs is refused.
    store::Result<void> start(const SessionOptions &options);
    // Codes and cookies stop working at once; the server stops listening. Answers stored so far stay in the table of
    // runs in progress, and a run that was finished is stored already.
    void end();
    // The codes work `minutes` longer than they would.
    void extend(int minutes);

    bool running() const;
    QDateTime endsAt() const; // UTC
    // Where pupils open the page: "http://192.168.1.5:8080/" (the listening address, or this computer's first
    // address on the network when listening on every interface).
    QString address() const;
    quint16 port() const;
    const SessionOptions &options() const;
    // SessionCode and Questionnaire: the class's code, as shown ("4821-0937-5562-1048-7730"); empty otherwise.
    QString sessionCode() const;
    // PersonalCodes: one slip per chosen subject, in the order of the options; the self-registered pupils of a
    // SessionCode session get a code of their own too, which the page shows them for moving to another device.
    QVector<Slip> slips() const;
    QVector<Participant> participants() const;
    // Questionnaire: how many pupils' answers have been added to the counts.
    int submissions() const;

signals:
    // A pupil joined, answered, finished or was lost; emitted on the server's threads (connect with a queued or
    // automatic connection).
    void participantsChanged();

private:
    std::unique_ptr<SessionServer> m_server;
    Connector m_connect;
    SessionOptions m_options;
};

} // namespace session
