// Telling the user about the test results kept on this computer until the database has them.
#pragma once

#include <QString>

class QWidget;

namespace journal {
struct StoreReport;
}

// Tells the user in one message how many kept results were stored and in another what could not be, each such run
// once in a session. `except` is the caller's own run.
void tellKeptRuns(QWidget *parent, const journal::StoreReport &report, const QString &except = {});
