// Storing a finished run: kept on this computer first, then stored, and tried again on a new connection for as long
// as the user asks. The window supplies the waits, the questions and the messages.
#pragma once

#include "base/Result.h"
#include "journal/KeptRuns.h"
#include "store/Store.h"

#include <QString>

#include <functional>

class TestRun;
struct MdlPsy;

// What the window does while a finished run is saved.
struct ResultSaveSteps {
    // A new connection to the database: a retry never uses the one that failed.
    std::function<store::Result<store::ConnectionPtr>()> connect;
    // Runs `save`, which stores the run (and the runs kept from before) on `conn`; the window may wait for it on a
    // thread of its own and end it early through the connection.
    std::function<store::Result<void>(const store::ConnectionPtr &conn,
                                      const std::function<store::Result<void>()> &save)>
        wait;
    // The run could not be kept on this computer; the database is still tried.
    std::function<void(const store::Error &)> keepFailed;
    // What became of the runs kept from before; `own` is this run's entry, left out.
    std::function<void(const journal::StoreReport &, const QString &own)> keptRunsStored;
    // A try failed; true when the user asks for another.
    std::function<bool(const store::Error &)> tryAgain;
};

// How a save ended.
enum class ResultSaveEnd {
    Stored,             // in the database
    KeptOnThisComputer, // the user gave up; the journal holds the run for the next connection
    Lost,               // the user gave up, and the run could not be kept either
};

// Saves the finished `run`: each try keeps it in the journal of `kept` first (once), then stores the runs kept from
// before and this one, the first try on `conn`, every later one on a new connection. Results of earlier runs stored
// on the way go into the shared scores of `state` before this run's result, which is the later one.
ResultSaveEnd saveFinishedRun(TestRun &run, store::ConnectionPtr conn, journal::ProgramJournal &kept, MdlPsy &state,
                              const ResultSaveSteps &steps);
