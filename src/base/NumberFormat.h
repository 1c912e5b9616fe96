// How numbers are written into texts and rounded to hundredths.
#pragma once

#include <QString>

class Score;

// Result-text form: a blank or a minus in the sign's place, then the shortest decimal form
// (15 significant digits for a double, 7 for a single), a point, no zero before it: " 0", " .5", "-.25".
QString fmtNum(double v);
QString fmtNum(float v);
QString fmtNum(int v);
QString fmtNum(qint64 v);
QString fmtNum(const Score &v);

// Printed form: sign place, the value with a decimal comma and a zero before it, then one blank: " 0,42 ".
QString fmtPrint(double v);
QString fmtPrint(float v);
QString fmtPrint(const Score &v);

// Two-decimal rounding; an exact half goes to the even hundredth. The value is taken at the
// decimal it stands for (15 significant digits for a double, 7 for a single), so 46/80 gives .58
// although its binary approximation lies just below .575. A value whose decimal has no digit below the hundredths
// (1e20) is that decimal; infinities and NaN stay as they are.
double round2(double v);
float round2(float v);
// The same for the exact quotient num / den (den > 0).
double round2Ratio(qint64 num, qint64 den);
