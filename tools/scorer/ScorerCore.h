// Scoring answer sheets outside the test screen: the test's catalogue row and points from the database, the
// program's own scoring routines, and the values and result text the test screen would store and show.
#pragma once

#include "AnswerSheet.h"

#include "base/ScoreSet.h"
#include "base/TestArrays.h"
#include "scoring/Scoring.h"
#include "store/Store.h"

#include <QString>
#include <QVector>

#include <utility>

namespace scorer {

// A test ready for scoring: its catalogue row, what its scoring needs, and its questions as the test screen loads
// them (texts, variant texts and points; no answers).
struct ScorableTest {
    int NumTst = 0;
    QString NamTst;
    int KolVopr = 0;
    int KolVar = 0;
    const Instrument *instrument = nullptr; // its descriptor
    TestArrays arrays;

    SheetForm form() const { return {KolVopr, KolVar, NumTst}; }
};

// The catalogue row of numTst (the last of several) and its questions, refused unless the test screen would start the
// test on them, and refused for a number without scoring or missing from the catalogue. The points of the tests
// scored by points must be finite numbers from 0 to the most the test allows (maxPointsPerItem).
store::Result<ScorableTest> loadScorableTest(const store::ConnectionPtr &conn, int numTst);

struct SheetResult {
    QVector<std::pair<Sc, Score>> record; // the values the test stores, as the result record writes them
    QString resultText;                   // as the test screen shows it
    int AzL = 0;
};

// The bytes of a sheet file, read as a stream when it is not a regular file (a pipe, /dev/fd/N), up to kMostSheetBytes.
// The fault is the whole message to the user, naming the file as given.
inline constexpr qint64 kMostSheetBytes = qint64(64) * 1024 * 1024;
store::Result<QByteArray> readSheetFile(const QString &path);

// Scores one sheet from zero, exactly as a finished run of the test on screen.
SheetResult scoreSheet(const ScorableTest &test, const QVector<qint16> &answers);

// The identifier on a line, then "Column = value" per stored value (the value in result-text form, its sign place
// being the blank after "="), then the result text.
QString formatSheetResult(const QString &id, const SheetResult &result);

} // namespace scorer
