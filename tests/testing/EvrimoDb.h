// A fresh database, either BDPsy.mdb in a temporary working folder or a database of its own on the test run's
// PostgreSQL server (the session then names it, so the screens and core code work on the server), with a small
// catalogue, subjects and questions made up for tests, and helpers that read back what the screens stored. Also closes
// every screen a test left open and empties the journal of kept results.
#pragma once

#include "GuiTestSupport.h"
#include "PgTestSupport.h"
#include "app/ScreenFlow.h"
#include "base/mdlPsy.h"
#include "journal/KeptRuns.h"
#include "portrait/frmPsyP.h"
#include "registration/frmRegPerson.h"
#include "store/Session.h"
#include "store/Store.h"
#include "store/Subjects.h"
#include "testing/frmInstr.h"
#include "testing/frmPsy.h"
#include "testing/frmVybTst.h"
#include "ui/MessageBox.h"
#include "ui/Screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>
#include <string>

#include <gtest/gtest.h>

template <class W> void closeScreen()
{
    if (auto *w = appScreens().find<W>()) {
        w->closeScreen(); // not a close request: no screen takes its way out to another
        appScreens().remember(typeid(W), nullptr);
    }
}

inline void closeAllScreens()
{
    closeScreen<frmPsy>();
    closeScreen<frmInstr>();
    closeScreen<frmVybTst>();
    closeScreen<frmRegPerson>();
    closeScreen<frmPsyP>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the keys go: the focus of the screen in front along the way from registration to the test.
inline QWidget *keyboardFocus()
{
    QWidget *screen = nullptr;
    if (auto *psy = appScreens().find<frmPsy>())
        screen = psy;
    else if (auto *instr = appScreens().find<frmInstr>())
        screen = instr;
    else if (auto *vyb = appScreens().find<frmVybTst>())
        screen = vyb;
    else
        screen = appScreens().find<frmRegPerson>();
    if (!screen)
        return nullptr;
    return screen->focusWidget() ? screen->focusWidget() : screen;
}

// The database a test runs on: the file, or the test run's PostgreSQL server.
enum class Backend { File, Server };

// The name of a value-parameterised case: "File" or "Server".
inline std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::File ? "File" : "Server";
}

class EvrimoDb {
public:
    // `own`: for the server, a server of the test's own instead of the test run's (for tests that stop it).
    explicit EvrimoDb(Backend backend = Backend::File, const std::optional<PgServer> &own = {}) : backend(backend)
    {
        closeAllScreens();
        appScreens() = ScreenRegister(); // a program ended by an earlier test starts again
        appState() = MdlPsy{};
        if (backend == Backend::Server) {
            QString why;
            const auto s = own ? own : testServer(&why);
            EXPECT_TRUE(s) << why.toStdString(); // a server case fails, never skips, without the server
            if (s) {
                server.emplace(*s);
                EXPECT_TRUE(server->ok()) << server->error().toStdString();
                session.overrideLocation(server->location().display());
            }
        }
        session.loadDbSettings();
        appBoxes().clearShown();
        clearJournal();
        auto c = backend == Backend::Server
                     ? (server && server->ok()
                            ? store::Connection::createOnServer(server->location(), {})
                            : store::Result<store::ConnectionPtr>(store::Error{QStringLiteral("no test server")}))
                     : store::Connection::createFile(dir.file(QStringLiteral("BDPsy.mdb")));
        EXPECT_TRUE(c.ok()) << (c.ok() ? std::string() : c.error().message.toStdString());
        if (c)
            conn = c.value();
        s_current = this;
    }
    ~EvrimoDb()
    {
        closeAllScreens();
        appState() = MdlPsy{};
        appBoxes().clearShown();
        clearJournal();
        s_current = nullptr;
    }

    // Opens the database again for the test's own statements, as after its server came back.
    void reconnect()
    {
        conn.reset();
        auto c = onServer() ? store::Connection::openServer(server->location(), {})
                            : store::Connection::openFile(dir.file(QStringLiteral("BDPsy.mdb")));
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        conn = c.value();
    }

    // The test database that lives now (one at a time), for helpers that open screens through its flow.
    static EvrimoDb &current() { return *s_current; }

    // The session starts without the step a main window sets on every opening of the database: a test that wants it
    // makes one.
    static void clearJournal()
    {
        const QString folder = app().journal.journal.directory();
        QDir(folder).removeRecursively();
        QFile::remove(folder); // a test may have put a plain file in its place
        app().journal.told.clear();
    }

