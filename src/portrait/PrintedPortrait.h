// The printed psychological portrait as plain text lines: header, then one section per instrument.
#pragma once

#include "base/ScoreSet.h"
#include "base/mdlPsy.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The Keirsey type code and the line of the four winning poles with their values.
struct KePrintType {
    QString KeType;      // "ENTJ"
    QString KeScoreLine; // "  E =  0,4  N =  0,2  T =  0  J =  0,3"
};

// Builds both from empty out of the eight Keirsey values; a tie goes to E, S, T and J.
KePrintType BuildKePrintType(const ScoreSet &scores);
// The same into the shared state, replacing whatever KeType and KeScoreLine held.
void BuildKePrintType(MdlPsy &state);

// A line of the document that holds only this starts a new page.
inline const QString kPageBreak = QStringLiteral("\f");

// Written after "   Тест <name>" in place of a section whose values lie outside their scales, before the values as
// they are: "   Тест Элерса (МУ): значения вне шкалы (данные повреждены), результат не истолкован: ...".
inline constexpr QStringView kDamagedSection = u": значения вне шкалы (данные повреждены), результат не истолкован: ";

// The whole document, one entry per printed line (an empty entry is a blank line).
// `date` is written as dd.MM.yyyy, the Russian short form, whatever the system's language.
QStringList printedPortrait(const QString &Famil, const QString &Imya, const QString &Otchest, const ScoreSet &scores,
                            const QDate &date);
// The document of the current subject; a taken Keirsey test rebuilds KeType and KeScoreLine in the shared state,
// a test not taken leaves them as they are.
QStringList printedPortrait(MdlPsy &state, const QDate &date);
