// The server's client library (libpq) as its Qt driver loaded it, for the few places that talk to the server
// directly: a walk over many rows, a statement with bound values sent in one round trip, the connection's socket and
// status, and a connection made again step by step to tell why one cannot be made. Store-internal: the only place of
// the program that calls libpq.
//
// The program does not link libpq: that would load it, and the security libraries it needs, into every process, a
// file's too. Its functions are taken, at the first use, from the lookup of the server driver's plugin: the copy that
// plugin calls, whatever its file is named. A plugin that finds no libpq there (one that carries its own hidden
// copy) leaves every function here with nothing to do, and the callers go through the driver.
#pragma once

#include "Store.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace store {

struct PersonNames;

namespace libpq {

// Whether `object` (a handle given by dlopen) finds, in its own lookup, libpq with every function the program calls,
// all from one loaded object.
bool foundIn(void *object);

// The file of the libpq that the server driver's plugin calls, found at the first use with `db` (a connection of the
// server driver; the plugin stays loaded while the program runs); empty when there is none.
QString loadedFile(const QSqlDatabase &db);

// A statement's rows, each value as the server's text and a null as a null QByteArray.
using Row = QList<QByteArray>;
using Rows = QList<Row>;

// Runs one statement with its values in one round trip and gives its rows (its `?` marks become $1, $2, ...; every
// value goes as text, a null as SQL NULL, numbers written so that the server reads back the same number), or
// nullopt when the server cannot be reached this way now (no libpq found, or a reply of the driver's still pending),
// so that the caller goes through the driver instead. A failure is worded as the driver's would be.
std::optional<Result<Rows>> execDirect(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds);

// Walks the rows of `sql` (Person's columns) as the server sends them, or gives nullopt when libpq is not found or
// `use` is false: the caller then walks through the driver.
std::optional<Result<void>> walkPersonNames(const ConnectionPtr &conn, const char *sql, bool use,
                                            const std::function<void(const PersonNames &)> &visit);

// Shuts the socket of the server connection under `db`, from any thread; nothing for a file.
void shutdownSocket(const QSqlDatabase &db);

// True when libpq's status of the server connection under `db` is bad (the server or the network ended it).
bool connectionBad(const QSqlDatabase &db);

// What a connection made step by step met, as codes: ServerProbe.h tells from them why it could not be made.
struct Attempt {
    bool connected = false;     // it got through
    int socketError = 0;        // the errno of connect() itself
    bool timedOut = false;      // no progress within the time
    bool noAnswer = false;      // it never got past making the TCP connection
    bool stoppedAtTls = false;  // it ended while asking the server for TLS
    bool needsPassword = false; // libpq's PQconnectionNeedsPassword
    QByteArray state;           // the SQLSTATE the server refused with after authentication, if it said one
};

using Params = QList<std::pair<QByteArray, QByteArray>>;

// Connects with libpq's keywords and values, step by step, within `timeoutMs`, and closes again; nullopt when libpq
// is not found through `db`'s driver.
std::optional<Attempt> attempt(const QSqlDatabase &db, const Params &params, int timeoutMs);

// libpq's ping of the same server: whether it would accept a connection now.
enum class Ping { Accepting, Rejecting, NoResponse, NoAttempt };
Ping ping(const QSqlDatabase &db, const Params &params);

} // namespace libpq
} // namespace store
