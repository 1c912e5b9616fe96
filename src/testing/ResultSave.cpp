// Storing a finished run with its journal entry and its retries.
#include "ResultSave.h"

#include "testing/TestRun.h"

ResultSaveEnd saveFinishedRun(TestRun &run, store::ConnectionPtr conn, journal::ProgramJournal &kept, MdlPsy &state,
                              const ResultSaveSteps &steps)
{
    const auto givenUp = [&run] { return run.kept() ? ResultSaveEnd::KeptOnThisComputer : ResultSaveEnd::Lost; };
    for (bool retry = false;; retry = true) {
        if (retry) {
            // A retry opens a new connection: the one that failed may be gone (the server restarted, the network
            // was cut), and a dead connection fails every time.
            conn.reset();
            auto fresh = steps.connect();
            if (!fresh) {
                if (!steps.tryAgain(fresh.error()))
                    return givenUp();
                continue;
            }
            conn = fresh.value();
        }
        // Kept on this computer first; when that fails the user is told, and the database is still tried.
        auto written = run.keep(kept.journal, conn);
        if (!written)
            steps.keepFailed(written.error());
        const QString own = run.journalFile(); // cleared once the run is stored
        journal::StoreReport others;
        const auto done =
            steps.wait(conn, [&run, &conn, &kept, &others] { return run.save(conn, &kept.journal, &others); });
        if (!written)
            others.journalFailure.reset(); // told just now
        if (others.count(journal::Outcome::Kind::Stored, own) > 0) {
            // Earlier runs were stored before this one; this run's result is the later and stays in memory.
            journal::applyStored(others, state);
            run.applyTo(state);
        }
        steps.keptRunsStored(others, own);
        if (done)
            return ResultSaveEnd::Stored;
        if (!steps.tryAgain(done.error()))
            return givenUp();
    }
}
