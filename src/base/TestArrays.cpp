// Empty arrays sized for a test.
#include "TestArrays.h"

#include <algorithm>

TestArrays TestArrays::create(int kolVopr, int kolVar)
{
    TestArrays a;
    // Negative counts are clamped to 0, which leaves arrays holding only the unused slot.
    kolVopr = std::max(kolVopr, 0);
    kolVar = std::max(kolVar, 0);
    // One extra slot per dimension for 1-based indexing: create(3, 2) gives Otv of 4 entries and
    // QVar and Bal of 3 rows of 4.
    a.Otv.fill(0, kolVopr + 1);
    a.QSent.fill(QString(), kolVopr + 1);
    a.QVar.fill(QVector<QString>(kolVopr + 1), kolVar + 1);
    a.Bal.fill(QVector<double>(kolVopr + 1, 0.0), kolVar + 1);
    return a;
}
