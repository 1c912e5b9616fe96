// The main window: the title and the menu that leads to registration, the questionnaire or the end.
#pragma once

#include <QMainWindow>

class QAction;

class frmTitM : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTitM(QWidget *parent = nullptr);

    // Load step: the database settings.
    void Form_Load();

    void mnuFile_Click();
    void mnuAnk_Click();
    void mnuExit_Click();

protected:
    // The close box ends the program as "Выход" does.
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *m_mnuFile;
    QAction *m_mnuAnk;
    QAction *m_mnuExit;
};
