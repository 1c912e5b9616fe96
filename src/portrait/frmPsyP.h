// The portrait screen: every stored result of the current subject, interpreted, on three tabs.
#pragma once

#include "shell/Screens.h"

class QPushButton;

class frmPsyP : public Screen {
    Q_OBJECT
public:
    frmPsyP();
    void load() override;

    void cmdExit_Click();

private:
    QPushButton *m_cmdExit;
};
