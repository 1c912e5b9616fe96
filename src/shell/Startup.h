// Program start: application identity, Russian translations of Qt's own texts, the main window.
#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace journal {
struct StoreReport;
}
namespace store {
class Session;
}

// Installs the Russian translations so that standard buttons read "Да", "Отмена".
void installRussianTranslations(QApplication &app);
// The program: its database session, the screen flow and the main window, until the end of the program.
int runEvrimo(QApplication &app);

// Test results kept on this computer until the database has them: tells the user in one message how many were stored
// and in another what could not be, each such run once in a session. `except` is the caller's own run.
void tellKeptRuns(QWidget *parent, const journal::StoreReport &report, const QString &except = {});
// From now on every screen that opens the database through `session` first stores the kept results; and they are
// stored now, when there are any and the database can be opened.
void storeKeptRunsAtStart(store::Session &session, QWidget *parent);
