// The main window: the title and the menu that leads to registration, the questionnaire, the export, the class
// session or the end.
#pragma once

#include "ui/ScreenContext.h"

#include <QMainWindow>

class QAction;

class frmTitM : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTitM(const ScreenContext &ctx, QWidget *parent = nullptr);

    // Load step: the database settings of the session, and the results kept on this computer.
    void Form_Load();

    // F1, on any screen: the user's guide.
    void Form_KeyF1();
    // "Регистрация": requestRegistration().
    void mnuFile_Click();
    void mnuAnk_Click();
    void mnuExport_Click();
    void mnuClass_Click();
    void mnuExit_Click();
    void mnuDatabase_Click();

signals:
    // "Регистрация", "Анкетирование", "Экспорт", "Выход" (and the close box): the screen flow goes on from here.
    void registrationRequested();
    void questionnaireRequested();
    void exportRequested();
    // "Класс": the class session's window.
    void classRequested();
    void exitRequested();
    // "База данных…": the choice of the database, as at the first start.
    void databaseRequested();

protected:
    // The close box ends the program as "Выход" does.
    void closeEvent(QCloseEvent *event) override;

private:
    ScreenContext m_ctx;
    // Reads the database settings, says when there is none, and stores the runs kept from an earlier session.
    void prepareSession();
    // Asks the flow for the registration of a subject.
    void requestRegistration();
    store::Session &m_session;
    QAction *m_mnuFile;
    QAction *m_mnuAnk;
    QAction *m_mnuExport;
    QAction *m_mnuClass;
    QAction *m_mnuExit;
    QAction *m_mnuDatabase;
};
