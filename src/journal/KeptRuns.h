// Storing the runs that the journal keeps, once the database can be reached: oldest first, each the way a finished
// test stores its result, and what to tell the user about them.
#pragma once

#include "Entry.h"
#include "Journal.h"
#include "store/Store.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

struct MdlPsy;

namespace journal {

// What became of one kept run in a pass over the journal.
struct Outcome {
    enum class Kind {
        Stored,   // the database has it, and it left the journal (or `reason` says why it could not)
        Kept,     // it cannot be stored into this database (`reason`); it stays in the journal
        SetAside, // its file cannot be read (`reason`); moved to `file`, kept, never read again
        Waiting,  // the pass stopped before it: it stays for the next connection
    };
    Kind kind = Kind::Waiting;
    QString file;
    std::optional<Entry> entry;
    QString reason;
    bool storedBefore = false; // Stored: the database had the run already, and it changed nothing
};

struct StoreReport {
    // In journal order. Runs of another database file are left for it and not listed.
    QVector<Outcome> outcomes;
    // The journal could not be read: nothing was stored.
    std::optional<store::Error> journalFailure;
    // The database failed while storing: the pass stopped, the rest wait.
    std::optional<store::Error> databaseFailure;

    int count(Outcome::Kind kind, const QString &except = {}) const;
    const Outcome *find(const QString &file) const;
};

// The database a run belongs to, as the journal names it.
QString databaseOf(const store::ConnectionPtr &conn);

// Stores the kept runs of the connection's database, oldest first. A run is stored with the same routine as a
// finished test, into the subject's first row of results, and removed from the journal only after the database has
// committed it. A run whose subject is gone (no Person row with its code and names) or has no row of results is
// kept; a file that cannot be read is set aside. A failure of the database ends the pass.
//
// A run stored and not yet removed when the program ended is stored again at the next pass. That writes the same
// values into the same columns, and every later run of the test is stored after it, because every result is stored
// through this pass in the order the runs finished; so storing twice changes nothing.
StoreReport storePending(const Journal &journal, const store::ConnectionPtr &conn);

// Puts the values of the stored runs into memory, in the order they were stored, where the shared state still holds
// the run's subject; a run the database had already changes nothing there either.
void applyStored(const StoreReport &report, MdlPsy &state);

// The messages for the user after a pass: how many results were stored (empty when none), and the problems not told
// before in this session (empty when none). The run `except` is the caller's own and is left out. Names are cut for
// display at kShownNameLength characters. With more than kShownProblems problems the message gives their count and
// the first few; the whole list is written to `listFile` (when one is given), which the message names.
inline constexpr int kShownProblems = 5;
inline constexpr qsizetype kShownNameLength = 80;
struct Notice {
    QString stored;
    QString problems;
    QStringList allProblems; // every problem told, in full
};
Notice notice(const StoreReport &report, QSet<QString> &told, const QString &except = {}, const QString &listFile = {});
// The file beside the journal's entries that holds the whole list of problems of the last message that could not
// show them all.
QString problemListFile(const Journal &journal);

// The journal of this program in the user's data folder, and the problems told about so far (the application context
// holds it).
struct ProgramJournal {
    Journal journal;
    QSet<QString> told;
};

} // namespace journal
