// Program start: application identity, Russian translations of Qt's own texts, the main window.
#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace store {
class Session;
}

// Installs the Russian translations so that standard buttons read "Да", "Отмена".
void installRussianTranslations(QApplication &app);
// The program: its database session, the screen flow and the main window, until the end of the program.
int runEvrimo(QApplication &app);

// From now on every screen that opens the database through `session` first stores the kept results; and they are
// stored now, when there are any and the database can be opened.
void storeKeptRunsAtStart(store::Session &session, QWidget *parent);
