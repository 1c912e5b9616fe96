// The anonymous questionnaire screen.
#pragma once

#include "shell/Screens.h"

class QPushButton;

class frmAnk : public Screen {
    Q_OBJECT
public:
    frmAnk();
    void load() override;

    void cmdNext_Click();

private:
    QPushButton *m_cmdNext;
};
