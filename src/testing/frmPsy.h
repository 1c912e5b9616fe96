// The test screen: one question at a time, the answer labels, the result text.
#pragma once

#include "store/Store.h"
#include "testing/TestRun.h"
#include "ui/ScreenContext.h"
#include "ui/Screens.h"

#include <array>
#include <optional>

class ClickLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace store {
class Session;
}

class frmPsy : public Screen {
    Q_OBJECT
public:
    explicit frmPsy(const ScreenContext &ctx);
    // A run that cannot load is told and the screen stays, with "Выход" as its way back.
    LoadResult load() override;

    void cmdExit_Click();
    void lblotv_Click(int index);

    // True while questions remain to be answered.
    bool inProgress() const { return m_run && !m_run->completed(); }
    // The run of this screen (null when loading failed).
    const TestRun *run() const { return m_run ? &*m_run : nullptr; }

signals:
    // "Выход", at the end of the run or before it: back to test selection.
    void back();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Closed from outside, the screen leaves as "Выход" does, and asks first as "Выход" does.
    void leave() override;
    bool mayLeave() override;

private:
    // Gives answer `index` to the question shown; the last answer completes the run.
    void giveAnswer(int index);
    // Leaves the test, after the user confirms when answers would be lost.
    void leaveIfConfirmed();
    void showQuestion(int n);
    void complete();
    void saveResult();
    // Leaves the run: nothing of it is stored.
    void leaveRun();

    ScreenContext m_ctx;
    store::Session &m_session;
    QTextEdit *m_txtSent;
    std::array<ClickLabel *, 8> m_lblotv{}; // indexed from 1
    QLineEdit *m_txtTName;
    QProgressBar *m_prgAnswered;
    QPushButton *m_cmdExit;

    std::optional<TestRun> m_run;
    store::ConnectionPtr m_conn; // kept open while the run needs its row of results
};
