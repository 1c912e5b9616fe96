// Table RunsInProgress: the answers of the runs a class session has under way, each stored as the pupil gives it, so
// that a reload, a lost connection, another device or a restarted server continues at the first unanswered item.
#pragma once

#include "Runs.h"
#include "Store.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace store {

// Which run an answer belongs to: the session, the subject and the test.
struct ProgressKey {
    QString session;
    qint32 KoD = 0;
    int NumTst = 0;
    bool operator==(const ProgressKey &) const = default;
};

// One stored answer of a run in progress.
struct ProgressAnswer {
    int item = 0;         // from 1
    int answer = 0;       // the variant chosen, from 1
    QDateTime answeredAt; // UTC, as the server received it
    QString answerId;     // made by the page before its first try
};

enum class AnswerStoring {
    Added,        // stored now
    StoredBefore, // an answer with this identifier is there already: a retry, which counts once
    ItemTaken,    // the item holds another answer (another identifier): nothing changed
};

// Stores one answer. A retried answer (same identifier) counts once, and an item is answered once.
Result<AnswerStoring> storeAnswer(const ConnectionPtr &conn, const ProgressKey &key, const ProgressAnswer &answer);

// The run's answers in item order.
Result<QVector<ProgressAnswer>> loadProgress(const ConnectionPtr &conn, const ProgressKey &key);

// Stores the finished run exactly as saveRun does (its row in Runs and its values in the subject's row of results)
// and removes its answers in progress, all in one transaction. A run stored before adds nothing and gives false; its
// answers in progress go all the same. A subject without a row of results is refused and nothing changes.
Result<bool> finishRunInProgress(const ConnectionPtr &conn, const ProgressKey &key, const RunRow &run);

} // namespace store
