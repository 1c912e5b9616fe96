// evrimo-serve: a class session from the command line.
#pragma once

#include <QStringList>
#include <QTextStream>

inline constexpr int kServeOk = 0;
inline constexpr int kServeFailed = 1; // the database, the tests or the address could not be used
inline constexpr int kServeUsage = 2;

// Parses the command line, starts the session and serves it until its time is over or the process is told to stop
// (SIGINT, SIGTERM). Needs a running QCoreApplication event loop's application object.
int serveMain(const QStringList &arguments, QTextStream &out, QTextStream &err);
