// What the screens share: the current subject, test and scores. The database settings and connection are the
// session's (store/Session.h).
#pragma once

#include "ScoreSet.h"
#include "base/TestArrays.h"

#include <QString>

#include <optional>

// The values a subject's test had before a confirmed repeat of it, kept until the repeat's run starts: that run puts
// them back if it ends without a result and the stored ones cannot be read.
struct RepeatNote {
    qint32 kod = 0;
    Tst test = Tst::Keirsey;
    ScoreSet scores;
    int AzL = 0;
};

struct MdlPsy {
    // The current subject.
    qint32 KoD = 0;
    QString Famil, Imya, Otchest;
    qint16 RegMode = 0; // 0: new subject from the entry fields, 1: a stored subject from the list

    // The current test, as listed in the catalogue: its number there, which may name a test the program does not
    // score; test() is the test it scores as, null for such a number.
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

    // Set between the confirmation of a repeat and the start of its run.
    std::optional<RepeatNote> repeatNote;

    std::optional<Tst> test() const { return testOfNumber(NumTst); }
};
