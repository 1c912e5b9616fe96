// The program's shared state: database settings and handles, the current subject, test and scores.
#pragma once

#include "ScoreSet.h"

#include <QString>
#include <QVector>

#include <memory>

namespace store {
class Connection;
class Recordset;
} // namespace store

// The per-question arrays of the current test, indexed from 1 (index 0 is unused).
struct TestArrays {
    QVector<qint16> Otv;           // Otv[i]: the answer label (1..7) chosen for question i
    QVector<QString> QSent;        // QSent[i]: text of question i
    QVector<QVector<QString>> QVar; // QVar[k][i]: text of answer variant k of question i
    QVector<QVector<double>> Bal;   // Bal[k][i]: points of answer variant k of question i

    // Empty arrays for a test of kolVopr questions with kolVar variants each.
    static TestArrays create(int kolVopr, int kolVar);
    int questions() const { return Otv.size() > 0 ? int(Otv.size() - 1) : 0; }
    int variants() const { return QVar.size() > 0 ? int(QVar.size() - 1) : 0; }
    // Answer i, or 0 when there is none (beyond the arrays).
    int answer(int i) const { return i >= 1 && i < Otv.size() ? Otv[i] : 0; }
    double points(int k, int i) const
    {
        return k >= 1 && k < Bal.size() && i >= 1 && i < Bal[k].size() ? Bal[k][i] : 0.0;
    }
};

struct MdlPsy {
    // Database settings, set at start-up.
    QString DbProvider;
    QString DbFile;
    QString DbPassword;

    // Database handles.
    std::shared_ptr<store::Connection> Conn;
    std::shared_ptr<store::Recordset> rsPerson, rsPerPsyTst, rsPsyP, rsPsy, rsAnk;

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
