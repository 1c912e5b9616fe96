// What the screens share: the current subject, test and scores. The database settings and connection are the
// session's (store/Session.h).
#pragma once

#include "ScoreSet.h"
#include "scoring/TestArrays.h"

#include <QString>

struct MdlPsy {
    // The current subject.
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    qint16 RegMode = 0; // 0: new subject from the entry fields, 1: a stored subject from the list

    // The current test, as listed in the catalogue.
    Tst NumTst{};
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
