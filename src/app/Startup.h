// Program start: application identity, Russian translations of Qt's own texts, the main window.
#pragma once

#include <QString>

#include <optional>

class QApplication;
class QWidget;

class AppContext;
struct ScreenContext;

// Help, the version and a command line that cannot be taken need no window system: they are answered before the
// application with its windows is made. The exit code when the program ends there.
std::optional<int> answerCommandLine(int argc, char **argv);
// Installs the Russian translations so that standard buttons read "Да", "Отмена".
void installRussianTranslations(QApplication &app);
// When the session's database file is not there, the first-start dialog lets the user choose one (a new database
// from `contentDir`, a file, a server), remembered from then on. True when the dialog was shown.
bool askForDatabaseAtFirstStart(const ScreenContext &ctx, const QString &contentDir);
// The program: its context, the screen flow and the main window, until the end of the program.
int runEvrimo(QApplication &app);

// From now on every screen that opens the database through the context's session first stores the kept results; and
// they are stored now, when there are any and the database can be opened.
void storeKeptRunsAtStart(const ScreenContext &ctx, QWidget *parent);
