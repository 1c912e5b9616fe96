// The window «Класс»: the psychologist sets up a class session, shows its address and QR code on the projector, and
// follows who joined, how far each got and who finished.
#pragma once

#include "session/ClassSession.h"
#include "ui/ScreenContext.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QTableWidget;
class QTimer;

class frmClass : public QWidget {
    Q_OBJECT
public:
    explicit frmClass(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~frmClass() override;

    // Reads the catalogue and the subjects into the lists; a failure is told and the lists stay empty.
    void load();

    void cmdStart_Click();
    void cmdEnd_Click();
    void cmdExtend_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdUp_Click();
    void cmdDown_Click();

    // The options the controls give now, with the certificate and key of the settings: "classSession/certificate"
    // and "classSession/key", both given for HTTPS.
    session::SessionOptions options() const;
    // The session of the window while it runs or after it ended; null before the first start.
    const session::ClassSession *classSession() const { return m_class.get(); }
    bool running() const;

    // How long «Продлить» extends the codes, in minutes.
    static constexpr int kExtendMinutes = 30;

protected:
    // Closed by the psychologist while the session runs: she is asked first, and the session ends with the window.
    // At the end of the program it ends without a question.
    void closeEvent(QCloseEvent *event) override;

private:
    void refreshPupils();
    void showRunning();
    void showEnded();
    void joinModeChanged();
    void moveTest(int by);

    ScreenContext m_ctx;
    std::unique_ptr<session::ClassSession> m_class;
    QHash<int, QString> m_testNames; // NumTst -> NamTst

    QGroupBox *m_fraSetup;
    QListWidget *m_lstTests;
    QPushButton *m_cmdUp;
    QPushButton *m_cmdDown;
    QLineEdit *m_txtGroup;
    QRadioButton *m_optPersonal;
    QRadioButton *m_optSessionCode;
    QButtonGroup *m_joinMode;
    QLineEdit *m_txtFind;
    QListView *m_lstSubjects;
    QStandardItemModel *m_subjects;
    QSortFilterProxyModel *m_shownSubjects;
    QCheckBox *m_chkShowResult;
    QLineEdit *m_txtListen;
    QSpinBox *m_spnPort;
    QLabel *m_lblSecurity;
    QPushButton *m_cmdStart;

    QGroupBox *m_fraRunning;
    QLineEdit *m_txtAddress;
    QLabel *m_lblQr;
    QLabel *m_lblCode;
    QLabel *m_lblEndsAt;
    QTableWidget *m_tblPupils;
    QPushButton *m_cmdPrint;
    QPushButton *m_cmdExtend;
    QPushButton *m_cmdEnd;
    QPushButton *m_cmdClose;
    QTimer *m_refresh;
};
