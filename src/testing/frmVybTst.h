// The test-selection screen: the catalogue, the repeat question, the way to the portrait and its printing.
#pragma once

#include "shell/Screens.h"

class QListWidget;
class QPushButton;
class QLabel;

class frmVybTst : public Screen {
    Q_OBJECT
public:
    frmVybTst();
    void load() override;

    void cmdBack_Click();
    void cmdNext_Click();
    void cmdExit_Click();
    void Label2_Click();

private:
    QListWidget *m_List1;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdExit;
};
