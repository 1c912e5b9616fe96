// The instruction screen: the chosen test's instruction, read before its first question.
#pragma once

#include "ui/ScreenContext.h"
#include "ui/Screens.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace store {
class Session;
}

class frmInstr : public Screen {
    Q_OBJECT
public:
    explicit frmInstr(const ScreenContext &ctx);
    // Reads the instruction of the current test. A test without one is skipped: it starts at its first question. A
    // failure to read is told, and the choice of the test is undone.
    LoadResult load() override;

    void cmdStart_Click();
    void cmdBack_Click();

    // The choice of the test is undone without a run: the values a confirmed repeat set to 0 in memory come back.
    void withdraw();

signals:
    // "Начать": the first question.
    void started();
    // "Назад" or Esc: back to test selection, the test not started.
    void back();

protected:
    // Enter in the instruction starts as "Начать" does; Esc goes back as "Назад" does. A held key does neither.
    void keyPressEvent(QKeyEvent *event) override;
    // Closed from outside, the screen goes back as "Назад" does.
    void leave() override;

private:
    ScreenContext m_ctx;
    store::Session &m_session;
    QLineEdit *m_txtTName;
    QTextEdit *m_txtInstr;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdStart;
};
