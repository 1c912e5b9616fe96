// Telling the user about the test results kept on this computer.
#include "KeptRunsNotice.h"

#include "KeptRuns.h"
#include "ui/MessageBox.h"

void tellKeptRuns(Msg::Boxes &boxes, QWidget *parent, journal::ProgramJournal &kept, const journal::StoreReport &report,
                  const QString &except)
{
    const journal::Notice n = journal::notice(report, kept.told, except, journal::problemListFile(kept.journal));
    if (!n.stored.isEmpty())
        boxes.show(parent, n.stored, QMessageBox::Information, QMessageBox::Ok);
    if (!n.problems.isEmpty())
        boxes.error(parent, n.problems);
}
