// One finished test run as the journal keeps it on this computer until the database has stored it, and the text
// form of its file.
#pragma once

#include "base/Result.h"
#include "base/ScoreSet.h"
#include "store/Runs.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

namespace journal {

// The version of the entry format that this program writes and the newest it reads.
inline constexpr int kFormatVersion = 1;

struct Entry {
    QString database;    // the database file the run belongs to (its canonical path)
    QString workstation; // the name of the computer the run was taken on
    qint64 KoD = 0;
    QString Famil, Imya, Otchest;
    int NumTst = 0;
    QString NamTst;
    int KolVopr = 0;
    int KolVar = 0;
    QDateTime started, finished;          // UTC
    QVector<qint16> answers;              // answers[i - 1] is Otv(i): the label chosen for question i, 0 where none
    QVector<std::pair<Sc, Score>> record; // the values the run stores, each with its precision
    int AzL = 0;                          // the Eysenck lie count of the run (never stored in the database)
    QString resultText;
    int keyVersion = 1; // the version of the test's key that scored the run (entries without it: the first keys)

    bool operator==(const Entry &o) const = default;
};

// The run as the table of runs keeps it (the code as the entry holds it; the caller checks its range).
store::RunRow runOf(const Entry &entry);

// Why the entry cannot be a run of the test it names, checked against the test's descriptor before anything is
// stored: a test outside 1 to 12, answers other than its questions or beyond its variants (the entry's KolVar, at
// most 7), columns other than the test's own, values that are not finite or outside what the test can give. The text
// completes "Результат … не записан: "; null when the entry fits.
std::optional<QString> entryFault(const Entry &entry);

// The entry as UTF-8 JSON text.
QByteArray toJson(const Entry &entry);

// Reads an entry. The error says what is wrong with a text that is not a whole entry; `newer` is set when the text
// is an entry of a format newer than this program knows.
store::Result<Entry> fromJson(const QByteArray &text, bool *newer = nullptr);

} // namespace journal
