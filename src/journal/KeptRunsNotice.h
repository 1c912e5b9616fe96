// Telling the user about the test results kept on this computer until the database has them.
#pragma once

#include <QString>

class QWidget;

namespace journal {
struct StoreReport;
struct ProgramJournal;
} // namespace journal
namespace Msg {
class Boxes;
}

// Tells the user in one message how many kept results were stored and in another what could not be, each such run
// once in a session (`kept` remembers which were told). `except` is the caller's own run.
void tellKeptRuns(Msg::Boxes &boxes, QWidget *parent, journal::ProgramJournal &kept, const journal::StoreReport &report,
                  const QString &except = {});
