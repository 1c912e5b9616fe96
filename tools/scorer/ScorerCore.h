// Scoring answer sheets outside the test screen: the test's catalogue row and points from the database, the
// program's own scoring routines, and the values and result text the test screen would store and show.
#pragma once

#include "AnswerSheet.h"

#include "scoring/Scoring.h"
#include "shell/ScoreSet.h"
#include "shell/mdlPsy.h"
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
    InstrumentInfo info{};
    TestArrays arrays;

    SheetForm form() const { return {KolVopr, KolVar}; }
};

// Fills `arrays` (made for the test's KolVopr and KolVar) from table Psy, the questions in NumVopr order numbered
// from 1. Variant texts and points are loaded only for 2, 3, 4 or 7 variants. Rows beyond the arrays are counted but
// not kept. With `requirePoints` a question without a number in one of its points is an error.
// Gives the number of question rows the test has.
store::Result<int> loadQuestions(const store::ConnectionPtr &conn, int numTst, int kolVar, TestArrays &arrays,
                                 bool requirePoints);

// The catalogue row of numTst (the last of several), checked against the test's scoring, and its questions.
// Refused: a number without scoring, a number missing from the catalogue, a row whose question count differs from
// what the scoring reads or whose variants are not 2, 3, 4 or 7 or fewer than the highest scoring answer, and for
// the tests scored by points, questions missing from table Psy or without their points.
store::Result<ScorableTest> loadScorableTest(const store::ConnectionPtr &conn, int numTst);

struct SheetResult {
    QVector<std::pair<Sc, Score>> record; // the values the test stores, as the result record writes them
    QString txtSent;                      // the result text of the test screen
    int AzL = 0;
};

// Scores one sheet from zero, exactly as a finished run of the test on screen.
SheetResult scoreSheet(const ScorableTest &test, const QVector<qint16> &answers);

// The identifier on a line, then "Column = value" per stored value (the value in result-text form, its sign place
// being the blank after "="), then the result text.
QString formatSheetResult(const QString &id, const SheetResult &result);

} // namespace scorer
