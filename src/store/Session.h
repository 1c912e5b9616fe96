// The program's database session: where the database is, and the connection the screens share while they need it.
#pragma once

#include "Store.h"

#include <QString>

#include <functional>

struct MdlPsy;

namespace store {

class Session {
public:
    // The settings, read by loadDbSettings().
    QString DbProvider;
    QString DbFile;
    QString DbPassword;

    // The fixed settings: the database file in the working directory, the provider name, the password. The
    // password can be overridden by the setting "database/password"; its default is the built-in value.
    void loadDbSettings();

    // Opens the database as every screen does: the connection held so far is dropped, a new one is opened on
    // DbFile (looked for in the working directory) and held, and the opened step runs on it before it is returned.
    Result<ConnectionPtr> open(MdlPsy &state);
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
    bool m_inOpenedStep = false;
};

} // namespace store
