// Rescoring the stored runs with the key the program holds now: which runs' values change, and, when asked, the
// change written into the runs and into the subjects' rows of results in one transaction.
#pragma once

#include "base/ScoreSet.h"
#include "store/Runs.h"
#include "store/Store.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

namespace scorer {

using Values = QVector<std::pair<Sc, Score>>;

// How a run is scored now. `score` gives the values a run of the test with these answers stores, or nothing for a
// test it cannot score; `keyVersion` the version of the key it scores with.
struct RunScorer {
    std::function<std::optional<Values>(Tst test, const QVector<qint16> &answers)> score;
    std::function<int(Tst test)> keyVersion;
    // Tests that cannot be rescored, each with the reason (a test scored by points whose questions cannot be read).
    QStringList unavailable;
    // Why a run's answers cannot be a run of the test (their count, an answer beyond its variants), or nothing when
    // they fit. When unset, the variants are those of the test's descriptor.
    std::function<std::optional<QString>(Tst test, const QVector<qint16> &answers)> misfit;
};

// The program's own routines and keys, for the tests `numTst` names (all twelve without a number). The tests scored by
// points take their points from the database, as the test screen does; one whose questions cannot be loaded is
// listed as unavailable.
store::Result<RunScorer> programScorer(const store::ConnectionPtr &conn, std::optional<int> numTst);

// A run whose values change: the run as stored (its values the old ones) and its new values.
struct RunChange {
    store::RunRow run;
    Values now;
};

// A run that is not rescored, and why: its code, test number or answers cannot be read, its answers do not fit its
// test, or its subject has no row of results to write to.
struct SkippedRun {
    store::RunRow run;
    QString reason;
};

struct RescoreReport {
    qint64 runs = 0;             // runs looked at
    QVector<RunChange> changes;  // in table order
    qint64 keyOnly = 0;          // runs whose values stay, scored with an earlier key
    qint64 unscored = 0;         // runs of tests the scorer could not score
    QStringList unavailable;     // why
    QVector<SkippedRun> skipped; // listed, left as they are; the others are rescored all the same
    bool applied = false;
    int scoresRows = 0; // rows of results changed (applied only)
};

// Rescores the runs of one test, or of all. Without `apply` nothing is written (the runs are read as they stand at
// one moment). With `apply`, in one transaction that keeps every other writer of runs waiting: each changed run gets
// its new values and the current key version, every other run scored with an earlier key the current version, and
// for each subject and test whose latest run changed, the subject's row of results gets its new values. The latest
// run is the one stored last (of the tests that write the same columns): its values are those the row of results
// holds. A run that cannot be rescored (SkippedRun) is left as it is and listed, and the others are rescored; as the
// latest run of its subject it keeps the subject's row as it is. A failure of the database writes nothing.
store::Result<RescoreReport> rescoreRuns(const store::ConnectionPtr &conn, std::optional<int> numTst,
                                         const RunScorer &scorer, bool apply);

// One line per changed run: the subject (code and names), the test, the finishing time (local, dd.MM.yyyy HH:mm)
// and each value that changes, old and new in result-text form.
QString formatChange(const RunChange &change);
// One line per skipped run: its place in the table, the subject as far as known, the test, and the reason.
QString formatSkipped(const SkippedRun &skipped);
// The closing lines: how many runs were looked at and changed, and what was written or would be.
QString formatSummary(const RescoreReport &report);

} // namespace scorer
