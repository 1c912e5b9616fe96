// The test-selection screen: the catalogue, the repeat question, the way to the portrait and its printing.
#pragma once

#include "shell/Screens.h"
#include "testing/CatalogueCheck.h"

#include <QVector>

class ClickLabel;
class QItemSelection;
class QListWidget;
class QPushButton;

class frmVybTst : public Screen {
    Q_OBJECT
public:
    frmVybTst();
    void load() override;

    void cmdBack_Click();
    void cmdNext_Click();
    void cmdExit_Click();
    void List1_DblClick();
    void List1_KeyPress(int keyAscii);
    void Label1_Click();
    void Label2_Click();
    void lblPsyPp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closed from outside, the screen goes back as "Назад" does.
    void leave() override;

private:
    // Keeps the selected line and the line under the cursor of List1 one and the same.
    void List1_SelectionChanged(const QItemSelection &added);
    void List1_CurrentChanged();

    // The choice of a test, by "Дальше", a double-click or Enter in the list.
    void choose();

    QListWidget *m_List1;
    ClickLabel *m_Label1;
    ClickLabel *m_lblPsyPp;
    ClickLabel *m_Label2;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdExit;
    // The catalogue as read when the screen loaded.
    QVector<CatalogueRow> m_catalogue;
};
