// Connections, forward walks over query results, and transactions on BDPsy.mdb.
#pragma once

#include "Location.h"
#include "Schema.h"
#include "ServerProbe.h"
#include "base/Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <memory>
#include <optional>

namespace store {

// How long a statement waits for another program's lock before it gives up.
inline constexpr int kBusyTimeoutMs = 5000;

// The Qt SQL driver of the database file.
inline QString sqliteDriverName()
{
    return QStringLiteral("QSQLITE");
}

// The Qt SQL driver of the classroom's server.
inline QString postgresDriverName()
{
    return QStringLiteral("QPSQL");
}

// One open database connection; it closes when its last owner (the shared state or a record set) lets go.
class Connection {
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The driver's connection. It may be used from another thread while its own waits (a window waiting on a
    // thread of its own), never from two at once.
    QSqlDatabase db() const { return m_db; }
    // The file's absolute path, or the server database as postgresql://user@host:port/database: what messages name.
    QString path() const { return m_path; }
    Dialect dialect() const { return m_dialect; }

    // Opens an existing database file and checks that it is one of ours, of a version we know.
    static Result<std::shared_ptr<Connection>> openFile(const QString &path, const QString &password = {});
    // Creates a new, empty database of the current schema; the file is readable and writable by its owner only.
    // Refuses to touch a file that exists.
    static Result<std::shared_ptr<Connection>> createFile(const QString &path);
    // The same in an empty regular file that the caller has just created for it (a temporary it holds). `fill`, when
    // given, writes the first rows in the same transaction as the schema: all of it is stored, or none.
    using Fill = std::function<Result<void>(const std::shared_ptr<Connection> &)>;
    static Result<std::shared_ptr<Connection>> createInEmptyFile(const QString &path, const Fill &fill = {});

    // Opens a database on the server and checks and brings its schema up as openFile does. TLS is used when the
    // server offers it, and required when requireTls (or the location's sslmode=require) says so.
    // Making the connection waits 5 s at most; a statement waits statementTimeoutS at most (0: no limit).
    static Result<std::shared_ptr<Connection>> openServer(const ServerLocation &location, const QString &password,
                                                          bool requireTls = false, int statementTimeoutS = 0);
    // Builds the current schema in a server database that holds none of the tables yet (an empty database made
    // with CREATE DATABASE), and runs `fill` in the same transaction; refuses one that holds any of the tables.
    static Result<std::shared_ptr<Connection>> createOnServer(const ServerLocation &location, const QString &password,
                                                              bool requireTls = false, const Fill &fill = {});

    // The failure of a statement on this connection, worded for the user. When the server ended the session, a
    // second connection tells whether the server itself is going down or only this session was lost.
    Error failure(const QSqlError &error) const;
    // Ends what waits on this server connection now, from any thread: the statement fails as a lost session.
    void abort() const;
    // True when this server connection is gone: closed by the driver, or bad by libpq's status.
    bool sessionGone() const;
    // The driver's code of the last failure that failure() worded (the server's SQLSTATE, SQLite's result code).
    QString lastErrorCode() const { return m_lastErrorCode; }

private:
    Connection(QString name, QString path, Dialect dialect);
    static Result<std::shared_ptr<Connection>> connectServer(const ServerLocation &location, const QString &password,
                                                             const ServerLimits &limits);
    // Keeps the driver's connection, on the program's main thread.
    QSqlDatabase adopt(const QSqlDatabase &db);
    QString m_name;
    QSqlDatabase m_db;
    QString m_path;
    Dialect m_dialect;
    std::optional<ServerLocation> m_server;
    ServerLimits m_limits;
    QString m_password;
    mutable QString m_lastErrorCode;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Checks that the open database is one of ours, refuses it when it is newer than the last of the steps, and brings
// an older one up to that step: the missing steps run in order and the new version is recorded, all in one
// transaction. Then checks that every table has its columns. Opening a file does this with the program's steps.
Result<void> prepareSchema(const ConnectionPtr &conn, const SchemaSteps &steps);

// A database file named on a tool's command line must be there: the fault names the file as given.
Result<void> checkGivenDatabaseFile(const QString &path);

// The message shown when the database file is missing: the fixed wording and, on the next line, the full path.
QString missingDatabaseMessage(const QString &absolutePath);

// A walk over the rows of a query, from the first to the end, in the order the text gives.
// Fields are read by name without regard to case. It keeps its connection alive while it lives.
class Recordset {
public:
    static Result<std::shared_ptr<Recordset>> open(const ConnectionPtr &conn, const QString &sql,
                                                   const QVariantList &binds = {});
    bool eof() const { return m_eof; }
    void moveNext();
    QVariant field(const QString &name) const;
    // The same by position: for walks over many rows, look the position up once with column().
    int column(const QString &name) const { return m_record.indexOf(name); }
    QVariant field(int column) const { return m_eof || column < 0 ? QVariant() : m_query.value(column); }
    bool hasField(const QString &name) const { return m_record.indexOf(name) >= 0; }
    QSqlRecord record() const { return m_record; }
    // An error met while walking (the walk then ends early).
    const std::optional<Error> &walkError() const { return m_walkError; }
    void close();

private:
    Recordset(ConnectionPtr conn, QSqlQuery query);
    ConnectionPtr m_conn;
    QSqlQuery m_query;
    QSqlRecord m_record; // the columns, read once: a lookup by name per field and row would rebuild them each time
    bool m_eof = true;
    std::optional<Error> m_walkError;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

// A write transaction that rolls back unless commit() was called.
class Transaction {
public:
    static Result<std::unique_ptr<Transaction>> begin(const ConnectionPtr &conn);
    // A transaction that only reads, every query of it seeing the database as it stood at its first.
    static Result<std::unique_ptr<Transaction>> beginRead(const ConnectionPtr &conn);
    ~Transaction();
    Result<void> commit();

private:
    explicit Transaction(ConnectionPtr conn) : m_conn(std::move(conn)) {}
    ConnectionPtr m_conn;
    bool m_done = false;
};

// Prepares, binds and runs one statement; the error is worded for the user.
Result<QSqlQuery> exec(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds = {});

// Turns a database error into one clear Russian message, told apart by codes alone: the server's SQLSTATE, SQLite's
// result code. (A connection that cannot be made, or a session gone, has no code: Connection tells those.)
Error describe(const QSqlError &error, const QString &path = {});

// The messages for the server's failures.
QString serverUnreachableMessage();
QString serverRefusedLoginMessage();
QString serverConnectionLostMessage();
QString serverShuttingDownMessage();

} // namespace store
