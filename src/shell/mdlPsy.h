// The program's shared state: database settings and connection, the current subject, test and scores.
#pragma once

#include "ScoreSet.h"
#include "testing/TestArrays.h"

#include <QString>

#include <memory>

namespace store {
class Connection;
} // namespace store

struct MdlPsy {
    // Database settings, set at start-up.
    QString DbProvider;
    QString DbFile;
    QString DbPassword;

    // The database connection.
    std::shared_ptr<store::Connection> Conn;

    // The current subject.
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    qint16 RegMode = 0; // 0: new subject from the entry fields, 1: a stored subject from the list

    // The current test, as listed in the catalogue.
    int NumTst = 0;
    QString NamTst;
    int KolVopr = 0;
    int KolVar = 0;
    TestArrays arrays;

    // The subject's scores and the values derived from them.
    ScoreSet scores;
    int AzL = 0;
    QString KeType;
    QString KeScoreLine;
};

MdlPsy &mdlPsy();
// Back to the state right after start-up (tests use it between cases).
void resetMdlPsy();

// The fixed settings: the database file in the working directory, the provider name, the password.
// The password can be overridden by the setting "database/password"; its default is the built-in value.
void loadDbSettings(MdlPsy &state);
