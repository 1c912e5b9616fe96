// The first-start dialog: what the program looked for, and the three ways to a database.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace store {
class Session;
}
namespace Msg {
class Boxes;
}

class frmFirstStart : public QDialog {
    Q_OBJECT
public:
    // Why the choice is offered: the database was not found at the start, or the user asked for it from the menu.
    enum class Reason { Missing, Menu };

    // `missingFile`: the database file looked for, where a new one is made (for Reason::Menu: where a new one would
    // go); `contentDir`: the bundled content a new database is built from.
    frmFirstStart(store::Session &session, Msg::Boxes &boxes, const QString &missingFile, const QString &contentDir,
                  QWidget *parent = nullptr, Reason reason = Reason::Missing);

    void cmdCreate_Click();
    void cmdBrowse_Click();
    void cmdOpen_Click();
    void cmdServer_Click();

    // The location chosen and remembered; empty until one is.
    const QString &chosen() const { return m_chosen; }

protected:
    // Enter on a focused button presses it, as Space does; nothing acts on Enter elsewhere (no default button, so
    // that Enter in a field never creates a database).
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A new database from the bundled content.
    void createDatabase();
    // A file dialog to pick the database file.
    void browseForDatabase();
    // Works with the database file entered.
    void openDatabase();
    // Works with the server of the address entered, after trying it.
    void useServer();
    void choose(const QString &location, const QString &serverPassword = {});

    store::Session &m_session;
    Msg::Boxes &m_boxes;
    QString m_missingFile;
    QString m_contentDir;
    QString m_chosen;
    QLineEdit *m_txtFile;
    QLineEdit *m_txtServer;
    QLineEdit *m_txtPassword;
};
