// The test screen: one question at a time, the answer labels, the result text.
#pragma once

#include "shell/Screens.h"

class QPushButton;

class frmPsy : public Screen {
    Q_OBJECT
public:
    frmPsy();
    void load() override;

    void cmdExit_Click();

private:
    QPushButton *m_cmdExit;
};
