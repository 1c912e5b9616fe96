// Program start: application identity, Russian translations of Qt's own texts, the main window.
#pragma once

class QApplication;

// Installs the Russian translations so that standard buttons read "Да", "Отмена".
void installRussianTranslations(QApplication &app);
int runEvrimo(QApplication &app);