    // The paths of the results kept in the journal.
    static QStringList journalFiles()
    {
        auto files = app().journal.journal.files();
        EXPECT_TRUE(files.ok());
        return files.ok() ? files.value() : QStringList();
    }

    void exec(const QString &sql, const QVariantList &binds = {})
    {
        auto r = store::exec(conn, sql, binds);
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    }

    // A catalogue row and, unless told otherwise, `kolVopr` questions with `kolVar` variants and points 1..kolVar.
    void addTest(int numTst, const QString &namTst, int kolVopr, int kolVar, int questionRows = -1)
    {
        exec(QStringLiteral("INSERT INTO PerPsyTst (NumTst, NamTst, KolVopr, KolVar) VALUES (?, ?, ?, ?)"),
             {numTst, namTst, kolVopr, kolVar});
        addQuestions(numTst, questionRows < 0 ? kolVopr : questionRows, std::min(kolVar, 7));
    }

    void addQuestions(int numTst, int rows, int variants)
    {
        auto tx = store::Transaction::begin(conn);
        ASSERT_TRUE(tx.ok());
        for (int i = rows; i >= 1; --i) {
            QString cols = QStringLiteral("NumTst, NumVopr, Sent");
            QString marks = QStringLiteral("?, ?, ?");
            // Question numbers with gaps, entered in reverse: only their order counts.
            QVariantList binds{numTst, 10 * i, QStringLiteral("Вопрос %1 теста %2").arg(i).arg(numTst)};
            for (int k = 1; k <= variants; ++k) {
                cols += QStringLiteral(", Var%1, Bal%1").arg(k);
                marks += QStringLiteral(", ?, ?");
                binds << QStringLiteral("Ответ %1 на вопрос %2").arg(k).arg(i) << k;
            }
            exec(QStringLiteral("INSERT INTO Psy (") + cols + QStringLiteral(") VALUES (") + marks + QLatin1Char(')'),
                 binds);
        }
        ASSERT_TRUE(tx.value()->commit().ok());
    }

    qint32 addSubject(const QString &famil, const QString &imya = QStringLiteral("Иван"),
                      const QString &otchest = QStringLiteral("Петрович"))
    {
        auto kod = store::addSubject(conn, {famil, imya, otchest, QStringLiteral("М"), 9, 6, 6, QDate(2026, 1, 1)});
        EXPECT_TRUE(kod.ok());
        return kod.ok() ? kod.value() : 0;
    }

    // A Person row without its row of results, as if entered outside the program.
    qint32 addPersonOnly(const QString &famil, const QString &imya, const QString &otchest)
    {
        auto r = store::exec(conn,
                             QStringLiteral("INSERT INTO Person (Famil, Imya, Otchest, mf) VALUES (?, ?, ?, ?) "
                                            "RETURNING KoD"),
                             {famil, imya, otchest, QStringLiteral("Ж")});
        EXPECT_TRUE(r.ok());
        if (!r || !r->next())
            return 0;
        return r->value(0).toInt();
    }

    ScoreSet stored(qint32 kod)
    {
        auto s = store::loadScores(conn, kod);
        EXPECT_TRUE(s.ok());
        EXPECT_TRUE(s.ok() && s->has_value()) << "no PsyP row for KoD " << kod;
        return s.ok() && s->has_value() ? **s : ScoreSet{};
    }

    // A score as it comes back from this database. The file keeps the form a score was written in; the server's
    // columns are typed by the score's precision, so a whole number comes back as a fraction of the same value.
    // The screens show and print both alike.
    Score asStored(Sc id, const Score &s) const
    {
        if (!onServer() || s.kind() != Score::Kind::Whole)
            return s;
        return scoreColumn(id).single ? Score::ofSingle(static_cast<float>(s.toDouble()))
                                      : Score::ofDouble(s.toDouble());
    }
    ScoreSet asStored(const ScoreSet &set) const
    {
        ScoreSet out = set;
        for (const auto &c : scoreColumns())
            out[c.id] = asStored(c.id, set[c.id]);
        return out;
    }

    qint64 count(const QString &sqlCount, const QVariantList &binds = {})
    {
        auto r = store::exec(conn, sqlCount, binds);
        if (!r || !r->next())
            return -1;
        return r->value(0).toLongLong();
    }

    bool onServer() const { return backend == Backend::Server; }

    const Backend backend;
    ScopedWorkDir dir;
    std::optional<ScopedServerDatabase> server; // on the server: the test's own database, dropped after it
    store::ConnectionPtr conn;
    store::Session session;
    ScreenFlow flow{screenContext(session)};

private:
    static inline EvrimoDb *s_current = nullptr;
};
