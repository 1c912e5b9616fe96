// The registration screen: a new subject typed in, or a stored one chosen from the list.
#pragma once

#include "shell/Screens.h"

class QPushButton;

class frmRegPerson : public Screen {
    Q_OBJECT
public:
    frmRegPerson();
    void load() override;

    void cmdBack_Click();
    void cmdNext_Click();
    void cmdExit_Click();

private:
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdExit;
};
