// Why a connection to the server cannot be made, told by codes alone: the socket's errno, libpq's connection status
// and the SQLSTATE the server answered with. libpq words its messages in the user's language (and the C library its
// errno texts), so no text is read. Store-internal.
#pragma once

#include "Location.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

namespace store {

// What the connection settings of the server hold beyond the address: TLS, and time limits.
struct ServerLimits {
    bool requireTls = false;
    int connectTimeoutS = 5;   // the whole of making a connection
    int statementTimeoutS = 0; // on the server; 0: none
};

// The connection options as libpq's keywords and values (keepalives and an unacknowledged-data limit included, so
// that a vanished server or network is noticed within seconds).
QList<std::pair<QByteArray, QByteArray>> serverOptions(const ServerLimits &limits);

enum class ConnectFault {
    Unreachable,  // no name, no route, no answer in time
    Refused,      // nothing listens on the port (ECONNREFUSED): the server is not running
    ShuttingDown, // SQLSTATE 57P03: starting, stopping or in recovery
    Login,        // a password needed and none given, refused before or by authentication, 28000, 28P01
    NoTls,        // TLS required and the server does not offer it
    NoDatabase,   // 3D000
    NoRight,      // 42501: no right to connect to the database
    TooMany,      // 53300 and the other limits of class 53
    Connected,    // a second attempt got through: the first failed on something passing
    Unknown,      // libpq is not found through the driver
};

// Tries the same connection again step by step, through the client library of `db`'s driver (the server driver's),
// and tells what stopped it.
ConnectFault whyNoConnection(const QSqlDatabase &db, const ServerLocation &where, const QString &password,
                             const ServerLimits &limits);

} // namespace store
