// The server's client library as its Qt driver loaded it, for the few places that talk to the server directly: a
// walk over many rows, and a statement with bound values sent in one round trip.
#pragma once

#include "Store.h"

#include <QSqlDatabase>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>
#include <optional>

namespace store::libpq {

// libpq's functions from the copy the server's driver loaded. The program does not link it itself: that would load
// it, and the security libraries it needs, into every process, a file's too.
struct Api {
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQsendQuery) sendQuery = nullptr;
    decltype(&PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&PQgetResult) getResult = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQtransactionStatus) transactionStatus = nullptr;
    decltype(&PQfnumber) fnumber = nullptr;
    decltype(&PQntuples) ntuples = nullptr;
    decltype(&PQnfields) nfields = nullptr;
    decltype(&PQgetisnull) getisnull = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQftype) ftype = nullptr;
    // A connection made step by step, to tell why one cannot be made (ServerProbe.h), and one's state.
    decltype(&PQconnectStartParams) connectStartParams = nullptr;
    decltype(&PQconnectPoll) connectPoll = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQconnectionNeedsPassword) connectionNeedsPassword = nullptr;
    decltype(&PQtrace) trace = nullptr;
    decltype(&PQuntrace) untrace = nullptr;
    decltype(&PQpingParams) pingParams = nullptr;
};

// The functions of the libpq already in the process, or none.
const Api *loaded();

// The server connection under a Qt connection, or none (a file, another driver, a closed connection).
PGconn *handle(const QSqlDatabase &db);

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// The failure of `res` (or of the connection, when there is no result) as the Qt driver would report it.
QSqlError errorOf(const Api &pq, PGconn *pg, const PGresult *res);

// Runs one statement with its values in one round trip and gives its result (its `?` marks become $1, $2, ...;
// every value goes as text, a null as SQL NULL, numbers written so that the server reads back the same number), or
// nullopt when the server cannot be reached this way now (no libpq in the process, or a reply of the driver's still
// pending), so that the caller goes through the driver instead.
std::optional<Result<ResultPtr>> execDirect(const ConnectionPtr &conn, const QString &sql, const QVariantList &binds);

} // namespace store::libpq
