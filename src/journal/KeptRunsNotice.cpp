// Telling the user about the test results kept on this computer.
#include "KeptRunsNotice.h"

#include "KeptRuns.h"
#include "ui/MessageBox.h"

void tellKeptRuns(QWidget *parent, const journal::StoreReport &report, const QString &except)
{
    journal::ProgramJournal &kept = journal::programJournal();
    const journal::Notice n = journal::notice(report, kept.told, except, journal::problemListFile(kept.journal));
    if (!n.stored.isEmpty())
        Msg::show(parent, n.stored, QMessageBox::Information, QMessageBox::Ok);
    if (!n.problems.isEmpty())
        Msg::error(parent, n.problems);
}
