// Where the database is: a file on this computer or a database on the classroom's server.
#pragma once

#include "base/Result.h"

#include <QString>

namespace store {

// A database on a PostgreSQL server. The password is never part of it: it comes from the settings or the
// environment and is handed to the connection alone.
struct ServerLocation {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    bool requireTls = false; // sslmode=require in the text; otherwise TLS is used when the server offers it

    // The text form without a password, as messages name the database: postgresql://user@host:port/database.
    QString display() const;
};

class Location {
public:
    static Location file(const QString &path);
    static Location server(const ServerLocation &server);

    // A text beginning with "postgresql://" names a server database (postgresql://user@host[:port]/database, with
    // ?sslmode=require or ?sslmode=prefer at most); any other text is a file path. The error never repeats a
    // password written into the text.
    static Result<Location> parse(const QString &text);

    bool isServer() const { return m_isServer; }
    const QString &filePath() const { return m_path; }
    const ServerLocation &serverLocation() const { return m_server; }
    QString display() const { return m_isServer ? m_server.display() : m_path; }

private:
    bool m_isServer = false;
    QString m_path;
    ServerLocation m_server;
};

} // namespace store
