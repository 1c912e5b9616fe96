// The program's database session: where the database is, and the connection the screens share while they need it.
#pragma once

#include "Location.h"
#include "Store.h"

#include <QString>

#include <functional>

struct MdlPsy;

namespace store {

// How long one statement of the program's screens may run on the server, in seconds: a save that waits longer (for
// a lock held elsewhere, a server that is overloaded) is refused and can be tried again.
inline constexpr int kStatementTimeoutS = 30;

class Session {
public:
    // The settings, read by loadDbSettings().
    QString DbProvider;        // the Qt driver of the database in use: QSQLITE for a file, QPSQL for a server
    QString DbFile;            // the database file (looked for in the working directory); empty for a server
    QString DbPassword;        // given to a server; never shown or written anywhere
    QString DbLocation;        // the database as the setting or the command line names it: a file or a server address
    bool DbRequireTls = false; // a server connection only with TLS (otherwise TLS when the server offers it)

    // Reads the settings: "database/location" (a file, by default BDPsy.mdb in the working directory, or a server,
    // postgresql://user@host[:port]/database), "database/password" (its default is the built-in value) and
    // "database/requireTls". A location given on the command line (overrideLocation) takes the place of the setting.
    void loadDbSettings();
    // The database named on the command line; it holds for the whole run.
    void overrideLocation(const QString &location);

    // True when the location names a server.
    bool isServer() const;

    // A new connection to the database of the settings, neither held nor given to the opened step.
    Result<ConnectionPtr> connect() const;
    // The same as a function that owns a copy of the settings: it can run on another thread and outlive the session.
    std::function<Result<ConnectionPtr>()> connector() const;

    // Opens the database as every screen does: the connection held so far is dropped, a new one is opened to the
    // database of the settings and held, and the opened step runs on it before it is returned.
    Result<ConnectionPtr> open(MdlPsy &state);
    // The second half of open(), for a connection that connect() made elsewhere (on a thread that waited for it):
    // the connection is held and the opened step runs on it, here.
    Result<ConnectionPtr> hold(Result<ConnectionPtr> conn, MdlPsy &state);
    // Lets go of the connection held; record sets and screens that took their own handle keep theirs.
    void drop() { m_conn.reset(); }
    // The connection held, or null.
    const ConnectionPtr &conn() const { return m_conn; }

    // A step that runs on every connection open() makes, before its caller uses it: the program stores there the
    // test results kept on this computer while the database could not be reached. None until one is set.
    using OpenedStep = std::function<void(const ConnectionPtr &, MdlPsy &)>;
    void setOpenedStep(OpenedStep step) { m_openedStep = std::move(step); }

private:
    ConnectionPtr m_conn;
    OpenedStep m_openedStep;
    QString m_locationOverride;
    bool m_inOpenedStep = false;
};

} // namespace store
