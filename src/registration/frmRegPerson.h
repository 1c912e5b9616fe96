// The registration screen: a new subject typed in, or a stored one chosen from the list.
#pragma once

#include "SubjectRecord.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Session;
}

class frmRegPerson : public Screen {
    Q_OBJECT
public:
    explicit frmRegPerson(const ScreenContext &ctx);
    LoadResult load() override;

    void cmdAdd_Click();
    void cmdFind_Click();
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdExit_Click();

signals:
    // "Дальше" has made the subject the current one.
    void finished();
    // "Назад".
    void back();
    // "Выход": the end of the program.
    void exitRequested();

protected:
    // Closed from outside, the screen goes back as "Назад" does.
    void leave() override;

private:
    ScreenContext m_ctx;
    // Empty entry fields for a new subject.
    void startNewSubject();
    // The stored subjects in the list, to choose one.
    void listStoredSubjects();
    // Registers the subject of the entry fields, or takes the one chosen in the list; then "finished".
    void makeSubjectCurrent();
    store::Session &m_session;
    QLineEdit *m_txtFamil;
    QLineEdit *m_txtImya;
    QLineEdit *m_txtOtchest;
    QComboBox *m_Combo1;
    QComboBox *m_Combo2;
    QComboBox *m_Combo3;
    QComboBox *m_Combo4;
    QComboBox *m_Cbo4;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdExit;
    registration::PendingRegistration m_pending; // a new subject not yet stored, tried again under one identifier
};
