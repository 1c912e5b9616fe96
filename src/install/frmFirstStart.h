// The first-start dialog: what the program looked for, and the three ways to a database.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace store {
class Session;
}

class frmFirstStart : public QDialog {
    Q_OBJECT
public:
    // `missingFile`: the database file looked for; `contentDir`: the bundled content a new database is built from.
    frmFirstStart(store::Session &session, const QString &missingFile, const QString &contentDir,
                  QWidget *parent = nullptr);

    void cmdCreate_Click();
    void cmdBrowse_Click();
    void cmdOpen_Click();
    void cmdServer_Click();

    // The location chosen and remembered; empty until one is.
    const QString &chosen() const { return m_chosen; }

private:
    void choose(const QString &location, const QString &serverPassword = {});

    store::Session &m_session;
    QString m_missingFile;
    QString m_contentDir;
    QString m_chosen;
    QLineEdit *m_txtFile;
    QLineEdit *m_txtServer;
    QLineEdit *m_txtPassword;
};
