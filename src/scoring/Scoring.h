// Scoring of the twelve instruments: one pass turns a run's answers into the test's values and a result text.
#pragma once

#include "Instruments.h"
#include "base/ScoreSet.h"
#include "base/TestArrays.h"

#include <QString>

#include <optional>

// One scoring pass. The routines add into the test's values of `scores`, which hold 0 for this test
// when the pass starts, and set their final form; they write the result text into resultText.
struct ScoringPass {
    const TestArrays &answers; // Otv and Bal of the run
    ScoreSet &scores;
    int AzL = 0;        // the Eysenck lie count of this pass
    QString resultText; // shown on the test screen (txtSent)
};

// The routines of the instruments; each test's descriptor names its own.
void ScoreKeirsey(ScoringPass &pass);     // 1
void ScoreMehrabian32(ScoringPass &pass); // 2
void ScoreMehrabian30(ScoringPass &pass); // 3
void ScoreEysenck(ScoringPass &pass);     // 4
void ScoreSpielberger(ScoringPass &pass); // 5
void ScoreMMPI1(ScoringPass &pass);       // 6, first
void ScoreMMPI2(ScoringPass &pass);       // 6, second: also the result text
void ScoreLeonhard(ScoringPass &pass);    // 7
void ScorePotemkina(ScoringPass &pass);   // 8
void ScoreEhlersMu(ScoringPass &pass);    // 9
void ScoreEhlersIn(ScoringPass &pass);    // 10
void ScoreStrelau(ScoringPass &pass);     // 11
void ScoreCattell(ScoringPass &pass);     // 12

// The most points one answer variant may carry in a test scored by points (7 for tests 2 and 3, 4 for test 5): the
// divisor of the test's value over its items, so that every value stays between 0 and 1. 0 for any other test.
double maxPointsPerItem(Tst test);

// Why a number read from outside names no test the program scores: "теста с номером 99 нет". The checks below start
// from a Tst; whoever turns a number into one (testOfNumber) gives this where there is none.
QString noSuchTest(int numTst);
// Why `answers` cannot be those of a run of `test` whose questions offer `variants` answer variants: a number of
// answers other than its questions, or an answer outside 0 (none) to `variants`. Null when they fit.
std::optional<QString> answersFault(Tst test, const QVector<qint16> &answers, int variants);
// Why `record` cannot be the values of a run of `test`: columns other than the test's own (all of them, in their
// order), or a value that is not a finite number from 0 to the test's number of questions (no value of a test is
// more than a count of its items). Null when it fits.
std::optional<QString> recordFault(Tst test, const QVector<std::pair<Sc, Score>> &record);

// The version of the key of `test` (Instrument::keyVersion).
int keyVersionOf(Tst test);

// Runs the routine(s) of `test`.
void scoreTest(Tst test, ScoringPass &pass);

// The result record: the columns a finished run of `test` writes to PsyP, with the values in the form the shared state
// holds them (a test annulled by its lie count writes the whole number 0 in each column).
QVector<std::pair<Sc, Score>> resultRecord(Tst test, const ScoreSet &scores, int AzL);
